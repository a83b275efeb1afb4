/*
 * Runs the pop-up's window and turns what happened in it into a selection. A press on the selector
 * leads to open(), which prepares the pop-up's fields and runs the window; meanwhile the pop-up
 * records presses and releases in savedEvent. Afterwards the last recorded event is replayed to
 * its item, and the pop-up selects the new value or the earlier one. Item actions apply their
 * value or inner action on entering and on release.
 */
#include "gui/PopUpActions.h"

#include "gui/GUIButton.h"
#include "gui/GlobalHandlerPool.h"
#include "gui/PopUp.h"
#include "gui/PopUpArea.h"
#include "gui/PopUpWindow.h"

#include <memory>

namespace GUI {

void cSavedSlotAction::replay() {
    if (target != nullptr) target->handleEvent(x, y, data, id);
}

cFilterPopUpAction::cFilterPopUpAction(cGUIPopUp* p, cGUIActionButton* s, cPopUpPositioner* pos)
    : popUp(p), selector(s), positioner(pos) {}

cFilterPopUpAction::~cFilterPopUpAction() {
    delete itemArea;
}

int cFilterPopUpAction::handle(int, int, void*, int id) {
    if (id == evLeftDown && enabled) open();
    return 0;
}

cFilterPopUpArea* cFilterPopUpAction::getArea() {
    if (itemArea == nullptr) {
        itemArea = new cFilterPopUpArea(0, 0, 0, 0);
        // Needed before the first item is added, since the area's addItem() takes the positioner
        // from popUp.
        itemArea->popUp = popUp;
        itemArea->setLayouter(new cFilterPopUpLayouter(0, -1, itemArea));
    }
    return itemArea;
}

void cFilterPopUpAction::open() {
    cFilterPopUpArea* area = getArea();
    area->show();
    replaceHeld(popUp->savedEvent, nullptr);
    // Kept aside because record() overwrites selectedValue, with 0 when no item with a value is
    // hovered.
    const int shownBefore = popUp->selectedValue;
    popUp->hasSelection = false;
    popUp->opening = true;
    popUp->forceNotify = true;
    positioner->anchor = selector;

    cWindow* owner = selector->getWindow();
    auto window = std::make_unique<cPopUpWindow>(area, positioner, owner);
    try {
        window->open();
    } catch (...) {
        // Left set, opening would make the pop-up record later presses on the list as if it were
        // still being opened.
        popUp->opening = false;
        positioner->pop();
        throw;
    }
    popUp->opening = false;

    // The selector and the areas above it forget the press that opened the window.
    if (owner != nullptr) {
        cGUIObject* above = selector->getParent();
        const int x = above != nullptr ? above->getAbsoluteX() : 0;
        const int y = above != nullptr ? above->getAbsoluteY() : 0;
        selector->postToRoot(x, y, owner->getHandlerPool(), evLeftUp);
    }
    // A release on an item records it; nothing recorded, or a release beside the items, is
    // no choice.
    cGUIObject* chosen = popUp->savedEvent != nullptr ? popUp->savedEvent->target : nullptr;
    if (popUp->savedEvent != nullptr) {
        cSavedSlotAction* saved = popUp->savedEvent;
        saved->retain(); // the replay may record again
        saved->replay();
        // If the replay recorded a newer event, that one stays; only the replayed event is
        // dropped.
        if (popUp->savedEvent == saved) replaceHeld(popUp->savedEvent, nullptr);
        saved->release();
    }
    // An item with a value is selected by it; an item with only an action just has its picture
    // shown. If 2 was shown and the release fell beside the items, selectedValue is now 0 and
    // select(2) restores it.
    if (popUp->hasSelection)
        popUp->select(popUp->selectedValue);
    else if (chosen != nullptr)
        popUp->showSelected();
    else
        popUp->select(shownBefore); // takes back what hovering previewed

    window.reset();
    positioner->pop();
}

cPopUpButtonAction::cPopUpButtonAction(cGUIPopUpArea* area, cPopUpPositioner* p, cIntAction* t,
                                       int v)
    : positioner(p), itemArea(area), value(v), target(t) {}

cPopUpButtonAction::cPopUpButtonAction(cGUIPopUpArea* area, cPopUpPositioner* p, cGUIAction* a)
    : positioner(p), itemArea(area) {
    replaceHeld(inner, a);
}

cPopUpButtonAction::~cPopUpButtonAction() {
    replaceHeld(inner, nullptr);
}

// An item made with a value has no inner action and one made with an action has no target, so at
// most one of the two is run.
int cPopUpButtonAction::handle(int x, int y, void* data, int id) {
    if (id == evLeftUp) {
        if (positioner != nullptr) positioner->closeAll();
        if (inner != nullptr) inner->handle(x, y, data, evLeftUp);
        if (target != nullptr) target->setValue(value);
    } else if (id == evMouseEnter) {
        if (inner != nullptr) inner->handle(x, y, data, evMouseEnter);
        if (target != nullptr) target->setValue(value);
    }
    return 0;
}

// An item with a value has no inner action and reports no change.
bool cPopUpButtonAction::hasChanged() {
    return inner != nullptr && inner->hasChanged();
}

} // namespace GUI
