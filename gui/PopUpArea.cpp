/*
 * Holds a pop-up's item buttons, sends presses and releases to the pop-up, and stacks the items in
 * one centred column on a white, framed ground. The pop-up records the event and then calls back
 * into the base area's handling; without a pop-up the base area handles it directly. The layouter
 * sizes the area to fit its items, and only then can they be centred.
 */
#include "gui/PopUpArea.h"

#include "gui/GUIButton.h"
#include "gui/PopUp.h"
#include "gui/PopUpActions.h"
#include "gui/Window.h"

#include <algorithm>

namespace GUI {

namespace {
// Rounds down for negative numbers too: -3 gives -2, where -3 / 2 would give -1. A child wider
// than the area, possible with a negative margin, needs this.
int floorHalf(int v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
} // namespace

int cGUIPopUpArea::onButtonDown(int x, int y, void* data, int id) {
    if (popUp != nullptr) return popUp->onItemButtonDown(x, y, data, id, this);
    return cGUIArea::onButtonDown(x, y, data, id);
}

int cGUIPopUpArea::onButtonUp(int x, int y, void* data, int id) {
    if (popUp != nullptr) return popUp->onItemButtonUp(x, y, data, id, this);
    return cGUIArea::onButtonUp(x, y, data, id);
}

cGUIActionButton* cGUIPopUpArea::addButton(cGUIActionButton* button) {
    button->setRaisable();
    button->setHoverMode();
    addChild(button);
    return button;
}

cGUIActionButton* cGUIPopUpArea::addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value,
                                         cIntAction* target) {
    // Without a pop-up the positioner is null, and the item's release then closes no windows.
    cPopUpPositioner* positioner = popUp != nullptr ? popUp->positioner : nullptr;
    return addButton(
        makeItemButton(up, down, new cPopUpButtonAction(this, positioner, target, value)));
}

cGUIActionButton* cGUIPopUpArea::addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value) {
    return addItem(up, down, value, nullptr);
}

cGUIActionButton* cGUIPopUpArea::addItem(cAbstractBitmap* up, cAbstractBitmap* down,
                                         cGUIAction* action) {
    cPopUpPositioner* positioner = popUp != nullptr ? popUp->positioner : nullptr;
    return addButton(makeItemButton(up, down, new cPopUpButtonAction(this, positioner, action)));
}

void cGUIPopUpArea::removeItem(cGUIObject* item) {
    // The pop-up's maps are not touched here. Its own removeItem() clears them first and then
    // calls this, so items that have a pop-up should be removed through it.
    removeChild(item, true);
}

void cGUIPopUpArea::removeValue(int value) {
    if (popUp != nullptr) popUp->removeValue(value);
}

cGUIActionButton* cGUIPopUpArea::makeItemButton(cAbstractBitmap* up, cAbstractBitmap* down,
                                                cGUIAction* action) {
    return new cGUIActionButton(0, 0, up, down, action);
}

int cFilterPopUpArea::draw(int px, int py, void* data, int id) {
    auto* canvas = static_cast<cWindow*>(data);
    // When an item covers the update the area is marked with an empty dirtyRect, only so that
    // its items are drawn; and items outside dirtyRect are not drawn again. So the ground and
    // the frame go inside dirtyRect alone, or they would show over the items.
    if (needsRedraw && canvas != nullptr && !dirtyRect.isEmpty()) {
        canvas->fillRect(dirtyRect, 255, 255, 255);
        const int x0 = getAbsoluteX(), y0 = getAbsoluteY();
        // Top and left edges lie inside the area, bottom and right just outside: with x0 = 10 and
        // width 50, the right edge is column 60, while the area ends at 59.
        const cRect edges[4] = {cRect(x0, x0 + width, y0, y0 + 1),
                                cRect(x0, x0 + 1, y0, y0 + height),
                                cRect(x0, x0 + width, y0 + height, y0 + height + 1),
                                cRect(x0 + width, x0 + width + 1, y0, y0 + height)};
        for (const cRect& edge : edges) {
            const cRect shown = edge.intersect(dirtyRect);
            if (!shown.isEmpty()) canvas->fillRect(shown, 0, 0, 0);
        }
    }
    // The base draw comes last, so the items appear over the ground just filled.
    return cGUIPopUpArea::draw(px, py, data, id);
}

void cFilterPopUpLayouter::layout(cGUIChildList& children) {
    if (laidOut) return;
    const int s = spacing, m = margin;
    // total starts at the absolute value of s. For two items 10 high, s = 2 gives 2 + 12 + 12 =
    // 26, with a gap above, between and below; s = -1 gives 1 + 9 + 9 = 19, the items overlapping
    // by one row.
    int widest = 0, total = std::max(s, 0) + (s < 0 ? -s : 0);
    for (cGUIListObject& entry : children) {
        cGUIObject* child = entry.getObject();
        child->clearRaisable();
        // Brings the size up to date before width and height are read.
        child->updateSize();
        widest = std::max(widest, child->width);
        total += child->height + s;
    }
    area->setSize(widest + 2 * m, total);
    int y = std::max(s, 0);
    for (cGUIListObject& entry : children) {
        cGUIObject* child = entry.getObject();
        // With the widest child 40 and m = -1 the area is 38 wide, so that child starts at -1 and
        // sticks out one pixel on each side.
        child->setPosition(floorHalf(area->width - child->width), y);
        y += child->height + s;
    }
    // Later calls return at once while this is set, leaving sizes and positions as they are.
    laidOut = true;
}

} // namespace GUI
