/*
 * Holds child widgets and passes events on to them. The front of the child list is the top: hit
 * tests and dirty collection go from front to back, drawing from back to front. Mouse events go to
 * the child under the pointer, except that a pressed child receives moves and the release until it
 * is let go; keys go to the focused child. The pressed, hovered and focused pointers are not
 * owning, so removing a child has to clear them. Before a child is told that it lost one of these
 * roles the pointer is reset, so a handler that calls back into the area finds it already updated.
 */
#include "gui/GUIArea.h"

#include "gui/GlobalHandlerPool.h"
#include "gui/Window.h"

#include <algorithm>
#include <vector>

namespace GUI {

cGUIAreaSlotAction::cGUIAreaSlotAction(cGUIArea* area) : cGUISlotAction(area), area(area) {}

// Only the three focus events are handled here; the base action takes the rest.
int cGUIAreaSlotAction::invoke(int x, int y, void* data, int id) {
    switch (id) {
    case evFocusNext:
        return area->focusNext(x, y, data, id);
    case evFocusGained:
        return area->onFocusGained(x, y, data, id);
    case evFocusLost:
        return area->onFocusLost(x, y, data, id);
    default:
        return cGUISlotAction::invoke(x, y, data, id);
    }
}

cGUIArea::cGUIArea(int x, int y, int width, int height) : cGUIObject(x, y, width, height) {
    setTabStop();
    setTransparent();
    for (int id : {evFocusLost, evFocusGained, evFocusNext})
        setAction(id, new cGUIAreaSlotAction(this));
}

cGUIArea::~cGUIArea() {
    // The layouter goes first and its pointer is reset, because deleteChildren ends in
    // childrenChanged, which would otherwise write to a deleted layouter.
    delete layouter;
    layouter = nullptr;
    deleteChildren();
    // Drops the entries of unowned children, which deleteChildren leaves in the list; the objects
    // themselves live on.
    children.clear();
}

int cGUIArea::handleEvent(int x, int y, void* data, int id) {
    // Areas never filter: the leaf that would act does.
    if (id < 0 || id >= eventCount) return 0;
    // An event without an action of its own goes to the fallback action, and yields 0 if there is
    // none either.
    cGUISlotAction* action = actions[id] != nullptr ? actions[id] : actions[evFallback];
    return action != nullptr ? action->invoke(x, y, data, id) : 0;
}

cWindow* cGUIArea::getWindow() {
    // A window set on this area wins; otherwise the search climbs the parents and ends in null at
    // a root without one.
    if (window != nullptr) return window;
    return parent != nullptr ? parent->getWindow() : nullptr;
}

cGlobalHandlerPool* cGUIArea::pool() {
    cWindow* w = getWindow();
    return w != nullptr ? w->getHandlerPool() : nullptr;
}

bool cGUIArea::poolEnables(int id) {
    cGlobalHandlerPool* p = pool();
    // Without a window or a pool nothing can disable an event, so it counts as enabled.
    return p == nullptr || p->isEnabled(id);
}

// Ends every interaction before the area disappears: the pressed child gets both releases, since
// the area does not record which button is down, then the hovered child is left and the focused
// one loses the focus. The visible bit is cleared last.
int cGUIArea::hide() {
    if (pressed != nullptr) {
        cGUIObject* child = pressed;
        pressed = nullptr;
        if (getWindow() != nullptr) {
            child->handleEvent(-1, -1, pool(), evLeftUp);
            child->handleEvent(-1, -1, pool(), evRightUp);
        }
    }
    if (hovered != nullptr) {
        cGUIObject* child = hovered;
        hovered = nullptr;
        if (poolEnables(evMouseLeave)) child->handleEvent(0, 0, nullptr, evMouseLeave);
    }
    if (focused != nullptr) {
        cGUIObject* child = focused;
        focused = nullptr;
        child->handleEvent(0, 0, nullptr, evFocusLost);
    }
    state &= ~stateVisible;
    return 1;
}

int cGUIArea::broadcast(int x, int y, void* data, int id) {
    // A snapshot, so that a handler may change the list.
    std::vector<cGUIObject*> snapshot;
    for (cGUIListObject& entry : children) snapshot.push_back(entry.getObject());
    int result = 0;
    // The results are bit flags and are combined; a child added by a handler does not get the
    // present event.
    for (cGUIObject* child : snapshot) result |= child->handleEvent(x, y, data, id);
    return result;
}

int cGUIArea::onRelayout(int x, int y, void* data, int id) {
    return broadcast(x, y, data, id);
}
int cGUIArea::onReload(int x, int y, void* data, int id) {
    return broadcast(x, y, data, id);
}
int cGUIArea::onOtherEvent(int x, int y, void* data, int id) {
    return broadcast(x, y, data, id);
}

int cGUIArea::draw(int px, int py, void* data, int id) {
    int result = 0;
    // Back to front, so that the children nearer the front paint over the others. They are given
    // this area's corner as their origin.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        cGUIObject* child = it->getObject();
        if ((child->state & stateVisible) && child->needsRedraw)
            result |= child->handleEvent(px + x, py + y, data, evDraw);
        // Reset for hidden children too, although they were not drawn.
        child->needsRedraw = 0;
    }
    needsRedraw = 0;
    return result | cGUIObject::draw(px, py, data, id);
}

int cGUIArea::onKey(int x, int y, void* data, int id) {
    if (id != evKey && id != evChar) return 0;
    return focused != nullptr ? focused->handleEvent(x, y, data, id) : 0;
}

int cGUIArea::onMouseMove(int px, int py, void* data, int id) {
    if (!(state & stateVisible)) return 0;
    // A pressed child gets the moves even when the pointer is outside it, so a drag can leave its
    // bounds. It sees coordinates relative to this area's corner.
    if (pressed != nullptr) return pressed->handleEvent(px - x, py - y, data, id);
    return routeMouse(px, py, data, id);
}

int cGUIArea::onMouseEnter(int, int, void*, int) {
    return 1;
}

int cGUIArea::onMouseLeave(int px, int py, void* data, int id) {
    if (hovered != nullptr) {
        cGUIObject* child = hovered;
        hovered = nullptr;
        child->handleEvent(px, py, data, id);
    }
    return 1;
}

int cGUIArea::onButtonUp(int px, int py, void* data, int id) {
    if (pressed == nullptr || !(state & stateVisible)) return 0;
    cGUIObject* child = pressed;
    // Reset before the child hears of the release, so a handler that shows or hides widgets no
    // longer finds it pressed.
    pressed = nullptr;
    return child->handleEvent(px - x, py - y, data, id);
}

int cGUIArea::onButtonDown(int px, int py, void* data, int id) {
    return (state & stateVisible) ? routeMouse(px, py, data, id) : 0;
}

int cGUIArea::onDoubleClick(int px, int py, void* data, int id) {
    return (state & stateVisible) ? routeMouse(px, py, data, id) : 0;
}

int cGUIArea::onClose(int px, int py, void*, int) {
    if (hovered != nullptr) {
        cGUIObject* child = hovered;
        hovered = nullptr;
        if (poolEnables(evMouseLeave)) child->handleEvent(px, py, nullptr, evMouseLeave);
    }
    if (focused != nullptr) {
        cGUIObject* child = focused;
        focused = nullptr;
        child->handleEvent(px, py, nullptr, evFocusLost);
    }
    // Unlike in hide, the pressed child is forgotten without being sent a release.
    pressed = nullptr;
    return 1;
}

int cGUIArea::collectDirty(int px, int py, void* data, int id) {
    // Children must have their final places before it is decided which of them cover the update
    // rectangle.
    if (layouter != nullptr) layouter->layout(children);
    // Covering is decided from the top child down: a child that covers the update rectangle
    // hides every child below it, which then need no drawing; those above it still do. Going
    // from the bottom up instead would leave the children above a covering one undrawn.
    int result = 0;
    bool covered = false;
    for (cGUIListObject& entry : children) {
        cGUIObject* child = entry.getObject();
        if (covered) {
            child->needsRedraw = 0;
            continue;
        }
        if (!(child->state & stateVisible)) continue;
        result |= child->handleEvent(px, py, data, evCollectDirty);
        covered = result & resultCovered;
    }
    if (!covered) return result | cGUIObject::collectDirty(px, py, data, id);
    // The children are drawn by this area's own draw, which a parent skips while needsRedraw is 0.
    // So it is set although the area's own surface is hidden. The covered bit stays in the result,
    // so the parent treats this area as covering in turn.
    needsRedraw = 1;
    dirtyRect = cRect();
    return result;
}

// Finds the topmost child at the point, raises it, updates the hovered, pressed and focused
// pointers with the events they entail, and passes the event on. The incoming point is in the
// coordinates of this area's own position, as hitTest expects it; children get ax and ay, relative
// to the area's corner.
int cGUIArea::routeMouse(int px, int py, void* data, int id) {
    const int ax = px - x, ay = py - y;
    cGUIObject* hit = hitTest(px, py);
    if (hit == nullptr) {
        if (id == evMouseMove) {
            int result = 0;
            if (hovered != nullptr) {
                cGUIObject* child = hovered;
                hovered = nullptr;
                if (poolEnables(evMouseLeave))
                    result = child->handleEvent(ax, ay, nullptr, evMouseLeave);
            }
            return result;
        }
        // A press on the area's own free part: the area is the widget pressed, held back from
        // (and hooked) as any widget is.
        if (heldBack(px, py, data, id)) return 0;
        return id == evLeftDown ? 1 : 0;
    }
    // Changes the order of the list, not the tab order, which goes by the stored numbers.
    bringToFront(hit);
    int result = 0;
    switch (id) {
    case evMouseMove:
        if (hovered != nullptr && hovered != hit) {
            cGUIObject* child = hovered;
            hovered = nullptr;
            if (poolEnables(evMouseLeave))
                result = child->handleEvent(ax, ay, nullptr, evMouseLeave);
        }
        hovered = hit;
        // Sent on each move over the child, not only on the first one.
        if (poolEnables(evMouseEnter)) result |= hit->handleEvent(ax, ay, nullptr, evMouseEnter);
        break;
    case evLeftUp:
    case evRightUp:
        pressed = nullptr;
        break;
    case evLeftDown:
        pressed = hit;
        // The old child loses the focus before the new one gains it. If the pressed child is no
        // tab stop, nothing has the focus afterwards; if it already has the focus, neither event
        // is sent.
        if (focused != nullptr && focused != hit) {
            cGUIObject* child = focused;
            focused = nullptr;
            result = child->handleEvent(ax, ay, nullptr, evFocusLost);
        }
        if (hit->isTabStop() && focused != hit) {
            focused = hit;
            result |= hit->handleEvent(ax, ay, nullptr, evFocusGained);
        }
        break;
    case evRightDown:
        pressed = hit;
        break;
    default:
        break;
    }
    // Visibility is tested again because the handlers called above may have hidden the child.
    if (hit->state & stateVisible) result |= hit->handleEvent(ax, ay, data, id);
    return result;
}

int cGUIArea::onFocusLost(int px, int py, void* data, int) {
    if (focused == nullptr) return 0;
    cGUIObject* child = focused;
    focused = nullptr;
    return child->handleEvent(px, py, data, evFocusLost) | resultFocusLost;
}

int cGUIArea::onFocusGained(int, int, void*, int) {
    // Has no resultStop, so when focusNext finds nothing inside a nested area it passes over that
    // area.
    return 0;
}

// Moves the focus one tab stop further, depth first. A focused child may first move on within
// itself; if it cannot, it loses the focus and the next higher number is tried. With stops 1, 2
// and 3, focus on 2 goes to 3; from 3 the search wraps to 1, which is not above 3, so the area
// gives up the focus and its parent continues. resultStop in the answer means that a widget took
// the focus.
int cGUIArea::focusNext(int px, int py, void* data, int id) {
    int result = 0;
    if (focused != nullptr) {
        result = focused->handleEvent(px, py, data, evFocusNext);
        if (result & resultStop) return result;
        result |= focused->handleEvent(px, py, data, evFocusLost);
        // nextTabStop overwrites its argument, so the old number is kept for detecting the wrap.
        const int t = tabNumberOf(focused);
        int next = t;
        cGUIObject* candidate = nextTabStop(next);
        if (candidate == nullptr || next <= t) {
            // Wrapped or nothing further: the parent continues after this area.
            focused = nullptr;
            return result & ~resultStop;
        }
        focused = candidate;
        // Lets a nested area put the focus on its own first stop before the candidate itself is
        // offered it.
        result |= candidate->handleEvent(px, py, data, evFocusNext);
    } else {
        int first = 0;
        cGUIObject* candidate = nextTabStop(first);
        if (candidate == nullptr) return 0;
        focused = candidate;
        result = candidate->handleEvent(px, py, data, evFocusNext);
    }
    if (result & resultStop) return result;
    const int gained = focused->handleEvent(px, py, data, evFocusGained);
    result |= gained;
    if (gained & resultStop) return result;
    // The child did not take the focus: skip it.
    return result | focusNext(px, py, data, id);
}

void cGUIArea::setWindow(cWindow* w) {
    window = w;
}

void cGUIArea::relayoutChildren(bool force) {
    if (layouter == nullptr) return;
    if (force) layouter->laidOut = false;
    layouter->layout(children);
}

// Takes ownership: the previous layouter is deleted here and the last one in the destructor. The
// argument must therefore not be the layouter already set.
void cGUIArea::setLayouter(cLayouter* l) {
    delete layouter;
    layouter = l;
}

void cGUIArea::childrenChanged() {
    if (layouter != nullptr) layouter->laidOut = false;
}

int cGUIArea::addChild(cGUIObject* child) {
    // Numbers start at 1, and 0 marks a child outside the tab order. The number is taken now, so a
    // child has to be made a tab stop before it is added.
    const int tabNumber = child->isTabStop() ? maxTabNumber() + 1 : 0;
    // Added at the back, so the new child lies below those already there.
    children.emplace_back(child, tabNumber);
    child->setParent(this);
    childrenChanged();
    return 1;
}

bool cGUIArea::removeChild(cGUIObject* child, bool deleteIt) {
    bool found = false;
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->getObject() == child) {
            children.erase(it);
            found = true;
            break;
        }
    // The pointers are reset before the child may be deleted, so that none is left dangling.
    if (pressed == child) pressed = nullptr;
    if (focused == child) focused = nullptr;
    if (hovered == child) hovered = nullptr;
    childrenChanged();
    if (found && deleteIt && !child->isUnowned()) delete child;
    return found;
}

void cGUIArea::deleteChildren() {
    for (auto it = children.begin(); it != children.end();) {
        cGUIObject* child = it->getObject();
        if (child->isUnowned()) {
            ++it;
            continue;
        }
        // The entry leaves the list before the object is deleted, so that code run by its
        // destructor cannot reach it through this area.
        it = children.erase(it);
        if (pressed == child) pressed = nullptr;
        if (focused == child) focused = nullptr;
        if (hovered == child) hovered = nullptr;
        delete child;
    }
    childrenChanged();
}

int cGUIArea::bringToFront(cGUIObject* child) {
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->getObject() == child) {
            if (!child->isRaisable()) return 0;
            // Splicing relinks the list node without copying it, so the entry keeps its tab
            // number.
            children.splice(children.begin(), children, it);
            return 1;
        }
    return 0;
}

cGUIObject* cGUIArea::hitTest(int px, int py) {
    const int ax = px - x, ay = py - y;
    for (cGUIListObject& entry : children) {
        cGUIObject* child = entry.getObject();
        if ((child->state & stateVisible) && child->contains(ax, ay)) return child;
    }
    return nullptr;
}

int cGUIArea::maxTabNumber() const {
    int most = 0;
    for (const cGUIListObject& entry : children) most = std::max(most, entry.tabNumber);
    return most;
}

int cGUIArea::tabNumberOf(const cGUIObject* child) const {
    for (const cGUIListObject& entry : children)
        if (entry.object == child) return entry.tabNumber;
    return 0;
}

// Takes a tab number and answers the child with the next higher one, or wraps to the lowest;
// current becomes the number found. With 1, 2 and 4, 2 leads to 4 and 4 leads to 1. If the only
// stop is the current one, or there is none, it answers null and sets current to 0.
cGUIObject* cGUIArea::nextTabStop(int& current) {
    cGUIListObject* candidate = nullptr;
    for (cGUIListObject& entry : children)
        if (entry.tabNumber > 0 && (candidate == nullptr || entry.tabNumber < candidate->tabNumber))
            candidate = &entry;
    if (candidate == nullptr) {
        current = 0;
        return nullptr;
    }
    cGUIListObject* next = nullptr;
    for (cGUIListObject& entry : children)
        if (entry.getObject()->isTabStop() && entry.tabNumber > current &&
            (next == nullptr || entry.tabNumber < next->tabNumber))
            next = &entry;
    if (next != nullptr) candidate = next;
    if (candidate->tabNumber == current) {
        current = 0;
        return nullptr;
    }
    current = candidate->tabNumber;
    return candidate->getObject();
}

} // namespace GUI
