/*
 * Keeps a pop-up's current choice and carries it to the selector's bitmaps and the reloader. A
 * choice comes in as a value through select(), or as the hovered item through record() when the
 * list is pressed or released; two maps translate between item buttons and values. The list of
 * items belongs to the open action, so a derived constructor has to call attachOpenAction() before
 * items can be added.
 */
#include "gui/PopUp.h"

#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "gui/IntReloader.h"
#include "gui/Ledge.h"
#include "gui/PopUpActions.h"
#include "gui/PopUpArea.h"
#include "gui/PopUpWindow.h"

#include <string>

namespace GUI {

namespace {
// A function-local static is built at its first use, so the face can be set even while other
// globals are still being initialised.
std::string& popUpFace() {
    static std::string face = "Arial";
    return face;
}
constexpr int popUpFontWeight = 1;
constexpr int ledgeHeight = 6;
} // namespace

void setPopUpFontFace(const char* face) {
    popUpFace() = face != nullptr ? face : "";
}

cGUIPopUp::cGUIPopUp(int x, int y, int width, int height, int initialValue, cIntReloader* r)
    : cGUIArea(x, y, width, height), positioner(new cPopUpPositioner()),
      selector(new cGUIActionButton(0, 0, nullptr, nullptr, nullptr)), lastNotified(initialValue),
      reloader(nullptr) {
    replaceHeld(reloader, r);
}

cGUIPopUp::~cGUIPopUp() {
    replaceHeld(savedEvent, nullptr);
    replaceHeld(reloader, nullptr);
    delete positioner;
    // The selector is a child once added; one never added is deleted here.
    bool added = false;
    for (cGUIListObject& entry : children) added |= entry.getObject() == selector;
    if (!added) delete selector;
}

// Left to the derived constructor: makeOpenAction() is pure virtual in cGUIPopUp, so its own
// constructor could not call it.
void cGUIPopUp::attachOpenAction() {
    openAction = makeOpenAction(selector);
    selector->setAction(openAction);
    selector->setFireOnPress();
}

cGUIPopUpArea* cGUIPopUp::itemArea() {
    return openAction != nullptr ? openAction->getArea() : nullptr;
}

int cGUIPopUp::onReload(int, int, void*, int) {
    if (reloader != nullptr) {
        // The reloader answers with its first variable. If that went from 2 to 5 since the last
        // notice, select(5) writes 5 to the other variables as well and invalidates the views.
        select(reloader->getValue());
        auto* item = dynamic_cast<cGUIActionButton*>(shownItem());
        // The item's picture may have changed although the value has not.
        if (item != nullptr && item->getAction() != nullptr && item->getAction()->hasChanged())
            invalidate(false);
    }
    return 0;
}

int cGUIPopUp::collectDirty(int x, int y, void* data, int id) {
    // This does more than refresh the picture: select() also notifies the reloader if the value
    // changed or a notice is still forced.
    if (hasSelection)
        select(selectedValue);
    else
        showSelected();
    return cGUIArea::collectDirty(x, y, data, id);
}

void cGUIPopUp::record(int x, int y, void* data, int id, cGUIPopUpArea* area) {
    selectedItem = area->hovered;
    // An item added with only an action is not in the map. It leaves hasSelection false but is
    // still kept as selectedItem and as the target of the event.
    const auto found = itemToValue.find(selectedItem);
    hasSelection = selectedItem != nullptr && found != itemToValue.end();
    selectedValue = hasSelection ? found->second : 0;
    // Replaces the event recorded before, so a release takes the place of the press.
    replaceHeld(savedEvent, new cSavedSlotAction(x, y, data, id, selectedItem));
}

int cGUIPopUp::onItemButtonDown(int x, int y, void* data, int id, cGUIPopUpArea* area) {
    if (opening) record(x, y, data, id, area);
    // The qualified call goes past cGUIPopUpArea::onButtonDown(), which would forward the event
    // back here without end.
    return area->cGUIArea::onButtonDown(x, y, data, id);
}

int cGUIPopUp::onItemButtonUp(int x, int y, void* data, int id, cGUIPopUpArea* area) {
    const bool overItem = area->hovered != nullptr;
    record(x, y, data, id, area);
    if (overItem) return area->cGUIArea::onButtonUp(x, y, data, id);
    // A release that chooses nothing (the click that opened the window, when the window opens
    // under the pointer) still ends the press in the list; an item left pressed would take
    // every later move, and nothing could be hovered.
    if (auto* item = dynamic_cast<cGUIButton*>(area->pressed)) item->pressed = false;
    area->pressed = nullptr;
    // Goes to the pop-up's own area, not to the list, whose press was just dropped.
    return cGUIArea::onButtonUp(x, y, data, id);
}

cGUIActionButton* cGUIPopUp::remember(cGUIActionButton* item, int value) {
    // Two items may share a value: both lead to it here, but valueToItem keeps only the one added
    // last.
    itemToValue[item] = value;
    valueToItem[value] = item;
    return item;
}

cGUIActionButton* cGUIPopUp::addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value,
                                     cIntAction* target) {
    cGUIPopUpArea* area = itemArea();
    return area != nullptr ? remember(area->addItem(up, down, value, target), value) : nullptr;
}

cGUIActionButton* cGUIPopUp::addItem(cAbstractBitmap* up, cAbstractBitmap* down, int value) {
    cGUIPopUpArea* area = itemArea();
    return area != nullptr ? remember(area->addItem(up, down, value), value) : nullptr;
}

cGUIActionButton* cGUIPopUp::addItem(cAbstractBitmap* up, cAbstractBitmap* down,
                                     cGUIAction* action) {
    cGUIPopUpArea* area = itemArea();
    // Not remembered, as the item stands for no value; its picture is found through selectedItem.
    return area != nullptr ? area->addItem(up, down, action) : nullptr;
}

void cGUIPopUp::removeItem(cGUIObject* item) {
    if (item == nullptr) return;
    const auto found = itemToValue.find(item);
    if (found != itemToValue.end()) {
        const auto back = valueToItem.find(found->second);
        // If A and then B were added for 3, the map holds B, and removing A must not take B's
        // entry away.
        if (back != valueToItem.end() && back->second == item) valueToItem.erase(back);
        itemToValue.erase(found);
    }
    // Nothing may point at the item once it is gone.
    if (selectedItem == item) selectedItem = nullptr;
    if (savedEvent != nullptr && savedEvent->target == item) replaceHeld(savedEvent, nullptr);
    if (cGUIPopUpArea* area = itemArea()) area->removeItem(item);
}

void cGUIPopUp::removeValue(int value) {
    const auto found = valueToItem.find(value);
    if (found != valueToItem.end()) removeItem(found->second);
}

void cGUIPopUp::select(int value) {
    selectedValue = value;
    hasSelection = true;
    showSelected();
    // forceNotify starts true, so the first call reports even the initial value, which
    // lastNotified already holds. Later repeats stay silent until open() forces a notice again.
    if (value != lastNotified || forceNotify) {
        // Both fields are set before the reloader is called, so a select() of the same value made
        // during that call does not notify again.
        lastNotified = value;
        forceNotify = false;
        if (reloader != nullptr) reloader->setValue(value);
    }
}

cGUIObject* cGUIPopUp::shownItem() const {
    if (!hasSelection) return selectedItem;
    const auto found = valueToItem.find(selectedValue);
    return found != valueToItem.end() ? found->second : nullptr;
}

void cGUIPopUp::showSelected() {
    // A value without an item gives null here, and the selector keeps the bitmaps it has.
    auto* item = dynamic_cast<cGUIButton*>(shownItem());
    if (item == nullptr || !showBitmaps) return;
    selector->setUpBitmap(item->getUpBitmap());
    selector->setDownBitmap(item->getDownBitmap());
}

cFilterPopUp::cFilterPopUp(int x, int y, int width, int height, const char* captionText,
                           int initialValue, cIntReloader* reloader, bool ledgeAtBottom)
    : cGUIPopUp(x, y, width, height, initialValue, reloader),
      caption(new cFilterText(0, 0, width, height, "", popUpFace().c_str(), defaultTextHeight,
                              popUpFontWeight, 5)),
      ledge(new cLedge(0, ledgeAtBottom ? height - ledgeHeight : 10, width, ledgeHeight, 0, 0, 0)) {
    attachOpenAction();
    addChild(caption);
    caption->setText("%s", captionText);
    addChild(ledge);
    addChild(selector);
    // There are no items yet, so no bitmap is set, but the forced notice writes initialValue to
    // the reloader's variables. The ledge must exist by now, because showSelected() places the
    // selector by it.
    select(initialValue);
    selector->setRaisable();
    bringToFront(selector);
    selector->clearRaisable();
    ledge->clearRaisable();
    caption->clearRaisable();
}

cFilterPopUpAction* cFilterPopUp::makeOpenAction(cGUIActionButton* s) {
    auto* action = new cFilterPopUpAction(this, s, positioner);
    action->getArea();
    return action;
}

void cFilterPopUp::placeSelector() {
    // With a ledge at x 0, 100 wide, and a selector 20 wide, x is 81: the selector's last column,
    // 100, falls on the ledge's right line.
    selector->setPosition(ledge->x + ledge->width - selector->width + 1,
                          ledge->y + ledge->height - selector->height + 1);
}

void cFilterPopUp::showSelected() {
    cGUIPopUp::showSelected();
    placeSelector();
    // Within the dirty pass collectDirty() has already marked the selector through needsRedraw.
    if (!inDirtyPass) selector->invalidate(false);
}

int cFilterPopUp::collectDirty(int x, int y, void* data, int id) {
    inDirtyPass = true;
    // The size has to be current before the height is used. With the ledge at y 34 and a caption
    // 12 high, the caption covers rows 21 to 32 and row 33 stays free.
    caption->updateSize();
    caption->setPosition(0, ledge->y - caption->height - 1);
    placeSelector();
    selector->needsRedraw = 1;
    const int result = cGUIPopUp::collectDirty(x, y, data, id);
    inDirtyPass = false;
    return result;
}

} // namespace GUI
