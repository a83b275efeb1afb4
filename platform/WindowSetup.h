// Settings of the stand-in window system, chosen by tests and by the host program.
#pragma once

#include "platform/Geometry.h"
#include "platform/Surface.h"

namespace platform {

// Forgets every window, queued message, timer, capture and cursor without sending anything,
// sets the clock to 0 and restores the defaults below. The input source and the display
// backend stay installed (the backend forgets the windows).
void resetWindowSystem();
// Default 1024 x 768.
void setScreenSize(int width, int height);
// A taskbar in screen coordinates; null for none (the default).
void setTaskbar(const Rect* rect);
// Off: no monitor can be looked up for a window (default on).
void setMonitorServiceAvailable(bool available);
// On: every dialog creation fails (default off).
void setDialogCreationFails(bool fails);
// The screen as shown: background, taskbar, visible windows bottom to top.
Surface composeScreen();

} // namespace platform
