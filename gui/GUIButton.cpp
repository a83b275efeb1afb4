/*
 * Draws and handles push buttons, from a plain two-bitmap one to a bar that drags a window. The
 * press and release handlers keep a pressed flag that drawing, firing on release and dragging
 * read, so a press has to arrive before any of these can react to it. Held bitmaps set the size of
 * a drawn button. The two draggable kinds save the grab offset at the press and subtract it from
 * later pointer positions.
 */
#include "gui/GUIButton.h"

#include "gui/Action.h"
#include "gui/Bitmap.h"
#include "gui/Window.h"

#include <algorithm>
#include <cstdlib>

namespace GUI {

cGUIButton::cGUIButton(int x, int y, cAbstractBitmap* up, cAbstractBitmap* down)
    : cGUIObject(x, y, 0, 0) {
    replaceHeld(upBitmap, up);
    replaceHeld(downBitmap, down);
    updateSize();
}

// With painted off, collectDirty clears needsRedraw and even a forced invalidate repaints nothing.
// Setting a bitmap later changes the size but does not turn painting on.
cGUIButton::cGUIButton(int x, int y, int width, int height) : cGUIObject(x, y, width, height) {
    painted = false;
}

cGUIButton::~cGUIButton() {
    replaceHeld(upBitmap, nullptr);
    replaceHeld(downBitmap, nullptr);
}

// Width and height are chosen separately: a 40 x 20 up bitmap and a 32 x 24 down bitmap give 40 x
// 24.
void cGUIButton::updateSize() {
    width = std::max(widthOf(upBitmap), widthOf(downBitmap));
    height = std::max(heightOf(upBitmap), heightOf(downBitmap));
}

void cGUIButton::setUpBitmap(cAbstractBitmap* bitmap) {
    replaceHeld(upBitmap, bitmap);
    updateSize();
}

void cGUIButton::setDownBitmap(cAbstractBitmap* bitmap) {
    replaceHeld(downBitmap, bitmap);
    updateSize();
}

void cGUIButton::drawBitmap(cAbstractBitmap* bitmap, int px, int py, void* canvas) {
    if (bitmap != nullptr)
        bitmap->drawClipped(px + x, py + y, dirtyRect, static_cast<cWindow*>(canvas));
}

int cGUIButton::draw(int px, int py, void* data, int) {
    // Hover mode ignores the press, and draws nothing under the pointer if there is no down
    // bitmap; otherwise a missing down bitmap leaves the up one showing.
    const bool down = hoverMode ? mouseOver : (pressed && downBitmap != nullptr);
    drawBitmap(down ? downBitmap : upBitmap, px, py, data);
    return 1;
}

int cGUIButton::onButtonDown(int, int, void*, int) {
    pressed = true;
    return 1;
}

int cGUIButton::onButtonUp(int, int, void*, int) {
    pressed = false;
    return 1;
}

int cGUIButton::onMouseEnter(int, int, void*, int) {
    if (hoverMode) {
        mouseOver = true;
        invalidate(false);
    }
    return 1;
}

int cGUIButton::onMouseLeave(int, int, void*, int) {
    if (hoverMode) {
        mouseOver = false;
        invalidate(false);
    }
    return 1;
}

cGUIActionButton::cGUIActionButton(int x, int y, cAbstractBitmap* up, cAbstractBitmap* down,
                                   cGUIAction* a)
    : cGUIButton(x, y, up, down) {
    replaceHeld(action, a);
}

cGUIActionButton::cGUIActionButton(int x, int y, int width, int height, cGUIAction* a)
    : cGUIButton(x, y, width, height) {
    replaceHeld(action, a);
}

cGUIActionButton::~cGUIActionButton() {
    replaceHeld(action, nullptr);
}

cGUIAction* cGUIActionButton::getAction() {
    return action;
}
void cGUIActionButton::setAction(cGUIAction* a) {
    replaceHeld(action, a);
}
void cGUIActionButton::swapBitmaps() {
    std::swap(upBitmap, downBitmap);
}

int cGUIActionButton::draw(int px, int py, void* data, int id) {
    if (!toggle) return cGUIButton::draw(px, py, data, id);
    // A toggle's state is carried by its swapped bitmaps.
    drawBitmap(upBitmap, px, py, data);
    return 1;
}

int cGUIActionButton::onButtonDown(int px, int py, void* data, int id) {
    const int result = cGUIButton::onButtonDown(px, py, data, id);
    if (toggle) swapBitmaps();
    if (fireOnPress && contains(px, py) && action != nullptr) action->handle(px, py, data, id);
    // The repaint comes last so that it covers both the swap and what the action changed; the
    // action must therefore leave the button alive.
    invalidate(false);
    return result;
}

int cGUIActionButton::onButtonUp(int px, int py, void* data, int id) {
    // Fires only when released over the button.
    if (!fireOnPress && pressed && contains(px, py) && action != nullptr)
        action->handle(px, py, data, id);
    // The flag is cleared only after the test above has read it, so a release without an earlier
    // press fires nothing.
    cGUIButton::onButtonUp(px, py, data, id);
    invalidate(false);
    return 1;
}

int cGUIActionButton::onMouseEnter(int px, int py, void* data, int id) {
    if (fireOnEnter && action != nullptr) action->handle(px, py, data, id);
    return cGUIButton::onMouseEnter(px, py, data, id);
}

int cGUIActionButton::onReload(int, int, void*, int) {
    if (action != nullptr && action->hasChanged()) invalidate(false);
    return 0;
}

cGUIMoveButton::cGUIMoveButton(int x, int y, int width, int height, cGUIAction* a)
    : cGUIButton(x, y, width, height) {
    replaceHeld(action, a);
}

cGUIMoveButton::~cGUIMoveButton() {
    replaceHeld(action, nullptr);
}

void cGUIMoveButton::setAction(cGUIAction* a) {
    replaceHeld(action, a);
}

int cGUIMoveButton::onButtonDown(int px, int py, void* data, int id) {
    if (!pressed) {
        pressed = true;
        grabX = std::abs(px - x);
        grabY = std::abs(py - y);
        if (action != nullptr) action->handle(px, py, data, id);
    }
    return 1;
}

// With the button at x 100 and grabbed at 108, grabX is 8 and a move to 115 reports 7. Until the
// action changes the button's position, later reports count from the same place.
int cGUIMoveButton::onMouseMove(int px, int py, void* data, int) {
    if (pressed && action != nullptr)
        action->handle(px - grabX - x, py - grabY - y, data, evMouseMove);
    return 1;
}

int cGUIMoveButton::onButtonUp(int px, int py, void* data, int id) {
    pressed = false;
    if (action != nullptr) action->handle(px, py, data, id);
    return 0;
}

cGUIWindowBar::cGUIWindowBar(int x, int y, int width, int height, cWindow* w)
    : cGUIButton(x, y, width, height), window(w) {}

int cGUIWindowBar::onButtonDown(int px, int py, void*, int) {
    cWindow* w = window != nullptr ? window : getWindow();
    if (!pressed && w != nullptr) {
        // Place and size are read once per press; the moves then build on these copies.
        windowX = w->getScreenX();
        windowY = w->getScreenY();
        windowWidth = w->getWidth();
        windowHeight = w->getHeight();
        pressed = true;
        grabX = std::abs(px - x);
        grabY = std::abs(py - y);
    }
    return 1;
}

int cGUIWindowBar::onMouseMove(int px, int py, void* data, int) {
    auto* delivering = static_cast<cWindow*>(data);
    if (pressed && delivering != nullptr) {
        // The steps add up: with the bar at x 0 grabbed at 30 and the window at 200, px 37 gives
        // 207. A following px 30 adds nothing, so px has to be relative to the window as already
        // moved.
        windowX += px - grabX - x;
        windowY += py - grabY - y;
        delivering->setBounds(windowX, windowY, windowWidth, windowHeight, true);
    }
    return 1;
}

} // namespace GUI
