// The window system: top-level dialog windows with an owner, z-order, enabled and visible flags,
// a message queue with nested modal loops, capture and pointer, update regions, timers on a
// clock, the screen and its work area, and the controls of dialogs built from templates.
//
// Everything runs on one thread. Input comes from an InputSource (the script driver in tests
// and in the host program); a modal loop that has nothing to do asks it for the next input.
#pragma once

#include "platform/Geometry.h"
#include "platform/Region.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Opaque; never dereferenced. Null is no window. Handles are never reused.
using WindowHandle = struct WindowTag*;
using MonitorHandle = struct MonitorTag*;

class Surface;

enum class Message : uint32_t {
    init,        // lParam: the creation parameter
    destroy,     // the window is about to go
    nextControl, // Tab in a dialog; answer 0 to let the dialog move its control focus
    paint,       // the update region is not empty
    setCursor,   // before an uncaptured pointer move; answer 0 for the window's own cursor
    keyDown,     // wParam: key code
    command,     // wParam: control id | notification << 16
    mouseMove,   // lParam: client coordinates packed by packPoint
    leftDown,
    leftUp,
    leftDouble,
    rightDown,
    rightUp,
    activate, // wParam: 1 activated, 0 deactivated
    timer,    // wParam: timer id
    close,    // the person asks the window to close; answer 0 to have it taken as Cancel
};

using WindowProc = intptr_t (*)(WindowHandle window, Message message, uintptr_t wParam,
                                intptr_t lParam);

// Pointer coordinates travel as two 16-bit halves; readers choose signed or unsigned.
constexpr intptr_t packPoint(int x, int y) {
    return intptr_t((uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16));
}
constexpr int pointX(intptr_t lParam) {
    return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF));
}
constexpr int pointY(intptr_t lParam) {
    return int16_t(uint16_t(uint32_t(lParam) >> 16));
}
constexpr int pointXUnsigned(intptr_t lParam) {
    return int(uint32_t(lParam) & 0xFFFF);
}
constexpr int pointYUnsigned(intptr_t lParam) {
    return int(uint32_t(lParam) >> 16 & 0xFFFF);
}

constexpr int commandId(uintptr_t wParam) {
    return int(wParam & 0xFFFF);
}
constexpr int commandNotification(uintptr_t wParam) {
    return int(wParam >> 16 & 0xFFFF);
}
constexpr uintptr_t makeCommand(int id, int notification) {
    return uintptr_t(uint16_t(id)) | uintptr_t(uint16_t(notification)) << 16;
}

// Commands of a dialog: Enter and Escape arrive as these ids.
constexpr int commandOk = 1;
constexpr int commandCancel = 2;
// Notifications of the stub controls.
constexpr int notifyClicked = 0;
constexpr int notifyTextChanged = 0x300;

// Dialog templates: class atoms of the stub controls and the style bits the system reads.
constexpr uint16_t classButton = 0x0080;
constexpr uint16_t classEdit = 0x0081;
constexpr uint16_t classStatic = 0x0082;
constexpr uint32_t styleCentred = 0x00000800;   // dialog: centred on the screen
constexpr uint32_t styleVisible = 0x10000000;   // dialog: shown at creation
constexpr uint32_t styleCaption = 0x00C00000;   // dialog: a title bar
constexpr uint32_t styleTabStop = 0x00010000;   // control: takes the focus on Tab
constexpr uint32_t styleDefaultButton = 0x0001; // button: answers Enter

// Key codes.
namespace key {
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int space = 32;
constexpr int left = 37; // the arrow keys
constexpr int up = 38;
constexpr int right = 39;
constexpr int down = 40;
constexpr int digit0 = 48;  // to 57
constexpr int letterA = 65; // to 90
constexpr int numpad0 = 96; // to 105
constexpr int multiply = 106;
constexpr int add = 107;
constexpr int separator = 108;
constexpr int subtract = 109;
constexpr int decimal = 110;
constexpr int divide = 111;
constexpr int comma = 188;
constexpr int minus = 189;
constexpr int period = 190;
} // namespace key

// The unshifted character of a key: digits, upper-case letters, space, '.', ',', '-', the
// keypad keys, backspace, Enter and Escape; 0 for every other key.
int keyToChar(int keyCode);

// Raised when input is needed and none can come: a modal loop waits but the script is used up
// (or no input source is installed), or messages keep coming without end.
class WindowSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- windows ---------------------------------------------------------------------------

// Creates a modeless dialog from template bytes and sends it init synchronously. The window
// is shown only when the template's style has styleVisible. Answers null on failure (a template
// that does not parse, or the failure switch of the stand-in) with the last-error text set.
WindowHandle createDialog(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                          intptr_t param);
// Runs a dialog modally: disables the owner, sends init, shows and activates the dialog and
// pumps messages until endModal; then destroys it, re-enables and activates the owner and
// answers the end code. Answers 0 when the dialog cannot be created, or could never be ended
// (no input can come: no display and no script). An exception that leaves a handler destroys
// the dialog and restores the owner on its way out.
intptr_t runModal(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                  intptr_t param);
// Ends the modal run of the window with `result`; false when it is not running modally.
bool endModal(WindowHandle window, intptr_t result);
// Sends destroy to the window and to the windows it owns (those first), then removes them.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
// Asks the window to close as its close button does: Message::close, and command Cancel when the
// window answers 0 to that.
void requestClose(WindowHandle window);

bool showWindow(WindowHandle window, bool show); // showing also activates an enabled window
bool isVisible(WindowHandle window);
bool enableWindow(WindowHandle window, bool enable);
bool isEnabled(WindowHandle window);
bool activateWindow(WindowHandle window);
WindowHandle activeWindow();

// Screen coordinates; the client area is the whole window.
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
bool windowRect(WindowHandle window, Rect& out);
uint32_t windowStyle(WindowHandle window);
bool setWindowStyle(WindowHandle window, uint32_t style);
WindowHandle windowOwner(WindowHandle window);
std::u16string windowTitle(WindowHandle window);
// The name of windows without a title where windows are listed (the window lists of a display):
// the program's own, or the plug-in's. Empty until it is set.
void setUntitledWindowName(const std::u16string& name);
// The window's title, or the name above when it has none.
std::u16string windowName(WindowHandle window);
// The topmost visible window whose rectangle holds the point; null when none.
WindowHandle windowAt(Point screen);
// Every window, topmost first.
std::vector<WindowHandle> windowsTopFirst();
// The window's 32-bit surface; null for no window.
Surface* windowSurface(WindowHandle window);

// --- messages --------------------------------------------------------------------------

// Calls the window's procedure now; 0 for no window.
intptr_t send(WindowHandle window, Message message, uintptr_t wParam, intptr_t lParam);
// Queues a message; false for no window.
bool post(WindowHandle window, Message message, uintptr_t wParam, intptr_t lParam);
// Dispatches until nothing is left: queued messages and input first, then paints, then timer
// messages. Used outside modal loops (modeless windows, tests).
void pumpMessages();

// --- painting ---------------------------------------------------------------------------

// Adds the rectangle (client coordinates; null: the whole window) to the update region.
bool invalidate(WindowHandle window, const Rect* rect);
// Sends paint now when the window is visible and its update region is not empty.
bool updateWindow(WindowHandle window);
Region updateRegion(WindowHandle window);
// Answers the update region and validates it.
Region beginPaint(WindowHandle window);
void endPaint(WindowHandle window);

// --- pointer, capture, timers ------------------------------------------------------------

Point pointerPosition();
// Answers the previous capture owner.
WindowHandle setCapture(WindowHandle window);
bool releaseCapture();
WindowHandle captureOwner();

// A timer of the window posts a timer message each time its period has passed on the clock.
// Setting an existing id restarts it.
bool setTimer(WindowHandle window, uintptr_t id, unsigned periodMs);
bool killTimer(WindowHandle window, uintptr_t id);
uint64_t clockMs();

// --- screen ------------------------------------------------------------------------------

int screenWidth();
int screenHeight();
// Null when the monitor service is switched off.
MonitorHandle monitorFromWindow(WindowHandle window);
bool monitorRect(MonitorHandle monitor, Rect& out);
// The taskbar's screen rectangle; false when there is none.
bool taskbarRect(Rect& out);

// --- controls of template dialogs ---------------------------------------------------------

struct ControlInfo {
    int id = 0;
    uint16_t classAtom = 0;
    uint32_t style = 0;
    Rect rect; // client coordinates of the dialog
    std::u16string text;
};
std::vector<ControlInfo> dialogControls(WindowHandle dialog);
// Copies at most capacity - 1 units and a terminator; answers the units copied (0 when the
// control does not exist or capacity is below 1).
int controlText(WindowHandle dialog, int id, char16_t* buffer, int capacity);
bool setControlText(WindowHandle dialog, int id, const std::u16string& text);
// The control holding the keyboard focus in the dialog, 0 when none.
int focusedControl(WindowHandle dialog);

// --- input -------------------------------------------------------------------------------

enum class MouseButton { left, right };

// Feeds the window system one step of input at a time.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Carries out the next step (usually injecting input); false when there is none left.
    virtual bool nextInput() = 0;
    // The loop went on dispatching without end after the last step (`why`): the step cannot
    // be carried out. Raises WindowSystemError, as here, unless the source records the failure
    // as the step's own; then the input left of the step is dropped and the loop goes on.
    virtual void stepFailed(const std::string& why) { throw WindowSystemError(why); }
};
// Installs the source; answers the previous one.
InputSource* setInputSource(InputSource* source);

// Input is queued and routed when it is dispatched: pointer input to the capture owner, else to
// the topmost visible window under the pointer; input for a disabled window is dropped. Keys go
// to the active window; in a dialog Enter becomes command 1, Escape command 2 and Tab moves the
// control focus.
void injectMove(Point screen);
void injectButton(MouseButton button, bool down);
void injectDoubleClick(MouseButton button);
void injectKey(int keyCode);
// Types into an edit control of the active dialog (replacing its text when `replace`), one
// changed-notification per character; false when the active window has no such control.
void injectTyping(int controlId, const std::u16string& text, bool replace);
// A click on a button control of the active dialog.
void injectControlClick(int controlId);
// Moves the clock on and queues one timer message per due timer.
void advanceClock(unsigned ms);

} // namespace platform
