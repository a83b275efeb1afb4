// Binds plain int fields ("variables") to the widgets that show them ("views"): setting a
// value writes every variable and repaints every view.
#pragma once

#include "gui/IntAction.h"

#include <vector>

namespace GUI {

class cGUIObject;

class cIntReloader : public cIntAction {
public:
    cIntReloader() = default;

    // Repaints every view when notifyViews is set.
    int execute() override;
    int handle(int x, int y, void* data, int id) override;
    void setValue(int v) override;
    // The first variable's value, 0 without one.
    int getValue() override;

    void addView(cGUIObject* view) { views.push_back(view); }
    void addVariable(int* variable) { variables.push_back(variable); }

    std::vector<cGUIObject*> views; // not owned
    std::vector<int*> variables;    // not owned
    bool notifyViews = true;
};

// Registers by "%" pairs read from the start: "%d" takes the next argument as a view
// (cGUIObject*), "%v" as a variable (int*); any other pair ends the registration.
void add(cIntReloader* reloader, const char* format, ...);

} // namespace GUI
