// The window system shown on an X display: every shown window is an X window of the same size
// at the same place (a window opened from a press of its owner, a pop-up list, is
// override-redirect), painted by copying its surface; the display's pointer and keys become the
// input the window system routes; capture is a pointer grab; timers run on real time from the
// wait for events; message boxes, file dialogs and the colour picker become plain forms. A lost
// connection ends the process with one line on standard error, writing nothing more.
#pragma once

#include "platform/Window.h"

#include <string>

namespace platform {

// Opens the display (null or empty: the one DISPLAY names) and makes it the window system's
// backend. False with one line in `error` when it cannot be opened.
bool useX11Display(const char* name, std::string& error);
// Closes the display, if one is open, and makes the window system headless again.
void closeX11Display();
// The X window showing a window of the system; 0 when it is not shown on a display.
unsigned long x11WindowOf(WindowHandle window);

} // namespace platform
