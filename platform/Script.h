// The script driver: a list of input steps that the window system takes one at a time whenever
// a modal loop has nothing else to do. Message boxes shown meanwhile are logged and answered
// from the script, and so are file dialogs, colour pickers and one-line text dialogs. A loop
// that still waits when the steps are used up raises WindowSystemError.
#pragma once

#include "platform/ColorPicker.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
    Script& doubleClickInWindow(int x, int y, MouseButton button = MouseButton::left);
    // Presses at the first point of the active window, moves to the second in steps of at most
    // maxDragStep pixels and releases there. The points stay relative to the window that was
    // active at the press.
    Script& drag(int x1, int y1, int x2, int y2, MouseButton button = MouseButton::left);
    Script& key(int keyCode);
    // Replaces the text of an edit control of the active dialog, one character at a time.
    Script& type(int controlId, const std::string& utf8);
    // Types into the active window: into its focused edit control (else its first one), which
    // it replaces at the first typing and extends afterwards; in a window without edit controls,
    // as the key presses of the characters (digits, letters, space, . , - + * /).
    Script& typeText(const std::string& utf8);
    Script& clickControl(int controlId);
    Script& advance(unsigned ms);
    // PNG files of the active window's surface, or of the whole screen.
    Script& screenshot(const std::string& path);
    Script& screenshotScreen(const std::string& path);
    // Runs the hook when its turn comes: assertions, screenshots, anything.
    Script& then(std::function<void()> hook);
    // Steps added from now on belong to this line of a script text: a failing one raises
    // WindowSystemError as "line N: why".
    Script& atLine(int line);

    // From here on each answer below is a step of its own: given when its turn comes among the
    // steps, it serves the next dialog of its kind after it (the answer lines of a script text).
    // Before, answers are given at once.
    Script& answersAtTheirStep();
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
    // Answers for the next one-line text dialogs (a window with an edit control) opened after the
    // answer was given, in order: when one waits, the text is typed into its edit control and OK
    // pressed; nothing presses Cancel. These come before the steps.
    Script& answerTextDialog(std::optional<std::string> text);

    std::size_t remaining() const { return steps_.size(); }
    // The line of the next step; 0 when none is left or it belongs to no line.
    int nextLine() const { return steps_.empty() ? 0 : steps_.front().line; }
    // Outside modal loops: dispatches pending messages, then takes every remaining step,
    // dispatching after each.
    void runToEnd();

    bool nextInput() override;
    // Raises the failure as the last step's: "line N: why" when that step has a line.
    void stepFailed(const std::string& why) override;

    static constexpr int maxDragStep = 4;

private:
    struct Step {
        std::function<void()> run;
        int line = 0;
    };
    struct DragPath;
    bool answerTextDialogNow();
    void moveAlong(const std::shared_ptr<DragPath>& path, int64_t i);

    std::deque<Step> steps_;
    int line_ = 0;
    int lastLine_ = 0;       // of the step taken last
    bool tookInput_ = false; // a step or an answer was taken
    bool answersAtTheirStep_ = false;
    // Gives the answer now, or as a step of its own after answersAtTheirStep.
    Script& give(std::function<void()> answer);
    struct TextAnswer {
        std::optional<std::u16string> text; // none: cancel
        int line = 0;
        std::vector<WindowHandle> before; // the windows there when it was given
    };
    std::deque<TextAnswer> textAnswers_;
    // The edit control typed into last: typing there again extends its text.
    WindowHandle typedWindow_ = nullptr;
    int typedControl_ = 0;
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
