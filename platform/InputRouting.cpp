// Input routing: pointer input to the capture owner or the topmost window under the pointer,
// keys to the active window (Enter, Escape and Tab doing a dialog's work), the pointer and the
// capture, and the input that scripts inject.
#include "platform/Window.h"

#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/WindowState.h"

#include <utility>

namespace platform {

namespace detail {

namespace {

void routePointer(const InputEvent& in) {
    State& s = state();
    // A capture left on a window that is gone is ignored here, and the window under the pointer
    // gets the input instead.
    const WindowHandle captured = isWindow(s.capture) ? s.capture : nullptr;
    const WindowHandle target = captured != nullptr ? captured : windowAt(in.at);
    // Kept up to date during a capture and over disabled windows too, so it must come before the
    // return below.
    if (in.kind == InputEvent::Kind::move) s.underPointer = windowAt(in.at);
    WindowRecord* w = find(target);
    // Input for a disabled window is dropped, not handed to another one, even when that window
    // holds the capture.
    if (w == nullptr || !w->enabled) return;
    // Relative to the window's corner: a pointer at (130, 70) over a window at (100, 50) gives
    // (30, 20). During a capture the offsets can be negative or lie beyond the window.
    const intptr_t at = packPoint(in.at.x - w->rect.left, in.at.y - w->rect.top);
    const bool left = in.button == MouseButton::left;
    switch (in.kind) {
    case InputEvent::Kind::move:
        // The window is asked first, and a nonzero answer keeps its own choice of cursor. During a
        // capture the cursor stays as it is.
        if (captured == nullptr &&
            send(target, Message::setCursor, reinterpret_cast<uintptr_t>(target), 0) == 0) {
            // The handler may have destroyed the window, so the record is looked up again instead
            // of using w.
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

// Without an enabled active window everything is dropped silently, even typing or a click that
// names an unknown control; the throws below need a live target.
void routeKeyboard(const InputEvent& in) {
    State& s = state();
    const WindowHandle target = s.active;
    WindowRecord* w = find(target);
    if (w == nullptr || !w->enabled) return;
    switch (in.kind) {
    case InputEvent::Kind::key:
        if (in.code == key::enter) {
            // Sent whether or not the window has such a button; its handler decides what the
            // command means.
            send(target, Message::command, makeCommand(commandOk, notifyClicked), 0);
        } else if (in.code == key::escape) {
            send(target, Message::command, makeCommand(commandCancel, notifyClicked), 0);
        } else if (in.code == key::tab) {
            // A nonzero answer means the window dealt with the step itself; only on 0 is the focus
            // moved here.
            if (send(target, Message::nextControl, 0, 0) == 0)
                if (WindowRecord* still = find(target)) {
                    const int before = still->focus;
                    moveControlFocus(*still);
                    // The focus is drawn with the controls: both the one that lost it and the
                    // one that took it look different now.
                    if (still->focus != before) invalidate(target, nullptr);
                }
        } else {
            send(target, Message::keyDown, uintptr_t(in.code), 0);
        }
        break;
    case InputEvent::Kind::typing: {
        Control* c = findControl(*w, in.code);
        if (c == nullptr || c->classAtom != classEdit)
            throw WindowSystemError("typing into control " + std::to_string(in.code) +
                                    ", which the active window does not have");
        // Clearing sends no notification of its own, so replacing with an empty text changes the
        // control unannounced.
        if (in.replace) c->text.clear();
        // One notification follows each UTF-16 unit, as with real typing: "12" replacing "7" is
        // heard as "1", then as "12".
        for (char16_t ch : in.text) {
            // Each notification can close the window or change its controls, so both are found
            // afresh for every unit, and the rest of the text is dropped once either is gone.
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

} // namespace

// Only queues the event; routing happens when dispatchInput is given it.
void injectInput(InputEvent in) {
    Queued q;
    q.isInput = true;
    q.input = std::move(in);
    state().queue.push_back(std::move(q));
}

// Shares the queue with the other injected input, so the call takes its place behind what was
// injected earlier.
void injectCall(std::function<void()> call) {
    InputEvent in{InputEvent::Kind::call};
    in.call = std::move(call);
    injectInput(std::move(in));
}

void dispatchInput(const InputEvent& in) {
    switch (in.kind) {
    case InputEvent::Kind::call:
        in.call();
        break;
    case InputEvent::Kind::move:
    case InputEvent::Kind::down:
    case InputEvent::Kind::up:
    case InputEvent::Kind::doubleClick:
        routePointer(in);
        break;
    // Keys, typing and control clicks go by the active window, not by a position.
    default:
        routeKeyboard(in);
        break;
    }
}

} // namespace detail

using namespace detail;

// Digits and letters are their own character codes, and keypad digits are shifted onto '0' to '9':
// numpad0 + 7 gives '7'. 0 means the key has no character.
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

// --- pointer and capture -----------------------------------------------------------------

Point pointerPosition() {
    return state().pointer;
}

WindowHandle setCapture(WindowHandle window) {
    State& s = state();
    const WindowHandle previous = s.capture;
    // An unknown window leaves the capture as it was, though the current owner is still returned.
    if (find(window) != nullptr) {
        s.capture = window;
        // Told after the state has changed, so that the backend can already read the new owner.
        displayBackend().captureChanged();
    }
    return previous;
}

bool releaseCapture() {
    state().capture = nullptr;
    displayBackend().captureChanged();
    return true;
}

WindowHandle captureOwner() {
    return state().capture;
}

// --- input -------------------------------------------------------------------------------

InputSource* setInputSource(InputSource* source) {
    // Hands back the source it replaces, so a caller can restore it later.
    return std::exchange(state().input, source);
}

void injectMove(Point screen) {
    // The position changes at once while the event waits in the queue, so a button injected right
    // after a move to (40, 30) is stamped with (40, 30).
    state().pointer = screen;
    InputEvent in{InputEvent::Kind::move};
    in.at = screen;
    injectInput(std::move(in));
}

void injectButton(MouseButton button, bool down) {
    InputEvent in{down ? InputEvent::Kind::down : InputEvent::Kind::up};
    in.button = button;
    // Fixed now, so moves injected later do not shift the press.
    in.at = state().pointer;
    injectInput(std::move(in));
}

void injectDoubleClick(MouseButton button) {
    // Stands for the double click alone; no press or release is queued with it.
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
    // The control is looked up in the window active at dispatch, so a wrong id throws there and
    // not here.
    in.code = controlId;
    in.text = text;
    in.replace = replace;
    injectInput(std::move(in));
}

void injectControlClick(int controlId) {
    // Needs no pointer position: it becomes the control's command directly, without press, release
    // or capture.
    InputEvent in{InputEvent::Kind::controlClick};
    in.code = controlId;
    injectInput(std::move(in));
}

} // namespace platform
