/*
 * Queues input as closures and plays them back one at a time, when the window system calls
 * nextInput or when runToEnd drives them itself. Builder methods append steps through `then`,
 * which tags each with the current line. Handlers installed by the constructor answer message
 * boxes, file dialogs and colour pickers from their own queues; a waiting text dialog is served
 * inside nextInput, ahead of the steps. The active window is looked up when a step runs, not when
 * it is queued, so a step can refer to a window that an earlier one opens.
 */
#include "platform/Script.h"

#include "platform/MessageBox.h"
#include "platform/Screenshot.h"
#include "platform/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

Point inActiveWindow(int x, int y) {
    Rect r;
    if (!windowRect(activeWindow(), r))
        throw WindowSystemError("a script step needs an active window");
    return Point{r.left + x, r.top + y};
}

// The key that types a character: the inverse of keyToChar, preferring the main keys to the
// keypad's; 0 when no key types it.
int keyOfChar(char16_t ch) {
    // Letters are looked up by their capital: 'a' (97) becomes 65, so both cases give the same key
    // code.
    const int c = ch >= u'a' && ch <= u'z' ? ch - (u'a' - u'A') : ch;
    if (c < 32 || c > 126) return 0;
    if (keyToChar(c) == c) return c; // digits, letters and space are their own codes
    // Searching downwards returns the highest code that types the character, which is how a main
    // key wins over a keypad key with a lower code.
    for (int code = 255; code > 0; --code)
        if (keyToChar(code) == c) return code;
    return 0;
}

// The edit control that typing reaches in the window: the focused one, else the first; 0 when
// the window has none.
int editControlOf(WindowHandle window) {
    const std::vector<ControlInfo> controls = dialogControls(window);
    const int focus = focusedControl(window);
    int first = 0;
    for (const ControlInfo& c : controls) {
        if (c.classAtom != classEdit) continue;
        if (c.id == focus) return c.id;
        if (first == 0) first = c.id;
    }
    return first;
}

bool hasControl(WindowHandle window, int id) {
    const std::vector<ControlInfo> controls = dialogControls(window);
    return std::any_of(controls.begin(), controls.end(),
                       [id](const ControlInfo& c) { return c.id == id; });
}

// Presses OK or Cancel of a dialog: its button with that command id, else Enter or Escape.
void pressDialogButton(WindowHandle window, bool ok) {
    const int id = ok ? commandOk : commandCancel;
    if (hasControl(window, id))
        injectControlClick(id);
    else
        injectKey(ok ? key::enter : key::escape);
}

void saveShot(bool wholeScreen, const std::string& path) {
    std::string error;
    // Only a window shot needs an active window; the whole screen can be saved without one.
    if (!wholeScreen && !isWindow(activeWindow()))
        throw WindowSystemError("no window is active for a screenshot");
    const bool saved =
        wholeScreen ? saveScreenPng(path, error) : saveWindowPng(activeWindow(), path, error);
    if (!saved) throw WindowSystemError(error);
}

} // namespace

Script::Script() {
    // Each setter hands back what was installed before, kept so that the destructor can restore
    // it. Scripts that overlap must therefore be destroyed in reverse order of creation.
    previousSource_ = setInputSource(this);
    previousHandler_ = setMessageBoxHandler(
        [this](const void*, const std::string& text, const std::string& title, unsigned flags) {
            // Logged before an answer is looked for, so a box that falls back to OK is recorded
            // too.
            boxes_.push_back(BoxRecord{text, title, flags});
            if (answers_.empty()) return int(answerOk);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    previousFileHandler_ = setFileDialogHandler([this](const FileDialogRequest& request) {
        fileDialogs_.push_back(request);
        // The empty optional is spelled out with its type because both returns of the lambda must
        // deduce the same one.
        if (fileAnswers_.empty()) return std::optional<std::string>();
        std::optional<std::string> answer = fileAnswers_.front();
        fileAnswers_.pop_front();
        return answer;
    });
    previousColorHandler_ = setColorPickerHandler([this](const ColorPickRequest& request) {
        colorPicks_.push_back(request.initial);
        if (colorAnswers_.empty()) return std::optional<Rgb>();
        std::optional<Rgb> answer = colorAnswers_.front();
        colorAnswers_.pop_front();
        return answer;
    });
}

Script::~Script() {
    setInputSource(previousSource_);
    setMessageBoxHandler(previousHandler_);
    setFileDialogHandler(previousFileHandler_);
    setColorPickerHandler(previousColorHandler_);
}

Script& Script::move(int x, int y) {
    return then([x, y] { injectMove(Point{x, y}); });
}

Script& Script::moveInWindow(int x, int y) {
    return then([x, y] { injectMove(inActiveWindow(x, y)); });
}

Script& Script::press(MouseButton button) {
    return then([button] { injectButton(button, true); });
}

Script& Script::release(MouseButton button) {
    return then([button] { injectButton(button, false); });
}

Script& Script::click(int x, int y, MouseButton button) {
    // Three separate steps, so a modal loop can dispatch messages between the move, the press and
    // the release.
    return move(x, y).press(button).release(button);
}

Script& Script::clickInWindow(int x, int y, MouseButton button) {
    return moveInWindow(x, y).press(button).release(button);
}

Script& Script::doubleClick(MouseButton button) {
    return press(button)
        .release(button)
        .then([button] { injectDoubleClick(button); })
        .release(button);
}

Script& Script::doubleClickInWindow(int x, int y, MouseButton button) {
    return moveInWindow(x, y).doubleClick(button);
}

// A drag's path: its moves are made one step at a time, so that a long drag costs no memory.
struct Script::DragPath {
    Point origin; // of the window active at the press
    int x1 = 0, y1 = 0;
    int64_t dx = 0, dy = 0, steps = 0;
    int line = 0;
};

Script& Script::drag(int x1, int y1, int x2, int y2, MouseButton button) {
    // Shared by the press step and the move steps, because the origin is known only once the press
    // step has run.
    auto path = std::make_shared<DragPath>();
    path->x1 = x1;
    path->y1 = y1;
    path->dx = int64_t(x2) - x1;
    path->dy = int64_t(y2) - y1;
    // Rounds up, so that no move exceeds maxDragStep along either axis: from (0,0) to (10,3) the
    // longer distance is 10, and (10 + 3) / 4 gives 3 steps.
    path->steps =
        (std::max(std::llabs(path->dx), std::llabs(path->dy)) + maxDragStep - 1) / maxDragStep;
    path->line = line_;
    then([path] {
        path->origin = inActiveWindow(0, 0);
        injectMove(Point{path->origin.x + path->x1, path->origin.y + path->y1});
    });
    press(button);
    // A drag that ends where it began has zero steps and skips the moves, which would otherwise
    // divide by zero.
    if (path->steps > 0) then([this, path] { moveAlong(path, 1); });
    return release(button);
}

void Script::moveAlong(const std::shared_ptr<DragPath>& path, int64_t i) {
    const DragPath& p = *path;
    // Each point is computed from the start rather than from the previous point, so rounding does
    // not add up and the last one is exact. With a distance of (10,3) in 3 steps the offsets are
    // (3,1), (6,2) and (10,3).
    injectMove(Point{p.origin.x + int(p.x1 + p.dx * i / p.steps),
                     p.origin.y + int(p.y1 + p.dy * i / p.steps)});
    // Put at the front so that the rest of the path comes before the queued release. It carries
    // the drag's own line, as line_ may have moved on since.
    if (i < p.steps) steps_.push_front(Step{[this, path, i] { moveAlong(path, i + 1); }, p.line});
}

Script& Script::key(int keyCode) {
    return then([keyCode] { injectKey(keyCode); });
}

Script& Script::type(int controlId, const std::string& utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    return then([controlId, text] { injectTyping(controlId, text, true); });
}

Script& Script::typeText(const std::string& utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    return then([this, text, utf8] {
        const WindowHandle window = activeWindow();
        if (!isWindow(window)) throw WindowSystemError("no window is active to type into");
        if (const int edit = editControlOf(window)) {
            // Extends only when window and control are both those of the last typeText; otherwise
            // the text is replaced. Typing through `type` does not change what is remembered here.
            const bool extend = window == typedWindow_ && edit == typedControl_;
            typedWindow_ = window;
            typedControl_ = edit;
            injectTyping(edit, text, !extend);
            return;
        }
        // All characters are translated before the first key is pressed, so a text with an
        // untypable character presses none.
        std::vector<int> keys;
        for (char16_t c : text) {
            const int code = keyOfChar(c);
            if (code == 0)
                throw WindowSystemError("\"" + utf8 + "\" has a character that no key types");
            keys.push_back(code);
        }
        for (int code : keys) injectKey(code);
    });
}

Script& Script::clickControl(int controlId) {
    return then([controlId] { injectControlClick(controlId); });
}

Script& Script::advance(unsigned ms) {
    return then([ms] { advanceClock(ms); });
}

Script& Script::screenshot(const std::string& path) {
    return then([path] { saveShot(false, path); });
}

Script& Script::screenshotScreen(const std::string& path) {
    return then([path] { saveShot(true, path); });
}

Script& Script::then(std::function<void()> hook) {
    steps_.push_back(Step{std::move(hook), line_});
    return *this;
}

Script& Script::atLine(int line) {
    line_ = line;
    return *this;
}

Script& Script::answersAtTheirStep() {
    answersAtTheirStep_ = true;
    return *this;
}

Script& Script::answerBox(int answer) {
    answers_.push_back(answer);
    return *this;
}

// Runs the closure at once, or queues it as a step once answersAtTheirStep was called; answers
// given before that call are not affected.
Script& Script::give(std::function<void()> answer) {
    if (answersAtTheirStep_) return then(std::move(answer));
    answer();
    return *this;
}

Script& Script::answerFileDialog(std::optional<std::string> path) {
    return give([this, path] { fileAnswers_.push_back(path); });
}

Script& Script::answerColor(int red, int green, int blue) {
    const Rgb colour{red, green, blue};
    return give([this, colour] { colorAnswers_.push_back(colour); });
}

Script& Script::answerColorCancel() {
    return give([this] { colorAnswers_.push_back(std::nullopt); });
}

Script& Script::answerTextDialog(std::optional<std::string> text) {
    TextAnswer answer{text ? std::optional<std::u16string>(utf8ToUtf16(*text))
                           : std::optional<std::u16string>(),
                      line_,
                      {}};
    return give([this, answer]() mutable {
        // Taken when the answer is given, not when it is queued, so a deferred answer also rules
        // out windows opened by the steps before it.
        answer.before = windowsTopFirst();
        textAnswers_.push_back(std::move(answer));
    });
}

bool Script::answerTextDialogNow() {
    const WindowHandle window = activeWindow();
    const int edit = isWindow(window) ? editControlOf(window) : 0;
    // Returning false leaves the answer queued and lets nextInput go on with the steps, which may
    // be what opens the dialog.
    if (textAnswers_.empty() || edit == 0) return false;
    // A dialog that was open already when the answer was given is not the one it is for.
    const std::vector<WindowHandle>& before = textAnswers_.front().before;
    if (std::find(before.begin(), before.end(), window) != before.end()) return false;
    // Removed from the queue before any input is injected, so the same answer cannot be used
    // twice.
    const TextAnswer answer = std::move(textAnswers_.front());
    textAnswers_.pop_front();
    // What the answer sets off is that line's doing.
    lastLine_ = answer.line;
    tookInput_ = true;
    if (answer.text) injectTyping(edit, *answer.text, true);
    pressDialogButton(window, answer.text.has_value());
    return true;
}

bool Script::nextInput() {
    lastLine_ = 0;
    if (answerTextDialogNow()) return true;
    if (steps_.empty()) return false;
    // Taken off the queue before it runs, because a step may itself push to the front, as
    // moveAlong does.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    lastLine_ = step.line;
    // Set before the step runs, so that a failure in the very first step is not reported as coming
    // before it.
    tookInput_ = true;
    // A step without a line lets its exception through with its own type; one with a line has it
    // turned into a WindowSystemError naming that line.
    if (step.line == 0) {
        step.run();
        return true;
    }
    try {
        step.run();
    } catch (const std::exception& e) {
        stepFailed(e.what());
    }
    return true;
}

void Script::stepFailed(const std::string& why) {
    if (!tookInput_) throw WindowSystemError(why + ", before the script's first step");
    if (lastLine_ == 0) throw WindowSystemError(why);
    throw WindowSystemError("line " + std::to_string(lastLine_) + ": " + why);
}

void Script::runToEnd() {
    // Messages already pending are dispatched first, so the first step meets windows that are up
    // to date.
    pumpMessages();
    while (nextInput()) pumpMessages();
}

} // namespace platform
