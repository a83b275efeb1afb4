/*
 * Gives every widget its geometry, visibility, event delivery and repaint requests. An event
 * passes the range check and the pool's filter, then goes to the action stored for its id, or to
 * the fallback entry if there is none. Positions are relative to the parent and are summed up the
 * parent chain when window-level rectangles are needed. Painting starts with collectDirty, which
 * stores the dirty rectangle and the redraw flag.
 */
#include "gui/GUIObject.h"

#include "gui/Action.h"
#include "gui/GlobalHandlerPool.h"
#include "gui/Window.h"

namespace GUI {

namespace {

// Events that the window's handler pool may switch off or redirect.
bool isFiltered(int id) {
    switch (id) {
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 20:
    case 23:
    case 25:
    case 26:
        return true;
    default:
        return false;
    }
}

} // namespace

int paintArea(const cRect& r) {
    // A rectangle from 0 to 10 with equal top and bottom counts 10 x 1 = 10, so a flat strip still
    // gets painted, while one with both pairs of ends equal counts 0.
    const int w = r.right == r.left ? 1 : r.right - r.left;
    const int h = r.bottom == r.top ? 1 : r.bottom - r.top;
    return w == 1 && h == 1 ? 0 : w * h;
}

cGUIObject::cGUIObject(int x, int y, int width, int height)
    : x(x), y(y), width(width), height(height) {
    // Ids without an entry here, such as evMouseEnter and evMouseLeave, are served by the
    // evFallback entry until setAction gives them their own.
    for (int id : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 24, 20, 15, 16, 23})
        setAction(id, new cGUISlotAction(this));
}

cGUIObject::~cGUIObject() {
    for (cGUISlotAction*& action : actions)
        if (action != nullptr) {
            action->release();
            action = nullptr;
        }
}

int cGUIObject::handleEvent(int x, int y, void* data, int id) {
    if (id < 0 || id >= eventCount) return 0;
    if (heldBack(x, y, data, id)) return 0;
    cGUISlotAction* action = actions[id] != nullptr ? actions[id] : actions[evFallback];
    return action != nullptr ? action->invoke(x, y, data, id) : 0;
}

bool cGUIObject::heldBack(int x, int y, void* data, int id) {
    // A missing pool filters nothing: the event is delivered.
    if (!isFiltered(id) || data == nullptr) return false;
    // The id test has to precede this cast: data is a pool only for filtered ids, while draw gets
    // a window and collectDirty a rectangle. The event counts as held back whether or not a hook
    // took it.
    auto* pool = static_cast<cGlobalHandlerPool*>(data);
    if (pool->isEnabled(id)) return false;
    if (pool->isHooked(id)) pool->callHook(x, y, this, id);
    return true;
}

int cGUIObject::postToRoot(int x, int y, void* data, int id) {
    // Only the topmost widget handles the event, and x and y reach it untranslated.
    return parent != nullptr ? parent->postToRoot(x, y, data, id) : handleEvent(x, y, data, id);
}

int cGUIObject::getAbsoluteX() {
    // A child at 5 in a parent at 20, itself in a root at 100, is at 125.
    return x + (parent != nullptr ? parent->getAbsoluteX() : 0);
}
int cGUIObject::getAbsoluteY() {
    return y + (parent != nullptr ? parent->getAbsoluteY() : 0);
}

void cGUIObject::getBounds(cRect& out) {
    const int left = getAbsoluteX(), top = getAbsoluteY();
    out = cRect(left, left + width, top, top + height);
}

void cGUIObject::updateSize() {}

int cGUIObject::setSize(int w, int h) {
    width = w;
    height = h;
    return 1;
}

cWindow* cGUIObject::getWindow() {
    return parent != nullptr ? parent->getWindow() : nullptr;
}

void cGUIObject::disablePainting() {
    painted = false;
}
void cGUIObject::show() {
    state |= stateVisible;
}

// Only clears the bit and asks for no repaint. An invalidate after it needs force or
// stateInvalidateWhenHidden to have an effect.
int cGUIObject::hide() {
    state &= ~stateVisible;
    return 1;
}

void cGUIObject::setRaisable() {
    state |= stateRaisable;
}

void cGUIObject::invalidate(bool force) {
    cWindow* window = getWindow();
    if (window == nullptr) return;
    cRect bounds;
    getBounds(bounds);
    // The layout event goes out even when the repaint is then refused.
    relayout();
    if (repaintAllowed(force)) window->invalidateRect(bounds);
}

bool cGUIObject::repaintAllowed(bool force) const {
    if (parent != nullptr) {
        if (!(parent->state & stateVisible)) return false;
        if (parent->parent != nullptr && !(parent->parent->state & stateVisible)) return false;
    }
    // force overrides only the widget's own hidden state, not painted off or a hidden parent or
    // grandparent.
    return painted && ((state & stateVisible) || (state & stateInvalidateWhenHidden) || force);
}

void cGUIObject::reload() {
    handleEvent(0, 0, nullptr, evReload);
}
int cGUIObject::onRelayout(int, int, void*, int) {
    return 1;
}
void cGUIObject::relayout() {
    handleEvent(0, 0, nullptr, evRelayout);
}

int cGUIObject::draw(int px, int py, void* data, int) {
    auto* canvas = static_cast<cWindow*>(data);
    if (outline && canvas != nullptr) {
        // x1 and y1 are the last column and row inside the widget: a width of 10 from x0 0 gives
        // x1 9, with the horizontal lines ending at 10.
        const int x0 = px + x, y0 = py + y, x1 = x0 + width - 1, y1 = y0 + height - 1;
        canvas->drawLine(x0, y0, x1 + 1, y0, 0, 0, 0);
        canvas->drawLine(x0, y1, x1 + 1, y1, 0, 0, 0);
        canvas->drawLine(x0, y0, x0, y1 + 1, 0, 0, 0);
        canvas->drawLine(x1, y0, x1, y1 + 1, 0, 0, 0);
    }
    return 1;
}

int cGUIObject::onKey(int, int, void*, int) {
    return 1;
}
int cGUIObject::onMouseMove(int, int, void*, int) {
    return 1;
}
int cGUIObject::onMouseEnter(int, int, void*, int) {
    return 1;
}
int cGUIObject::onMouseLeave(int, int, void*, int) {
    return 1;
}
int cGUIObject::onButtonUp(int, int, void*, int) {
    return 1;
}
int cGUIObject::onButtonDown(int, int, void*, int) {
    return 1;
}
int cGUIObject::onDoubleClick(int, int, void*, int) {
    return 1;
}
int cGUIObject::onClose(int, int, void*, int) {
    return 1;
}
int cGUIObject::onReload(int, int, void*, int) {
    return 1;
}
int cGUIObject::onOtherEvent(int, int, void*, int) {
    return 1;
}

int cGUIObject::collectDirty(int, int, void* data, int) {
    const auto* update = static_cast<const cRect*>(data);
    if (!painted || update == nullptr) {
        dirtyRect = cRect();
        needsRedraw = 0;
        return 0;
    }
    cRect bounds;
    getBounds(bounds);
    // One pixel more to the right and below: drawings may reach one pixel past the bounds.
    bounds.right = int16_t(bounds.right + 1);
    bounds.bottom = int16_t(bounds.bottom + 1);
    dirtyRect = bounds.intersect(*update);
    const int area = paintArea(dirtyRect);
    if (area == 0) {
        needsRedraw = 0;
        return 0;
    }
    needsRedraw = 1;
    // dirtyRect is cut to the update rectangle, so its area can reach the update's only by filling
    // it: for a 100 x 50 update, both are 5000. A transparent widget never reports covered, since
    // what lies behind it must still be painted.
    return area >= paintArea(*update) && !isTransparent() ? resultCovered : 0;
}

void cGUIObject::setParent(cGUIObject* p) {
    parent = p;
}
cGUIObject* cGUIObject::getParent() {
    return parent;
}

int cGUIObject::setAction(int id, cGUISlotAction* action) {
    if (id < 0 || id >= eventCount) return 0;
    // The new one is held before the old one goes, in case they are the same.
    if (action != nullptr) action->retain();
    if (actions[id] != nullptr) actions[id]->release();
    actions[id] = action;
    return 1;
}

void cGUIObject::setPosition(int nx, int ny) {
    x = nx;
    y = ny;
}

void cGUIObject::moveBy(int dx, int dy) {
    x += dx;
    y += dy;
}

bool cGUIObject::contains(int px, int py) const {
    // As both edges count, a point on the border shared by two adjoining widgets is inside both.
    return px >= x && px <= x + width && py >= y && py <= y + height;
}

int cGUIObject::invalidateRect(const cRect& r) {
    cWindow* window = getWindow();
    if (window == nullptr || !painted || !isVisible(true)) return 0;
    // For a 50 x 20 widget at absolute (100, 40), a rectangle from 40 to 60 across moves to 140 to
    // 160 and is cut to 140 to 150. Unlike invalidate, this sends no layout event, and it
    // overwrites dirtyRect.
    cRect moved = r;
    moved.offset(getAbsoluteX(), getAbsoluteY());
    cRect bounds;
    getBounds(bounds);
    dirtyRect = moved.intersect(bounds);
    if (dirtyRect.width() * dirtyRect.height() <= 0) return 0;
    window->invalidateRect(dirtyRect);
    return 1;
}

bool cGUIObject::isVisible(bool withParent) const {
    if (!(state & stateVisible)) return false;
    return !withParent || parent == nullptr || (parent->state & stateVisible);
}

} // namespace GUI
