// An action that carries an int value: what numeric fields, sliders and pop-ups report to.
#pragma once

#include "gui/Action.h"

namespace GUI {

class cIntAction : public cGUIAction {
public:
    explicit cIntAction(bool enabled = true) : cGUIAction(enabled) {}
    virtual void setValue(int) {}
    virtual void handleWithValue(int, int, void*, int, int value) { setValue(value); }
    virtual int getValue() { return 0; }
};

} // namespace GUI
