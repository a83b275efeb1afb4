// The actions of pop-ups: the recorded press or release on an item, the selector's action that
// opens the pop-up window, and the items' actions.
#pragma once

#include "gui/IntAction.h"

namespace GUI {

class cFilterPopUpArea;
class cGUIActionButton;
class cGUIObject;
class cGUIPopUp;
class cGUIPopUpArea;
class cPopUpPositioner;

class cSavedSlotAction : public cAction {
public:
    cSavedSlotAction(int x, int y, void* data, int id, cGUIObject* target)
        : x(x), y(y), data(data), id(id), target(target) {}
    // Sends the event to the target; nothing without one.
    void replay();

    int x, y;
    void* data;
    int id;
    cGUIObject* target;
};

class cGUIPopUpAction : public cIntAction {};

class cFilterPopUpAction : public cGUIPopUpAction {
public:
    cFilterPopUpAction(cGUIPopUp* popUp, cGUIActionButton* selector, cPopUpPositioner* positioner);
    ~cFilterPopUpAction() override;

    // A press while enabled opens the pop-up.
    int handle(int x, int y, void* data, int id) override;
    // Makes the item area on first use.
    virtual cFilterPopUpArea* getArea();
    // Runs the pop-up window modally, then applies what was chosen.
    virtual void open();

    cFilterPopUpArea* itemArea = nullptr; // owned
    cGUIPopUp* popUp;
    cGUIActionButton* selector;
    cPopUpPositioner* positioner;
};

class cPopUpButtonAction : public cGUIAction {
public:
    // An item of a value, applied to `target` (not retained; may be null).
    cPopUpButtonAction(cGUIPopUpArea* itemArea, cPopUpPositioner* positioner, cIntAction* target,
                       int value);
    // An item that runs `inner` (retained).
    cPopUpButtonAction(cGUIPopUpArea* itemArea, cPopUpPositioner* positioner, cGUIAction* inner);
    ~cPopUpButtonAction() override;

    // A release closes every pop-up window and applies the item; entering it applies it too.
    int handle(int x, int y, void* data, int id) override;
    bool hasChanged() override;

    cPopUpPositioner* positioner;
    cGUIPopUpArea* itemArea;
    cGUIAction* inner = nullptr;
    int value = 0;
    cIntAction* target = nullptr;
};

} // namespace GUI
