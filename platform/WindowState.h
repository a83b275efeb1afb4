// The window system's shared state, seen by its three parts: the window tree (Window.cpp), the
// message queue with its modal loops (MessageQueue.cpp) and input routing (InputRouting.cpp).
// Nothing outside platform/ includes this header.
#pragma once

#include "platform/Cursor.h"
#include "platform/Region.h"
#include "platform/Surface.h"
#include "platform/Window.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace detail {

// A loop that dispatches this many messages without taking any input never settles.
constexpr std::size_t maxDispatchesWithoutInput = 200000;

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
    enum class Kind { move, down, up, doubleClick, key, typing, controlClick, call };
    explicit InputEvent(Kind k = Kind::move) : kind(k) {}

    Kind kind;
    MouseButton button = MouseButton::left;
    Point at;
    int code = 0;
    std::u16string text;
    bool replace = false;
    std::function<void()> call; // Kind::call: runs when its turn comes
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

State& state();
// Null for no window.
WindowRecord* find(WindowHandle h);
Control* findControl(WindowRecord& w, int id);
Rect clientRect(const WindowRecord& w);

// Window tree: a window made from template bytes (not yet sent anything); null on failure
// with the last-error text set.
WindowHandle createFromTemplate(const void* templ, std::size_t size, WindowHandle owner,
                                WindowProc proc);
// After windows appear, move or go, the window under a still pointer may change: the new one
// hears of it through a move.
void checkWindowUnderPointer();
void moveControlFocus(WindowRecord& w);

// Message queue: sends paint and validates what the window left.
void sendPaint(WindowHandle h);
// Drops every queued message and timer of the window.
void forgetQueued(WindowHandle window);

// Input routing.
void injectInput(InputEvent in);
// Queues a step that runs in its turn among the other input (a display's work on a dialog's
// controls keeps its place among the keys and clicks around it).
void injectCall(std::function<void()> call);
void dispatchInput(const InputEvent& in);

} // namespace detail
} // namespace platform
