#include "platform/Script.h"

#include "platform/MessageBox.h"
#include "platform/Utf.h"

namespace platform {

namespace {
Point inActiveWindow(int x, int y) {
    Rect r;
    if (!windowRect(activeWindow(), r))
        throw WindowSystemError("a script step needs an active window");
    return Point{r.left + x, r.top + y};
}
} // namespace

Script::Script() {
    previousSource_ = setInputSource(this);
    previousHandler_ = setMessageBoxHandler(
        [this](const void*, const std::string& text, const std::string& title, unsigned flags) {
            boxes_.push_back(BoxRecord{text, title, flags});
            if (answers_.empty()) return int(answerOk);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    previousFileHandler_ = setFileDialogHandler([this](const FileDialogRequest& request) {
        fileDialogs_.push_back(request);
        if (fileAnswers_.empty()) return std::optional<std::string>();
        std::optional<std::string> answer = fileAnswers_.front();
        fileAnswers_.pop_front();
        return answer;
    });
    previousColorHandler_ = setColorPickerHandler([this](const Rgb& initial) {
        colorPicks_.push_back(initial);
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

Script& Script::key(int keyCode) {
    return then([keyCode] { injectKey(keyCode); });
}

Script& Script::type(int controlId, const std::string& utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    return then([controlId, text] { injectTyping(controlId, text, true); });
}

Script& Script::clickControl(int controlId) {
    return then([controlId] { injectControlClick(controlId); });
}

Script& Script::advance(unsigned ms) {
    return then([ms] { advanceClock(ms); });
}

Script& Script::then(std::function<void()> hook) {
    steps_.push_back(std::move(hook));
    return *this;
}

Script& Script::answerBox(int answer) {
    answers_.push_back(answer);
    return *this;
}

Script& Script::answerFileDialog(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
    return *this;
}

Script& Script::answerColor(int red, int green, int blue) {
    colorAnswers_.push_back(Rgb{red, green, blue});
    return *this;
}

Script& Script::answerColorCancel() {
    colorAnswers_.push_back(std::nullopt);
    return *this;
}

bool Script::nextInput() {
    if (steps_.empty()) return false;
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
}

void Script::runToEnd() {
    pumpMessages();
    while (nextInput()) pumpMessages();
}

} // namespace platform
