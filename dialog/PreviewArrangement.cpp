/*
 * Turns mouse events over an area of preview views into a drag from one view to another, and
 * switches between arrangements of such views. A press stores the view in dragSource and the image
 * point under the pointer in pressedX and pressedY, moves change the cursor, and a release over
 * another view centres that view on the stored point. The cursor found on entering a view is held
 * in savedCursor until it is put back. Choosing an arrangement hides the enabled peer before its
 * own area is shown.
 */
#include "dialog/PreviewArrangement.h"

#include "dialog/PreviewView.h"
#include "gui/Bitmap.h"
#include "gui/Cursor.h"
#include "gui/GUIButton.h"
#include "gui/GlobalHandlerPool.h"
#include "gui/PopUpActions.h"
#include "gui/Window.h"

namespace {

// Tells the area when the pointer enters or leaves one of its views, then lets the view handle
// the event as it would without.
class cDragHoverAction : public GUI::cGUISlotAction {
public:
    cDragHoverAction(cPreviewView* view, cDragArea* area) : GUI::cGUISlotAction(view), area(area) {}
    int invoke(int x, int y, void* data, int id) override {
        auto* view = static_cast<cPreviewView*>(widget);
        if (id == GUI::evMouseEnter) area->enterView(view);
        if (id == GUI::evMouseLeave) area->leaveView(view);
        return GUI::cGUISlotAction::invoke(x, y, data, id);
    }

    cDragArea* area;
};

} // namespace

cDragArea::cDragArea(int x, int y, int width, int height)
    : GUI::cFilterArea(x, y, width, height, 255, 255, 255),
      hand_(std::make_unique<GUI::cCursor>("IDC_HAND")),
      put_(std::make_unique<GUI::cCursor>("IDC_PUT")) {}

cDragArea::~cDragArea() {
    // Still set when the area goes while the pointer is over a view.
    delete savedCursor;
}

void cDragArea::addBackground(GUI::cGUIObject* widget) {
    addChild(widget);
}

void cDragArea::addDraggable(cPreviewView* view) {
    addChild(view);
    auto* hover = new cDragHoverAction(view, this);
    // One action serves both events and tells them apart by id.
    view->GUI::cGUIObject::setAction(GUI::evMouseEnter, hover);
    view->GUI::cGUIObject::setAction(GUI::evMouseLeave, hover);
    draggables.push_back(view);
}

void cDragArea::show() {
    // The area comes first: a view reads its blocks in show() only when its parents are visible
    // too.
    GUI::cFilterArea::show();
    for (cPreviewView* view : draggables) view->show();
}

int cDragArea::hide() {
    for (cPreviewView* view : draggables) view->hide();
    return GUI::cFilterArea::hide();
}

cPreviewView* cDragArea::viewAt(int px, int py) {
    GUI::cGUIObject* hit = hitTest(px, py);
    for (cPreviewView* view : draggables)
        if (view == hit) return view;
    return nullptr;
}

void cDragArea::enterView(cPreviewView* view) {
    // During a drag one view is entered after another with no restore between them, so a cursor
    // already saved is kept; saving again would store the hand in its place.
    if (savedCursor == nullptr) savedCursor = GUI::getCurrentCursor();
    GUI::setCurrentCursor(dragSource != nullptr && view != dragSource ? put_.get() : hand_.get());
}

void cDragArea::leaveView(cPreviewView*) {
    if (dragSource == nullptr) restoreCursor();
}

void cDragArea::restoreCursor() {
    if (savedCursor == nullptr) return;
    GUI::setCurrentCursor(savedCursor);
    delete savedCursor;
    savedCursor = nullptr;
}

int cDragArea::onButtonDown(int px, int py, void* data, int id) {
    if (id == GUI::evLeftDown && (state & stateVisible)) {
        if (cPreviewView* view = viewAt(px, py)) {
            // The view's position is relative to the area, so the area's own is taken off first.
            view->imagePoint(px - x, py - y, pressedX, pressedY);
            GUI::cWindow* window = getWindow();
            GUI::cGlobalHandlerPool* pool = window ? window->getHandlerPool() : nullptr;
            if (pool == nullptr || pool->isEnabled(GUI::evLeftDown)) {
                // Set before the enter event, because enterView() chooses the cursor by
                // dragSource: the pressed view gets the hand, another view the put cursor.
                dragSource = over_ = view;
                view->handleEvent(px - x, py - y, nullptr, GUI::evMouseEnter);
            }
        }
    }
    return GUI::cFilterArea::onButtonDown(px, py, data, id);
}

int cDragArea::onMouseMove(int px, int py, void* data, int id) {
    if (dragSource != nullptr) {
        cPreviewView* view = viewAt(px, py);
        if (view != over_) {
            if (over_ != nullptr) leaveView(over_);
            if (view != nullptr) enterView(view);
            over_ = view;
        }
    }
    return GUI::cFilterArea::onMouseMove(px, py, data, id);
}

int cDragArea::onButtonUp(int px, int py, void* data, int id) {
    if (dragSource != nullptr && (id == GUI::evLeftUp || id == GUI::evRightUp)) {
        // The pressed view holds the pointer until the release: the drop target is the view
        // under the pointer, not the one the release is delivered to.
        cPreviewView* target = viewAt(px, py);
        cPreviewView* source = dragSource;
        dragSource = nullptr;
        over_ = nullptr;
        if (target != nullptr) {
            if (target != source) {
                // The point is in image pixels, so the two views may stand at different zooms.
                target->centreOn(pressedX, pressedY);
                target->invalidate(false);
                // Takes the drag offset back before the release is passed on below; the source
                // would otherwise keep the shift in its region or pan position.
                source->pan(0, 0);
            }
            GUI::setCurrentCursor(hand_.get());
        } else {
            restoreCursor();
        }
    }
    return GUI::cFilterArea::onButtonUp(px, py, data, id);
}

int cPreviewModeAction::execute() {
    if (isEnabled()) return 0;
    for (cPreviewModeAction* peer : peers) {
        if (!peer->isEnabled()) continue;
        // The old area goes first, so that its views free their blocks before the new ones read
        // theirs.
        peer->area->hide();
        peer->area->clearTabStop();
        peer->disable();
    }
    enable();
    area->show();
    area->setTabStop();
    area->invalidate(false);
    return 1;
}

cPreviewModePopUp::cPreviewModePopUp(int x, int y) : GUI::cGUIPopUp(x, y, 46, 12, 0, nullptr) {
    showBitmaps = false;
    selector->setUpBitmap(new GUI::cBitmap("MODE_BUTTON", 0));
    selector->setDownBitmap(new GUI::cBitmap("MODE_BUTTON_DOWN", 0));
    selector->updateSize();
    attachOpenAction();
    addChild(selector);
}

GUI::cFilterPopUpAction* cPreviewModePopUp::makeOpenAction(GUI::cGUIActionButton* s) {
    auto* action = new GUI::cFilterPopUpAction(this, s, positioner);
    action->getArea();
    return action;
}
