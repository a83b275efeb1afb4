// The message queue: sending and posting, the order of dispatch (queued messages and input,
// then paints, then timers), the modal loops, and the timers on the window system's clock.
#include "platform/Window.h"

#include "platform/DisplayBackend.h"
#include "platform/MessageBox.h"
#include "platform/WindowState.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace detail {

namespace {

// A window may be destroyed between the posting of a message and its turn here, so the target is
// looked up again and a message for a window that is gone is dropped. Input takes its own path
// through dispatchInput.
void dispatch(const Queued& q) {
    if (q.isInput) {
        dispatchInput(q.input);
        return;
    }
    if (isWindow(q.target)) send(q.target, q.message, q.wParam, q.lParam);
}

// Dispatches one thing: queued messages and input first, then a paint, then a timer message.
bool dispatchOne() {
    State& s = state();
    // The entry is taken out before it is dispatched: its handler may post more or run a modal
    // loop, which calls dispatchOne again on this same queue.
    if (!s.queue.empty()) {
        Queued q = std::move(s.queue.front());
        s.queue.pop_front();
        dispatch(q);
        return true;
    }
    // One paint for each call, so that whatever the painting posts goes ahead of the next window's
    // paint. The return right after sendPaint also matters because a window procedure may change
    // zOrder, and the loop must not go on over it then.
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

// The loop dispatched maxDispatchesWithoutInput messages since it last took input: the step
// that gave that input cannot be carried out. Without an input source to record it, that is
// the loop's error.
void stepDidNotSettle() {
    State& s = state();
    const char* const why = "the message loop does not settle";
    if (s.input == nullptr) throw WindowSystemError(why);
    s.input->stepFailed(why);
    // Only the rest of the input is dropped; posted messages stay queued, and the callers go on
    // dispatching them with a fresh count.
    s.queue.erase(
        std::remove_if(s.queue.begin(), s.queue.end(), [](const Queued& q) { return q.isInput; }),
        s.queue.end());
}

// Runs until endModal marks the frame or the window is gone, both of which happen inside a handler
// that dispatchOne calls. The loop waits for input only when there is nothing left to dispatch,
// and each wait starts the count anew.
void runLoop(ModalFrame& frame) {
    std::size_t dispatched = 0;
    while (!frame.ended && isWindow(frame.window)) {
        if (dispatchOne()) {
            if (++dispatched > maxDispatchesWithoutInput) {
                stepDidNotSettle();
                dispatched = 0;
            }
            continue;
        }
        dispatched = 0;
        if (displayBackend().waitForInput()) continue;
        throw WindowSystemError("the input script ran out while a modal loop waits");
    }
}

} // namespace

void sendPaint(WindowHandle h) {
    send(h, Message::paint, 0, 0);
    // A window that does not paint is validated, or it would be asked for ever.
    if (WindowRecord* w = find(h)) {
        w->update.clear();
        displayBackend().windowPainted(h);
    }
}

// Drops messages, input, timer ticks and timers of the window together. A timer left behind would
// go on queueing ticks in advanceClock and would still count in msUntilNextTimer.
void forgetQueued(WindowHandle window) {
    State& s = state();
    const auto forWindow = [window](const Queued& q) { return q.target == window; };
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), forWindow), s.queue.end());
    s.timerQueue.erase(std::remove_if(s.timerQueue.begin(), s.timerQueue.end(), forWindow),
                       s.timerQueue.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [window](const Timer& t) { return t.window == window; }),
                   s.timers.end());
}

} // namespace detail

using namespace detail;

// --- modal runs --------------------------------------------------------------------------

intptr_t runModal(const void* templ, std::size_t size, WindowHandle owner, WindowProc proc,
                  intptr_t param) {
    State& s = state();
    if (!displayBackend().takesInput()) {
        setLastError("no display to show the dialog on");
        return 0;
    }
    const WindowHandle h = createFromTemplate(templ, size, owner, proc);
    if (h == nullptr) return 0;
    // The frame lives on this call's stack and state() holds only its address, so finish has to
    // take it out again on every way out, an exception included.
    ModalFrame frame{h};
    s.frames.push_back(&frame);
    // An owner that was disabled already, say by an outer dialog, is not enabled again at the end.
    const bool disabledOwner = owner != nullptr && isEnabled(owner);
    if (disabledOwner) enableWindow(owner, false);
    // The frame goes first, so an endModal called while the window is being destroyed finds
    // nothing to end.
    const auto finish = [&] {
        auto& frames = state().frames;
        frames.erase(std::remove(frames.begin(), frames.end(), &frame), frames.end());
        destroyWindow(h);
        if (disabledOwner) enableWindow(owner, true);
        if (isWindow(owner)) activateWindow(owner);
    };
    try {
        send(h, Message::init, 0, param);
        // The init handler may already have called endModal or destroyed the window; the dialog is
        // then never shown and the loop never entered.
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

// Only marks the frame: runLoop sees it once the current handler has returned, and until then a
// second call replaces the result. False when no modal run belongs to the window.
bool endModal(WindowHandle window, intptr_t result) {
    for (ModalFrame* frame : state().frames)
        if (frame->window == window) {
            frame->ended = true;
            frame->result = result;
            return true;
        }
    return false;
}

// --- messages ----------------------------------------------------------------------------

intptr_t send(WindowHandle window, Message message, uintptr_t wParam, intptr_t lParam) {
    // Calls the procedure directly, ahead of everything queued. The record is not touched after
    // the call, since the procedure may destroy its own window.
    const WindowRecord* w = find(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(window, message, wParam, lParam);
}

// True means queued, not handled: the window can still go away before dispatch.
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

// Takes the input that has arrived once, then dispatches until nothing is left, without waiting
// for more as runLoop does.
void pumpMessages() {
    displayBackend().takeArrivedInput();
    std::size_t dispatched = 0;
    while (dispatchOne())
        if (++dispatched > maxDispatchesWithoutInput) {
            stepDidNotSettle();
            dispatched = 0;
        }
}

// --- timers ------------------------------------------------------------------------------

bool setTimer(WindowHandle window, uintptr_t id, unsigned periodMs) {
    State& s = state();
    if (find(window) == nullptr) return false;
    // The clock is brought up to date first, so that the period counts from now. killTimer then
    // makes a repeated id replace its timer, along with any tick still queued.
    displayBackend().updateClock();
    killTimer(window, id);
    // At least 1 ms, because advanceClock divides by the period.
    const unsigned period = std::max(periodMs, 1u);
    s.timers.push_back(Timer{window, id, period, s.clock + period, s.timerOrder++});
    return true;
}

bool killTimer(WindowHandle window, uintptr_t id) {
    State& s = state();
    const auto same = [&](const Timer& t) { return t.window == window && t.id == id; };
    const auto before = s.timers.size();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), same), s.timers.end());
    // A tick already queued goes too, so the window gets none after the timer is killed. The
    // answer tells only whether a timer was there.
    s.timerQueue.erase(
        std::remove_if(s.timerQueue.begin(), s.timerQueue.end(),
                       [&](const Queued& q) { return q.target == window && q.wParam == id; }),
        s.timerQueue.end());
    return s.timers.size() != before;
}

// Answers 0 when a tick is already queued and -1 when there is no timer; an overdue timer counts
// as 0, since a negative wait would read as none.
int64_t msUntilNextTimer() {
    const State& s = state();
    if (!s.timerQueue.empty()) return 0;
    int64_t next = -1;
    for (const Timer& t : s.timers) {
        const int64_t wait = t.due > s.clock ? int64_t(t.due - s.clock) : 0;
        if (next < 0 || wait < next) next = wait;
    }
    return next;
}

uint64_t clockMs() {
    displayBackend().updateClock();
    return state().clock;
}

// Only queues ticks and calls no handler, so the pointers into s.timers stay valid throughout.
void advanceClock(unsigned ms) {
    State& s = state();
    s.clock += ms;
    std::vector<Timer*> due;
    for (Timer& t : s.timers)
        if (t.due <= s.clock) due.push_back(&t);
    // Ticks are queued in the order they fell due, and timers due at the same moment in the order
    // they were set.
    std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    // With due 100, period 50 and the clock at 230, due grows by 130 / 50 * 50 + 50 = 150 to 250,
    // the first beat after the clock.
    for (Timer* t : due) {
        // A timer that fell behind fires once, then keeps its rhythm.
        t->due += (s.clock - t->due) / t->period * t->period + t->period;
        // A timer has at most one tick in the queue, so a slow window does not pile them up; its
        // due time has moved on all the same.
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

} // namespace platform
