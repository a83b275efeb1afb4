/*
 * Picks a dialog's input: a given script wins even when a display is set, and an empty display
 * name counts as none.
 */
#include "host/DialogInput.h"

namespace host {

bool chooseDialogInput(bool scriptGiven, const char* display, DialogInput& out,
                       std::string& error) {
    if (scriptGiven) {
        out = DialogInput::script;
        return true;
    }
    if (display != nullptr && *display != '\0') {
        out = DialogInput::display;
        return true;
    }
    error = "no display (set DISPLAY) and no script given";
    return false;
}

} // namespace host
