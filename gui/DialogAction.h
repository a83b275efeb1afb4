// The key handler of a dialog's root area: Enter moves the focus on or closes the dialog with
// result 0, Escape takes the focus away or closes it with result 1.
#pragma once

#include "gui/GUIArea.h"

namespace GUI {

class cWindow;

class cDialogAction : public cGUIAreaSlotAction {
public:
    // `result` may be null.
    cDialogAction(cGUIArea* area, cWindow* window, char* result);
    int invoke(int x, int y, void* data, int id) override;

    cWindow* window;
    char* result;

private:
    int closeUnless(int answer, int keepOpen, char value);
};

} // namespace GUI
