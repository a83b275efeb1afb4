// Where the window system shows its windows and where its input comes from. The headless
// backend, the default, shows nothing and takes each step of input from the installed
// InputSource (a script). A display backend mirrors every shown window on a real display and
// turns the display's input into the same input the window system routes; it hears of every
// change through the calls below and is asked for input whenever a loop has nothing to do.
#pragma once

#include "platform/Window.h"

#include <cstdint>

namespace platform {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // A modal loop has nothing to do: takes the next input, waiting for it (or for the next
    // timer) as long as needed. False when no input can come.
    virtual bool waitForInput() = 0;
    // Whether input can come at all: without, no one could ever end a modal dialog, which is
    // then not shown (the headless backend with no input source: no display and no script).
    virtual bool takesInput() { return true; }
    // Takes the input that has arrived already, without waiting (pumpMessages).
    virtual void takeArrivedInput() {}

    // The window was shown or hidden, moved or resized, or raised and activated.
    virtual void windowChanged(WindowHandle) {}
    // The window is about to be forgotten.
    virtual void windowDestroyed(WindowHandle) {}
    // A paint pass of the window has ended: its surface holds what it should show.
    virtual void windowPainted(WindowHandle) {}
    // The capture owner changed (captureOwner() tells the new one).
    virtual void captureChanged() {}
    // The current cursor or the pointer's visibility changed.
    virtual void cursorChanged() {}
    // The window system's clock is about to be read (a timer is set): a backend on real time
    // brings it up to now (advanceClock).
    virtual void updateClock() {}
};

// The backend in use.
DisplayBackend& displayBackend();
// Installs a backend, or the headless one again for null; answers the one installed before
// (null for the headless one). The caller keeps ownership.
DisplayBackend* setDisplayBackend(DisplayBackend* backend);

// Milliseconds until the next timer is due on the window system's clock (0 when one is due
// already); -1 when no timer runs.
int64_t msUntilNextTimer();

} // namespace platform
