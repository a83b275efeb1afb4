// The window tree: windows with their owner, z-order, flags, rectangle, update region, surface
// and template controls; the screen they live on; and the stand-in's settings.
#include "platform/Window.h"

#include "platform/Cursor.h"
#include "platform/DialogTemplate.h"
#include "platform/DisplayBackend.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/WindowSetup.h"
#include "platform/WindowState.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace detail {

namespace {

const Pixel freshSurface = makePixel(255, 255, 255);

// The right and bottom edges are outside, so windows that touch never share a point and an empty
// rectangle holds none.
bool pointIn(const Rect& r, Point p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// The front of zOrder is the topmost window. Erasing first keeps each handle in the list once.
void raise(WindowHandle h) {
    auto& z = state().zOrder;
    z.erase(std::remove(z.begin(), z.end(), h), z.end());
    z.insert(z.begin(), h);
}

} // namespace

State& state() {
    static State s;
    return s;
}

// The pointer leads into state().windows and dies with the window's entry. Code that has sent a
// message must look the window up again, because the handler may have destroyed it.
WindowRecord* find(WindowHandle h) {
    auto& windows = state().windows;
    const auto found = windows.find(h);
    return found == windows.end() ? nullptr : &found->second;
}

// When ids repeat, the first control in template order wins.
Control* findControl(WindowRecord& w, int id) {
    for (Control& c : w.controls)
        if (c.id == id) return &c;
    return nullptr;
}

Rect clientRect(const WindowRecord& w) {
    return Rect{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

// Queues a move at the unchanged pointer position when another window, or none, has come to lie
// under it. Callers run this after changing the stacking, visibility or place of windows, so that
// hovering is updated without a real pointer movement.
void checkWindowUnderPointer() {
    State& s = state();
    const WindowHandle under = windowAt(s.pointer);
    if (under == s.underPointer) return;
    // Recorded before the move is queued, so further calls with the same window under the pointer
    // add no more moves.
    s.underPointer = under;
    InputEvent in{InputEvent::Kind::move};
    in.at = s.pointer;
    injectInput(std::move(in));
}

// Builds the record, surface and controls but calls no window procedure; init and showing are left
// to the caller. All checks come before the record is made, so a failure leaves only the
// last-error text behind.
WindowHandle createFromTemplate(const void* templ, std::size_t size, WindowHandle owner,
                                WindowProc proc) {
    State& s = state();
    DialogTemplate parsed;
    if (s.settings.creationFails) {
        setLastError("The window system refused to create the dialog.");
        return nullptr;
    }
    if (!parseDialogTemplate(templ, size, parsed)) {
        setLastError("The dialog template is damaged.");
        return nullptr;
    }
    if (owner != nullptr && find(owner) == nullptr) {
        setLastError("The owner window does not exist.");
        return nullptr;
    }
    const WindowHandle h = reinterpret_cast<WindowHandle>(s.nextId++);
    WindowRecord& w = s.windows[h];
    w.proc = proc;
    w.owner = owner;
    w.style = parsed.style;
    w.title = parsed.title;
    const int width = dialogUnitsToPixelsX(parsed.cx), height = dialogUnitsToPixelsY(parsed.cy);
    int left = dialogUnitsToPixelsX(parsed.x), top = dialogUnitsToPixelsY(parsed.y);
    // Centring replaces the template's position and ignores the owner. On a screen 800 wide, a
    // width of 300 gives left 250, and a width of 900 gives -50.
    if (parsed.style & styleCentred) {
        left = (s.settings.screenWidth - width) / 2;
        top = (s.settings.screenHeight - height) / 2;
    }
    w.rect = Rect{left, top, left + width, top + height};
    w.surface = Surface(width, height, freshSurface);
    for (const DialogItem& item : parsed.items) {
        Control c;
        c.id = item.id;
        c.classAtom = item.classAtom;
        c.style = item.style;
        // Position and size are converted separately and then added, so rounding of the position
        // does not alter a control's width or height.
        const int x = dialogUnitsToPixelsX(item.x), y = dialogUnitsToPixelsY(item.y);
        c.rect = Rect{x, y, x + dialogUnitsToPixelsX(item.cx), y + dialogUnitsToPixelsY(item.cy)};
        c.text = item.text;
        w.controls.push_back(std::move(c));
    }
    // The focus is an index into controls, not a control id. It starts at the first tab stop.
    for (std::size_t i = 0; i < w.controls.size(); ++i)
        if (w.controls[i].style & styleTabStop) {
            w.focus = int(i);
            break;
        }
    // The new window goes on top while still hidden; windowAt and composeScreen skip it until it
    // is visible.
    s.zOrder.insert(s.zOrder.begin(), h);
    return h;
}

// Searches forward from the focus and wraps round: with three controls and focus 2, the first one
// tried is (2 + 1) % 3 = 0. The last step comes back to the current control, so a lone tab stop
// keeps the focus. Without controls the loop does not run, which also avoids a remainder by zero.
void moveControlFocus(WindowRecord& w) {
    const int n = int(w.controls.size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((w.focus < 0 ? -1 : w.focus) + step) % n;
        if (w.controls[std::size_t(i)].style & styleTabStop) {
            w.focus = i;
            return;
        }
    }
}

} // namespace detail

using namespace detail;

// --- windows -----------------------------------------------------------------------------

WindowHandle createDialog(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                          intptr_t param) {
    const WindowHandle h = createFromTemplate(templ, size, owner, proc);
    if (h == nullptr) return nullptr;
    send(h, Message::init, 0, param);
    // The init handler may have destroyed the window, hence the new lookup. Showing sends
    // activate, whose handler may do the same, so the handle is checked once more before it is
    // returned.
    const WindowRecord* w = find(h);
    if (w != nullptr && (w->style & styleVisible)) showWindow(h, true);
    return isWindow(h) ? h : nullptr;
}

bool destroyWindow(WindowHandle window) {
    State& s = state();
    WindowRecord* w = find(window);
    if (w == nullptr || w->destroying) return false;
    // Set before any message goes out, so a destroy handler that calls destroyWindow on the same
    // window gets false instead of recursing.
    w->destroying = true;
    // The owned handles are collected first because each nested call erases entries from the map
    // being walked.
    std::vector<WindowHandle> owned;
    for (const auto& [h, other] : s.windows)
        if (other.owner == window) owned.push_back(h);
    for (WindowHandle h : owned) destroyWindow(h);
    // Sent while the record still exists, so the handler can still read the window's title,
    // controls and surface.
    send(window, Message::destroy, 0, 0);

    displayBackend().windowDestroyed(window);
    s.windows.erase(window);
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), window), s.zOrder.end());
    forgetQueued(window);
    if (s.capture == window) {
        s.capture = nullptr;
        displayBackend().captureChanged();
    }
    // No other window is activated in its place; a caller that wants one active must do that
    // itself.
    if (s.active == window) s.active = nullptr;
    // Comes last, once the window has left the z-order, so that windowAt finds what was beneath
    // it.
    checkWindowUnderPointer();
    return true;
}

bool isWindow(WindowHandle window) {
    return window != nullptr && find(window) != nullptr;
}

// The Cancel command carries notifyClicked, just as a click on a Cancel button would. The window
// is checked again because its close handler may have destroyed it and still answered 0.
void requestClose(WindowHandle window) {
    if (send(window, Message::close, 0, 0) == 0 && isWindow(window))
        send(window, Message::command, makeCommand(commandCancel, notifyClicked), 0);
}

bool showWindow(WindowHandle window, bool show) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    if (w->visible != show) {
        w->visible = show;
        // Only a change from hidden to visible marks the whole window for painting; showing a
        // visible window leaves its update region alone.
        if (show) w->update = Region(clientRect(*w));
    }
    displayBackend().windowChanged(window);
    // Activation runs window procedures that may destroy this window, so w must not be used after
    // this line.
    if (show && w->enabled) activateWindow(window);
    if (!show && state().active == window) state().active = nullptr;
    checkWindowUnderPointer();
    return true;
}

bool isVisible(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr && w->visible;
}

// Changes the flag only: a disabled window stays active, visible and in its place in the z-order.
bool enableWindow(WindowHandle window, bool enable) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    w->enabled = enable;
    return true;
}

bool isEnabled(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr && w->enabled;
}

bool activateWindow(WindowHandle window) {
    State& s = state();
    if (find(window) == nullptr) return false;
    // Comes before the test for an already active window, so activating that one again still
    // brings it to the front.
    raise(window);
    if (s.active == window) {
        displayBackend().windowChanged(window);
        return true;
    }
    const WindowHandle previous = s.active;
    // Set before the messages go out, so both handlers already see the new window as active.
    s.active = window;
    displayBackend().windowChanged(window);
    if (isWindow(previous)) send(previous, Message::activate, 0, 0);
    // The handler of the deactivated window may have destroyed this window or activated another;
    // in that case it is not told that it became active.
    if (isWindow(window) && s.active == window) send(window, Message::activate, 1, 0);
    checkWindowUnderPointer();
    return true;
}

WindowHandle activeWindow() {
    return state().active;
}

bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    // A negative size becomes 0 and one above Surface::maxSide is cut to it, so the rectangle and
    // the surface keep the same size.
    width = std::clamp(width, 0, Surface::maxSide);
    height = std::clamp(height, 0, Surface::maxSide);
    w->rect = Rect{x, y, x + width, y + height};
    w->surface.resize(width, height, freshSurface);
    // Drops pending areas that lie outside the new size. Without repaint, an area gained by
    // growing is not marked for painting.
    w->update.intersect(clientRect(*w));
    if (repaint) w->update.unite(clientRect(*w));
    displayBackend().windowChanged(window);
    checkWindowUnderPointer();
    return true;
}

bool windowRect(WindowHandle window, Rect& out) {
    const WindowRecord* w = find(window);
    if (w == nullptr) return false;
    out = w->rect;
    return true;
}

uint32_t windowStyle(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr ? w->style : 0;
}

// Stores the bits and nothing more: setting styleVisible here does not show the window, since
// visibility is a flag of its own.
bool setWindowStyle(WindowHandle window, uint32_t style) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    w->style = style;
    return true;
}

WindowHandle windowOwner(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr ? w->owner : nullptr;
}

std::u16string windowTitle(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr ? w->title : std::u16string();
}

namespace {
// Kept outside State, so resetWindowSystem does not clear it.
std::u16string& untitledName() {
    static std::u16string name;
    return name;
}
} // namespace

void setUntitledWindowName(const std::u16string& name) {
    untitledName() = name;
}

std::u16string windowName(WindowHandle window) {
    const std::u16string title = windowTitle(window);
    return title.empty() ? untitledName() : title;
}

// The list runs from the top down, so the first hit is the topmost window. Disabled windows count
// as well.
WindowHandle windowAt(Point screen) {
    for (WindowHandle h : state().zOrder) {
        const WindowRecord* w = find(h);
        if (w != nullptr && w->visible && pointIn(w->rect, screen)) return h;
    }
    return nullptr;
}

// Answers a copy, so a caller may destroy or raise windows while walking it.
std::vector<WindowHandle> windowsTopFirst() {
    return state().zOrder;
}

// The surface belongs to the window's record, so the pointer must not be kept beyond the window's
// destruction.
Surface* windowSurface(WindowHandle window) {
    WindowRecord* w = find(window);
    return w != nullptr ? &w->surface : nullptr;
}

// --- painting ----------------------------------------------------------------------------

bool invalidate(WindowHandle window, const Rect* rect) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    // The rectangle is clipped to the client area, so the update region never gains anything
    // outside the window. Hidden windows collect updates too.
    Region added(rect != nullptr ? *rect : clientRect(*w));
    added.intersect(clientRect(*w));
    w->update.unite(added);
    return true;
}

bool updateWindow(WindowHandle window) {
    const WindowRecord* w = find(window);
    if (w == nullptr) return false;
    if (w->visible && !w->update.isEmpty()) sendPaint(window);
    return true;
}

Region updateRegion(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr ? w->update : Region();
}

Region beginPaint(WindowHandle window) {
    WindowRecord* w = find(window);
    if (w == nullptr) return Region();
    Region r = w->update;
    // Cleared before the caller draws, so whatever is invalidated during painting stays pending
    // for another paint.
    w->update.clear();
    return r;
}

// Nothing is left to do, because beginPaint has already validated the region.
void endPaint(WindowHandle) {}

// --- screen ------------------------------------------------------------------------------

int screenWidth() {
    return state().settings.screenWidth;
}
int screenHeight() {
    return state().settings.screenHeight;
}

MonitorHandle monitorFromWindow(WindowHandle window) {
    if (!state().settings.monitorService || find(window) == nullptr) return nullptr;
    // The value 1 is only a non-null token and points to nothing; monitorRect merely tests it for
    // null.
    return reinterpret_cast<MonitorHandle>(uintptr_t(1)); // one monitor: the screen
}

bool monitorRect(MonitorHandle monitor, Rect& out) {
    if (!state().settings.monitorService || monitor == nullptr) return false;
    out = Rect{0, 0, screenWidth(), screenHeight()};
    return true;
}

bool taskbarRect(Rect& out) {
    if (!state().settings.hasTaskbar) return false;
    out = state().settings.taskbar;
    return true;
}

// --- controls ----------------------------------------------------------------------------

std::vector<ControlInfo> dialogControls(WindowHandle dialog) {
    const WindowRecord* w = find(dialog);
    return w != nullptr ? w->controls : std::vector<ControlInfo>();
}

int controlText(WindowHandle dialog, int id, char16_t* buffer, int capacity) {
    WindowRecord* w = find(dialog);
    const Control* c = w != nullptr ? findControl(*w, id) : nullptr;
    if (c == nullptr || buffer == nullptr || capacity < 1) return 0;
    // One place is kept for the terminator: with capacity 5, "Cancel" is copied as "Canc" and 4 is
    // answered. An empty text also answers 0, but unlike the failures above it writes the
    // terminator.
    const int n = int(std::min<std::size_t>(c->text.size(), std::size_t(capacity - 1)));
    std::copy(c->text.begin(), c->text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// Sends no notification, so the dialog's procedure does not learn of the change from here.
bool setControlText(WindowHandle dialog, int id, const std::u16string& text) {
    WindowRecord* w = find(dialog);
    Control* c = w != nullptr ? findControl(*w, id) : nullptr;
    if (c == nullptr) return false;
    c->text = text;
    return true;
}

int focusedControl(WindowHandle dialog) {
    const WindowRecord* w = find(dialog);
    if (w == nullptr || w->focus < 0) return 0;
    return w->controls[std::size_t(w->focus)].id;
}

// --- cursors of windows ------------------------------------------------------------------

bool setWindowCursor(WindowHandle window, CursorHandle cursor) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    w->cursor = cursor;
    return true;
}

CursorHandle windowCursor(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr ? w->cursor : nullptr;
}

// --- stand-in settings -------------------------------------------------------------------

void resetWindowSystem() {
    // Silent: the procedures of left-over windows may belong to objects that are gone.
    State& s = state();
    // Lets the display drop its side of each window while the handles are still listed.
    for (const auto& entry : s.windows) displayBackend().windowDestroyed(entry.first);
    // The input source is installed from outside, so it is carried across the reset. Everything
    // else in State returns to its defaults, including the screen size, the taskbar and the
    // failure switches.
    InputSource* input = s.input;
    s = State();
    s.input = input;
    displayBackend().captureChanged();
    resetCursors();
}

// At least one pixel each way. Existing windows are neither moved nor centred again.
void setScreenSize(int width, int height) {
    state().settings.screenWidth = std::max(width, 1);
    state().settings.screenHeight = std::max(height, 1);
}

void setTaskbar(const Rect* rect) {
    Settings& settings = state().settings;
    settings.hasTaskbar = rect != nullptr;
    settings.taskbar = rect != nullptr ? *rect : Rect{};
}

void setMonitorServiceAvailable(bool available) {
    state().settings.monitorService = available;
}

void setDialogCreationFails(bool fails) {
    state().settings.creationFails = fails;
}

Surface composeScreen() {
    State& s = state();
    Surface screen(s.settings.screenWidth, s.settings.screenHeight, makePixel(58, 64, 72));
    if (s.settings.hasTaskbar) screen.fillRect(s.settings.taskbar, makePixel(24, 26, 30));
    // Drawn from the bottom up, so higher windows cover lower ones, and any window covers the
    // taskbar. Surfaces are copied as they stand; pending updates are not painted first.
    for (auto it = s.zOrder.rbegin(); it != s.zOrder.rend(); ++it) {
        const WindowRecord* w = find(*it);
        if (w != nullptr && w->visible) screen.copyFrom(w->surface, w->rect.left, w->rect.top);
    }
    return screen;
}

} // namespace platform
