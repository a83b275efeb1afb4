#include "platform/Window.h"

#include "platform/Cursor.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Surface.h"
#include "platform/WindowSetup.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace platform {

namespace {

// A loop that dispatches this many messages without taking any input never settles.
constexpr std::size_t maxDispatchesWithoutInput = 200000;
const Pixel freshSurface = makePixel(255, 255, 255);

using Control = ControlInfo;

struct WindowRecord {
    WindowProc proc = nullptr;
    WindowHandle owner = nullptr;
    Rect rect;
    uint32_t style = 0;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    std::u16string title;
    std::vector<Control> controls;
    int focus = -1; // index into controls
    Region update;
    Surface surface;
    CursorHandle cursor = arrowCursor();
};

struct InputEvent {
    enum class Kind { move, down, up, doubleClick, key, typing, controlClick };
    explicit InputEvent(Kind k = Kind::move) : kind(k) {}

    Kind kind;
    MouseButton button = MouseButton::left;
    Point at;
    int code = 0;
    std::u16string text;
    bool replace = false;
};

struct Queued {
    bool isInput = false;
    WindowHandle target = nullptr;
    Message message = Message::init;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    InputEvent input;
};

struct Timer {
    WindowHandle window;
    uintptr_t id;
    unsigned period;
    uint64_t due;
    uint64_t order;
};

struct ModalFrame {
    WindowHandle window;
    bool ended = false;
    intptr_t result = 0;
};

struct Settings {
    int screenWidth = 1024;
    int screenHeight = 768;
    bool hasTaskbar = false;
    Rect taskbar;
    bool monitorService = true;
    bool creationFails = false;
};

struct State {
    std::map<WindowHandle, WindowRecord> windows;
    uintptr_t nextId = 1;
    std::vector<WindowHandle> zOrder; // topmost first
    std::deque<Queued> queue;
    std::deque<Queued> timerQueue;
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    uint64_t clock = 0;
    WindowHandle capture = nullptr;
    WindowHandle active = nullptr;
    WindowHandle underPointer = nullptr;
    Point pointer;
    std::vector<ModalFrame*> frames;
    InputSource* input = nullptr;
    Settings settings;
};

State& state() {
    static State s;
    return s;
}

WindowRecord* find(WindowHandle h) {
    auto& windows = state().windows;
    const auto found = windows.find(h);
    return found == windows.end() ? nullptr : &found->second;
}

bool pointIn(const Rect& r, Point p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

Rect clientRect(const WindowRecord& w) {
    return Rect{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

void raise(WindowHandle h) {
    auto& z = state().zOrder;
    z.erase(std::remove(z.begin(), z.end(), h), z.end());
    z.insert(z.begin(), h);
}

// After windows appear, move or go, the window under a still pointer may change: the new one
// hears of it through a move.
void checkWindowUnderPointer() {
    State& s = state();
    const WindowHandle under = windowAt(s.pointer);
    if (under == s.underPointer) return;
    s.underPointer = under;
    Queued q;
    q.isInput = true;
    q.input.kind = InputEvent::Kind::move;
    q.input.at = s.pointer;
    s.queue.push_back(std::move(q));
}

void sendPaint(WindowHandle h) {
    send(h, Message::paint, 0, 0);
    // A window that does not paint is validated, or it would be asked for ever.
    if (WindowRecord* w = find(h)) w->update.clear();
}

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
        const int x = dialogUnitsToPixelsX(item.x), y = dialogUnitsToPixelsY(item.y);
        c.rect = Rect{x, y, x + dialogUnitsToPixelsX(item.cx), y + dialogUnitsToPixelsY(item.cy)};
        c.text = item.text;
        w.controls.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < w.controls.size(); ++i)
        if (w.controls[i].style & styleTabStop) {
            w.focus = int(i);
            break;
        }
    s.zOrder.insert(s.zOrder.begin(), h);
    return h;
}

Control* findControl(WindowRecord& w, int id) {
    for (Control& c : w.controls)
        if (c.id == id) return &c;
    return nullptr;
}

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

void routePointer(const InputEvent& in) {
    State& s = state();
    const WindowHandle captured = isWindow(s.capture) ? s.capture : nullptr;
    const WindowHandle target = captured != nullptr ? captured : windowAt(in.at);
    if (in.kind == InputEvent::Kind::move) s.underPointer = windowAt(in.at);
    WindowRecord* w = find(target);
    if (w == nullptr || !w->enabled) return;
    const intptr_t at = packPoint(in.at.x - w->rect.left, in.at.y - w->rect.top);
    const bool left = in.button == MouseButton::left;
    switch (in.kind) {
    case InputEvent::Kind::move:
        if (captured == nullptr &&
            send(target, Message::setCursor, reinterpret_cast<uintptr_t>(target), 0) == 0) {
            if (WindowRecord* still = find(target)) setCursor(still->cursor);
        }
        send(target, Message::mouseMove, 0, at);
        break;
    case InputEvent::Kind::down:
        send(target, left ? Message::leftDown : Message::rightDown, 0, at);
        break;
    case InputEvent::Kind::up:
        send(target, left ? Message::leftUp : Message::rightUp, 0, at);
        break;
    case InputEvent::Kind::doubleClick:
        // Only the left button has a double-click message; the right one presses again.
        send(target, left ? Message::leftDouble : Message::rightDown, 0, at);
        break;
    default:
        break;
    }
}

void routeKeyboard(const InputEvent& in) {
    State& s = state();
    const WindowHandle target = s.active;
    WindowRecord* w = find(target);
    if (w == nullptr || !w->enabled) return;
    switch (in.kind) {
    case InputEvent::Kind::key:
        if (in.code == key::enter) {
            send(target, Message::command, makeCommand(commandOk, notifyClicked), 0);
        } else if (in.code == key::escape) {
            send(target, Message::command, makeCommand(commandCancel, notifyClicked), 0);
        } else if (in.code == key::tab) {
            if (send(target, Message::nextControl, 0, 0) == 0)
                if (WindowRecord* still = find(target)) moveControlFocus(*still);
        } else {
            send(target, Message::keyDown, uintptr_t(in.code), 0);
        }
        break;
    case InputEvent::Kind::typing: {
        Control* c = findControl(*w, in.code);
        if (c == nullptr || c->classAtom != classEdit)
            throw WindowSystemError("typing into control " + std::to_string(in.code) +
                                    ", which the active window does not have");
        if (in.replace) c->text.clear();
        for (char16_t ch : in.text) {
            WindowRecord* still = find(target);
            Control* edit = still != nullptr ? findControl(*still, in.code) : nullptr;
            if (edit == nullptr) return;
            edit->text.push_back(ch);
            send(target, Message::command, makeCommand(in.code, notifyTextChanged), 0);
        }
        break;
    }
    case InputEvent::Kind::controlClick:
        if (findControl(*w, in.code) == nullptr)
            throw WindowSystemError("clicking control " + std::to_string(in.code) +
                                    ", which the active window does not have");
        send(target, Message::command, makeCommand(in.code, notifyClicked), 0);
        break;
    default:
        break;
    }
}

void dispatch(const Queued& q) {
    if (!q.isInput) {
        if (isWindow(q.target)) send(q.target, q.message, q.wParam, q.lParam);
        return;
    }
    switch (q.input.kind) {
    case InputEvent::Kind::move:
    case InputEvent::Kind::down:
    case InputEvent::Kind::up:
    case InputEvent::Kind::doubleClick:
        routePointer(q.input);
        break;
    default:
        routeKeyboard(q.input);
        break;
    }
}

// Dispatches one thing: queued messages and input first, then a paint, then a timer message.
bool dispatchOne() {
    State& s = state();
    if (!s.queue.empty()) {
        Queued q = std::move(s.queue.front());
        s.queue.pop_front();
        dispatch(q);
        return true;
    }
    for (WindowHandle h : s.zOrder) {
        const WindowRecord* w = find(h);
        if (w != nullptr && w->visible && !w->update.isEmpty()) {
            sendPaint(h);
            return true;
        }
    }
    if (!s.timerQueue.empty()) {
        Queued q = std::move(s.timerQueue.front());
        s.timerQueue.pop_front();
        dispatch(q);
        return true;
    }
    return false;
}

void runLoop(ModalFrame& frame) {
    State& s = state();
    std::size_t dispatched = 0;
    while (!frame.ended && isWindow(frame.window)) {
        if (dispatchOne()) {
            if (++dispatched > maxDispatchesWithoutInput)
                throw WindowSystemError("the message loop does not settle");
            continue;
        }
        dispatched = 0;
        if (s.input != nullptr && s.input->nextInput()) continue;
        throw WindowSystemError("the input script ran out while a modal loop waits");
    }
}

void injectInput(InputEvent in) {
    Queued q;
    q.isInput = true;
    q.input = std::move(in);
    state().queue.push_back(std::move(q));
}

} // namespace

int keyToChar(int code) {
    if ((code >= key::digit0 && code <= key::digit0 + 9) ||
        (code >= key::letterA && code <= key::letterA + 25))
        return code;
    if (code >= key::numpad0 && code <= key::numpad0 + 9) return '0' + code - key::numpad0;
    switch (code) {
    case key::space:
        return ' ';
    case key::period:
        return '.';
    case key::comma:
        return ',';
    case key::minus:
        return '-';
    case key::multiply:
        return '*';
    case key::add:
        return '+';
    case key::separator:
        return ',';
    case key::subtract:
        return '-';
    case key::decimal:
        return '.';
    case key::divide:
        return '/';
    case key::backspace:
        return 8;
    case key::enter:
        return 13;
    case key::escape:
        return 27;
    default:
        return 0;
    }
}

// --- windows -----------------------------------------------------------------------------

WindowHandle createDialog(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                          intptr_t param) {
    const WindowHandle h = createFromTemplate(templ, size, owner, proc);
    if (h == nullptr) return nullptr;
    send(h, Message::init, 0, param);
    const WindowRecord* w = find(h);
    if (w != nullptr && (w->style & styleVisible)) showWindow(h, true);
    return isWindow(h) ? h : nullptr;
}

intptr_t runModal(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                  intptr_t param) {
    State& s = state();
    const WindowHandle h = createFromTemplate(templ, size, owner, proc);
    if (h == nullptr) return 0;
    ModalFrame frame{h};
    s.frames.push_back(&frame);
    const bool disabledOwner = owner != nullptr && isEnabled(owner);
    if (disabledOwner) enableWindow(owner, false);
    const auto finish = [&] {
        auto& frames = state().frames;
        frames.erase(std::remove(frames.begin(), frames.end(), &frame), frames.end());
        destroyWindow(h);
        if (disabledOwner) enableWindow(owner, true);
        if (isWindow(owner)) activateWindow(owner);
    };
    try {
        send(h, Message::init, 0, param);
        if (!frame.ended && isWindow(h)) {
            showWindow(h, true);
            activateWindow(h);
            runLoop(frame);
        }
    } catch (...) {
        try {
            finish();
        } catch (...) {
            // The first exception is the one worth reporting.
        }
        throw;
    }
    finish();
    return frame.result;
}

bool endModal(WindowHandle window, intptr_t result) {
    for (ModalFrame* frame : state().frames)
        if (frame->window == window) {
            frame->ended = true;
            frame->result = result;
            return true;
        }
    return false;
}

bool destroyWindow(WindowHandle window) {
    State& s = state();
    WindowRecord* w = find(window);
    if (w == nullptr || w->destroying) return false;
    w->destroying = true;
    std::vector<WindowHandle> owned;
    for (const auto& [h, other] : s.windows)
        if (other.owner == window) owned.push_back(h);
    for (WindowHandle h : owned) destroyWindow(h);
    send(window, Message::destroy, 0, 0);

    s.windows.erase(window);
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), window), s.zOrder.end());
    const auto forWindow = [window](const Queued& q) { return q.target == window; };
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), forWindow), s.queue.end());
    s.timerQueue.erase(std::remove_if(s.timerQueue.begin(), s.timerQueue.end(), forWindow),
                       s.timerQueue.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [window](const Timer& t) { return t.window == window; }),
                   s.timers.end());
    if (s.capture == window) s.capture = nullptr;
    if (s.active == window) s.active = nullptr;
    checkWindowUnderPointer();
    return true;
}

bool isWindow(WindowHandle window) {
    return window != nullptr && find(window) != nullptr;
}

bool showWindow(WindowHandle window, bool show) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
    if (w->visible != show) {
        w->visible = show;
        if (show) w->update = Region(clientRect(*w));
    }
    if (show && w->enabled) activateWindow(window);
    if (!show && state().active == window) state().active = nullptr;
    checkWindowUnderPointer();
    return true;
}

bool isVisible(WindowHandle window) {
    const WindowRecord* w = find(window);
    return w != nullptr && w->visible;
}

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
    raise(window);
    if (s.active == window) return true;
    const WindowHandle previous = s.active;
    s.active = window;
    if (isWindow(previous)) send(previous, Message::activate, 0, 0);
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
    width = std::clamp(width, 0, Surface::maxSide);
    height = std::clamp(height, 0, Surface::maxSide);
    w->rect = Rect{x, y, x + width, y + height};
    w->surface.resize(width, height, freshSurface);
    w->update.intersect(clientRect(*w));
    if (repaint) w->update.unite(clientRect(*w));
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

WindowHandle windowAt(Point screen) {
    for (WindowHandle h : state().zOrder) {
        const WindowRecord* w = find(h);
        if (w != nullptr && w->visible && pointIn(w->rect, screen)) return h;
    }
    return nullptr;
}

std::vector<WindowHandle> windowsTopFirst() {
    return state().zOrder;
}

Surface* windowSurface(WindowHandle window) {
    WindowRecord* w = find(window);
    return w != nullptr ? &w->surface : nullptr;
}

// --- messages ----------------------------------------------------------------------------

intptr_t send(WindowHandle window, Message message, uintptr_t wParam, intptr_t lParam) {
    const WindowRecord* w = find(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(window, message, wParam, lParam);
}

bool post(WindowHandle window, Message message, uintptr_t wParam, intptr_t lParam) {
    if (find(window) == nullptr) return false;
    Queued q;
    q.target = window;
    q.message = message;
    q.wParam = wParam;
    q.lParam = lParam;
    state().queue.push_back(std::move(q));
    return true;
}

void pumpMessages() {
    std::size_t dispatched = 0;
    while (dispatchOne())
        if (++dispatched > maxDispatchesWithoutInput)
            throw WindowSystemError("the message loop does not settle");
}

// --- painting ----------------------------------------------------------------------------

bool invalidate(WindowHandle window, const Rect* rect) {
    WindowRecord* w = find(window);
    if (w == nullptr) return false;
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
    w->update.clear();
    return r;
}

void endPaint(WindowHandle) {}

// --- pointer, capture, timers ------------------------------------------------------------

Point pointerPosition() {
    return state().pointer;
}

WindowHandle setCapture(WindowHandle window) {
    State& s = state();
    const WindowHandle previous = s.capture;
    if (find(window) != nullptr) s.capture = window;
    return previous;
}

bool releaseCapture() {
    state().capture = nullptr;
    return true;
}

WindowHandle captureOwner() {
    return state().capture;
}

bool setTimer(WindowHandle window, uintptr_t id, unsigned periodMs) {
    State& s = state();
    if (find(window) == nullptr) return false;
    killTimer(window, id);
    const unsigned period = std::max(periodMs, 1u);
    s.timers.push_back(Timer{window, id, period, s.clock + period, s.timerOrder++});
    return true;
}

bool killTimer(WindowHandle window, uintptr_t id) {
    State& s = state();
    const auto same = [&](const Timer& t) { return t.window == window && t.id == id; };
    const auto before = s.timers.size();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), same), s.timers.end());
    s.timerQueue.erase(
        std::remove_if(s.timerQueue.begin(), s.timerQueue.end(),
                       [&](const Queued& q) { return q.target == window && q.wParam == id; }),
        s.timerQueue.end());
    return s.timers.size() != before;
}

uint64_t clockMs() {
    return state().clock;
}

void advanceClock(unsigned ms) {
    State& s = state();
    s.clock += ms;
    std::vector<Timer*> due;
    for (Timer& t : s.timers)
        if (t.due <= s.clock) due.push_back(&t);
    std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    for (Timer* t : due) {
        // A timer that fell behind fires once, then keeps its rhythm.
        t->due += (s.clock - t->due) / t->period * t->period + t->period;
        const bool pending =
            std::any_of(s.timerQueue.begin(), s.timerQueue.end(), [&](const Queued& q) {
                return q.target == t->window && q.wParam == t->id;
            });
        if (pending) continue;
        Queued q;
        q.target = t->window;
        q.message = Message::timer;
        q.wParam = t->id;
        s.timerQueue.push_back(std::move(q));
    }
}

// --- screen ------------------------------------------------------------------------------

int screenWidth() {
    return state().settings.screenWidth;
}
int screenHeight() {
    return state().settings.screenHeight;
}

MonitorHandle monitorFromWindow(WindowHandle window) {
    if (!state().settings.monitorService || find(window) == nullptr) return nullptr;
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
    const int n = int(std::min<std::size_t>(c->text.size(), std::size_t(capacity - 1)));
    std::copy(c->text.begin(), c->text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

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

// --- input -------------------------------------------------------------------------------

InputSource* setInputSource(InputSource* source) {
    return std::exchange(state().input, source);
}

void injectMove(Point screen) {
    state().pointer = screen;
    InputEvent in{InputEvent::Kind::move};
    in.at = screen;
    injectInput(std::move(in));
}

void injectButton(MouseButton button, bool down) {
    InputEvent in{down ? InputEvent::Kind::down : InputEvent::Kind::up};
    in.button = button;
    in.at = state().pointer;
    injectInput(std::move(in));
}

void injectDoubleClick(MouseButton button) {
    InputEvent in{InputEvent::Kind::doubleClick};
    in.button = button;
    in.at = state().pointer;
    injectInput(std::move(in));
}

void injectKey(int keyCode) {
    InputEvent in{InputEvent::Kind::key};
    in.code = keyCode;
    injectInput(std::move(in));
}

void injectTyping(int controlId, const std::u16string& text, bool replace) {
    InputEvent in{InputEvent::Kind::typing};
    in.code = controlId;
    in.text = text;
    in.replace = replace;
    injectInput(std::move(in));
}

void injectControlClick(int controlId) {
    InputEvent in{InputEvent::Kind::controlClick};
    in.code = controlId;
    injectInput(std::move(in));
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
    InputSource* input = s.input;
    s = State();
    s.input = input;
    resetCursors();
}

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
    for (auto it = s.zOrder.rbegin(); it != s.zOrder.rend(); ++it) {
        const WindowRecord* w = find(*it);
        if (w != nullptr && w->visible) screen.copyFrom(w->surface, w->rect.left, w->rect.top);
    }
    return screen;
}

} // namespace platform
