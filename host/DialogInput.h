// Where a run's dialog takes its input from: a script when one is given, else a person at the
// X display that DISPLAY names.
#pragma once

#include <string>

namespace host {

enum class DialogInput { script, display };

// False with the one-line reason when there is neither a script nor a display.
bool chooseDialogInput(bool scriptGiven, const char* display, DialogInput& out, std::string& error);

} // namespace host
