// The numeric entry field: a right- or left-anchored text showing a cGUIIntValue, typed into
// digit by digit while it has the focus (inverted colours, opaque) and reported to an action on
// every key.
#pragma once

#include "gui/Action.h"
#include "gui/FilterText.h"

#include <memory>

namespace GUI {

class cGUIIntValue;
class cIntAction;

class cFilterIntEdit : public cFilterText {
public:
    // Font height defaultTextHeight; a transparent tab stop showing its value at once.
    cFilterIntEdit(int x, int y, int maxWidth, int maxHeight, int value, int minimum, int maximum,
                   cIntAction* action, const char* face, int fontWeight, const char* units,
                   int flags, int scale);
    ~cFilterIntEdit() override;

    int onKey(int x, int y, void* data, int id) override;
    virtual int onFocusLost(int x, int y, void* data, int id);
    virtual int onFocusGained(int x, int y, void* data, int id);

    // The value's setValue, then display.
    void setValue(int v);
    cGUIIntValue& getValue() { return *value; }

    bool fresh = false; // the next typed character replaces the value
    std::unique_ptr<cGUIIntValue> value;
};

// Maps the focus events to the edit field's own handlers.
class cFilterIntEditSlotAction : public cGUISlotAction {
public:
    explicit cFilterIntEditSlotAction(cFilterIntEdit* edit);
    int invoke(int x, int y, void* data, int id) override;

    cFilterIntEdit* edit; // not retained
};

} // namespace GUI
