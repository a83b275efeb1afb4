// The script driver: a list of input steps that the window system takes one at a time whenever
// a modal loop has nothing else to do. Message boxes shown meanwhile are logged and answered
// from the script, and so are file dialogs and colour pickers. A loop that still waits when the
// steps are used up raises WindowSystemError.
#pragma once

#include "platform/ColorPicker.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct BoxRecord {
    std::string text;
    std::string title;
    unsigned flags = 0;
};

class Script : public InputSource {
public:
    // Installs itself as the input source and the message-box handler until destroyed.
    Script();
    ~Script() override;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Pointer steps; coordinates on the screen, or relative to the active window's corner.
    Script& move(int x, int y);
    Script& moveInWindow(int x, int y);
    Script& press(MouseButton button = MouseButton::left);
    Script& release(MouseButton button = MouseButton::left);
    Script& click(int x, int y, MouseButton button = MouseButton::left);
    Script& clickInWindow(int x, int y, MouseButton button = MouseButton::left);
    // Down, up, double, up at the current pointer position.
    Script& doubleClick(MouseButton button = MouseButton::left);
    Script& key(int keyCode);
    // Replaces the text of an edit control of the active dialog, one character at a time.
    Script& type(int controlId, const std::string& utf8);
    Script& clickControl(int controlId);
    Script& advance(unsigned ms);
    // Runs the hook when its turn comes: assertions, screenshots, anything.
    Script& then(std::function<void()> hook);

    // Answers for the next message boxes, in order; a box without one is answered OK.
    Script& answerBox(int answer);
    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    // Answers for the next file dialogs, in order: a path, or nothing for Cancel. A dialog
    // without one is cancelled.
    Script& answerFileDialog(std::optional<std::string> path);
    const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
    // Answers for the next colour pickers, in order: a colour, or a cancel. A picker without
    // one is cancelled, so the colour it was given stays.
    Script& answerColor(int red, int green, int blue);
    Script& answerColorCancel();
    // The colour each picker was opened with.
    const std::vector<Rgb>& colorPicks() const { return colorPicks_; }

    std::size_t remaining() const { return steps_.size(); }
    // Outside modal loops: dispatches pending messages, then takes every remaining step,
    // dispatching after each.
    void runToEnd();

    bool nextInput() override;

private:
    std::deque<std::function<void()>> steps_;
    std::deque<int> answers_;
    std::vector<BoxRecord> boxes_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<std::optional<Rgb>> colorAnswers_;
    std::vector<Rgb> colorPicks_;
    InputSource* previousSource_ = nullptr;
    FileDialogHandler previousFileHandler_;
    ColorPickerHandler previousColorHandler_;
    MessageBoxHandler previousHandler_;
};

} // namespace platform
