/*
 * Lets a two-state button grow a window to uncover a strip, and shrink it again. The button
 * registers itself with its action on construction; execute then flips the button, shows or hides
 * the strip and resizes the window by a height worked out once.
 */
#include "dialog/ShowMore.h"

#include "gui/Bitmap.h"
#include "gui/GUIArea.h"
#include "gui/Window.h"
#include "platform/Window.h"

// --- cToggleButton ---

cToggleButton::cToggleButton(int x, int y, GUI::cAbstractBitmap* onUpBitmap,
                             GUI::cAbstractBitmap* onDownBitmap, GUI::cAbstractBitmap* offUpBitmap,
                             GUI::cAbstractBitmap* offDownBitmap, cShowMoreAction* action)
    : GUI::cGUIActionButton(x, y, onUpBitmap, onDownBitmap, action), onUp(onUpBitmap),
      onDown(onDownBitmap), offUp(offUpBitmap), offDown(offDownBitmap) {
    // One reference per role, matched in the destructor, so a bitmap passed for two roles is
    // retained and released twice.
    for (GUI::cAbstractBitmap* b : {onUp, onDown, offUp, offDown})
        if (b != nullptr) b->retain();
    if (action != nullptr) action->button = this;
    // Replaces the on pair given to the base, matching expanded, which starts false.
    setState(0);
}

cToggleButton::~cToggleButton() {
    for (GUI::cAbstractBitmap* b : {onUp, onDown, offUp, offDown})
        if (b != nullptr) b->release();
}

void cToggleButton::setState(int s) {
    toggleState = static_cast<unsigned char>(s);
    setUpBitmap(toggleState != 0 ? onUp : offUp);
    setDownBitmap(toggleState != 0 ? onDown : offDown);
    invalidate(false);
}

// --- cShowMoreAction ---

cShowMoreAction::cShowMoreAction(GUI::cWindow* window, GUI::cGUIArea* root, GUI::cGUIArea* strip)
    : window(window), root(root), strip(strip),
      extraHeight(strip->height + strip->y - root->height - root->y) {
    strip->hide();
}

int cShowMoreAction::execute() {
    // The button only mirrors the change: expanded picks the direction, so this works without a
    // button too.
    if (button != nullptr) button->setState(button->state() != 1 ? 1 : 0);
    if (expanded) {
        expanded = false;
        strip->hide();
        // Counts on root's height following the window: with an extra height of 20, 440 grows to
        // 460 and returns to 440.
        resizeInPlace(root->height - extraHeight);
        // The rows the strip covered show the main screen again.
        root->invalidateRect(cRect(0, root->width, root->height - 5, root->height));
    } else {
        expanded = true;
        strip->show();
        resizeInPlace(root->height + extraHeight);
        strip->invalidate(false);
    }
    return 1;
}

void cShowMoreAction::resizeInPlace(int height) {
    // The window's own corner: a window without a parent answers no screen position.
    platform::Rect r;
    if (!platform::windowRect(window->hwnd, r)) return;
    window->setBounds(r.left, r.top, root->width, height, false);
}
