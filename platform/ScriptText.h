// The dialog script as text: one step a line, coordinates in pixels from the top-left corner of
// the active window; '#' starts a comment, blank lines are skipped.
//
//   move X Y | press [left|right] | release [left|right] | click X Y [left|right]
//   drag X1 Y1 X2 Y2 [left|right] | doubleclick X Y
//   key NAME        Enter Escape Tab Backspace Left Right Up Down, a digit, a letter
//   type TEXT | wait MS
//   answer-file PATH | answer-file-cancel | answer-text TEXT | answer-text-cancel
//   answer-color R G B | answer-color-cancel
//   screenshot NAME | screenshot-screen NAME
//
// TEXT and PATH are the rest of the line without the blanks around it ('#' included); elsewhere
// a '#' at the start of a word begins a comment.
#pragma once

#include "platform/Window.h"

#include <string>
#include <vector>

namespace platform {

class Script;

enum class ScriptVerb {
    move,
    press,
    release,
    click,
    drag,
    doubleClick,
    key,
    type,
    wait,
    answerFile,
    answerFileCancel,
    answerText,
    answerTextCancel,
    answerColor,
    answerColorCancel,
    screenshot,
    screenshotScreen,
};

struct ScriptLine {
    int line = 0; // counted from 1
    ScriptVerb verb = ScriptVerb::move;
    int values[4] = {}; // coordinates, the key code, milliseconds or R G B
    MouseButton button = MouseButton::left;
    std::string text; // the typed text, the answer, the path or the screenshot's name
};

// Reads a whole script; false with "line N: why" in `error` at the first line it cannot read.
bool parseScriptText(const std::string& text, std::vector<ScriptLine>& lines, std::string& error);

bool takesScreenshots(const std::vector<ScriptLine>& lines);

// The file a screenshot of that name is written to: folder/NAME.png.
std::string screenshotPath(const std::string& folder, const std::string& name);

// Adds the lines to the script as its steps, each labelled with its line; an answer line is a
// step too, whose answer serves the next dialog of its kind after it. Screenshots are written as
// screenshotPath gives.
void addScriptLines(Script& script, const std::vector<ScriptLine>& lines,
                    const std::string& screenshotFolder);

} // namespace platform
