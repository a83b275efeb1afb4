/*
 * Turns script text into ScriptLine records and later replays those records as calls on a Script.
 * One table of forms drives the parsing: the first word of a line selects a row, and the row says
 * how many integers, which button and what closing word or text may follow. Parsing is all or
 * nothing, so the caller's lines change only once the whole text has been read. The replay trusts
 * the ranges and counts that the parser has checked and merely maps each verb to a call.
 */
#include "platform/ScriptText.h"

#include "platform/Script.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <strings.h>

namespace platform {

namespace {

// What follows a step's name: a number of integers within a range, then optionally a mouse
// button, then possibly one word or the rest of the line.
struct Form {
    // Both keyName and shotName take exactly one word, while text takes the raw rest of the line,
    // '#' included. A key ends up as a code in values[0], the other two in ScriptLine::text.
    enum Rest { nothing, keyName, shotName, text };
    const char* name;
    ScriptVerb verb;
    const char* usage;
    // At most 4: readLine stores the numbers in ScriptLine::values, which has four elements,
    // without checking the index.
    int numbers;
    // Inclusive, and shared by all numbers of the step; without meaning where numbers is 0.
    int lowest, highest;
    bool button;
    Rest rest;
};

// Limits in this table need to stay within nine digits, since integerOf refuses longer words
// before the range is looked at.
constexpr int minCoordinate = -32768, maxCoordinate = 32767, maxWaitMs = 3600000;

const Form forms[] = {
    {"move", ScriptVerb::move, "move X Y", 2, minCoordinate, maxCoordinate, false, Form::nothing},
    {"press", ScriptVerb::press, "press [left|right]", 0, 0, 0, true, Form::nothing},
    {"release", ScriptVerb::release, "release [left|right]", 0, 0, 0, true, Form::nothing},
    {"click", ScriptVerb::click, "click X Y [left|right]", 2, minCoordinate, maxCoordinate, true,
     Form::nothing},
    {"drag", ScriptVerb::drag, "drag X1 Y1 X2 Y2 [left|right]", 4, minCoordinate, maxCoordinate,
     true, Form::nothing},
    {"doubleclick", ScriptVerb::doubleClick, "doubleclick X Y", 2, minCoordinate, maxCoordinate,
     false, Form::nothing},
    {"key", ScriptVerb::key, "key NAME", 0, 0, 0, false, Form::keyName},
    {"type", ScriptVerb::type, "type TEXT", 0, 0, 0, false, Form::text},
    {"wait", ScriptVerb::wait, "wait MS", 1, 0, maxWaitMs, false, Form::nothing},
    {"answer-file", ScriptVerb::answerFile, "answer-file PATH", 0, 0, 0, false, Form::text},
    {"answer-file-cancel", ScriptVerb::answerFileCancel, "answer-file-cancel", 0, 0, 0, false,
     Form::nothing},
    {"answer-text", ScriptVerb::answerText, "answer-text TEXT", 0, 0, 0, false, Form::text},
    {"answer-text-cancel", ScriptVerb::answerTextCancel, "answer-text-cancel", 0, 0, 0, false,
     Form::nothing},
    {"answer-color", ScriptVerb::answerColor, "answer-color R G B", 3, 0, 255, false,
     Form::nothing},
    {"answer-color-cancel", ScriptVerb::answerColorCancel, "answer-color-cancel", 0, 0, 0, false,
     Form::nothing},
    {"screenshot", ScriptVerb::screenshot, "screenshot NAME", 0, 0, 0, false, Form::shotName},
    {"screenshot-screen", ScriptVerb::screenshotScreen, "screenshot-screen NAME", 0, 0, 0, false,
     Form::shotName},
};

// Matched without regard to case by keyCodeOf; digits and letters need no entry because their own
// character serves as the code.
const struct {
    const char* name;
    int code;
} keyNames[] = {
    {"Enter", key::enter}, {"Escape", key::escape},
    {"Tab", key::tab},     {"Backspace", key::backspace},
    {"Left", key::left},   {"Right", key::right},
    {"Up", key::up},       {"Down", key::down},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& s) {
    // The text kept is the half-open range [from, to). With nothing but blanks, from runs up to to
    // and the result is empty.
    std::size_t from = 0, to = s.size();
    while (from < to && isBlank(s[from])) ++from;
    while (to > from && isBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

// The words up to the end of the line or a word that begins with '#'.
std::vector<std::string> wordsOf(const std::string& s) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        while (at < s.size() && isBlank(s[at])) ++at;
        // Tested only where a word starts, so "a#b" stays one word, while "5 6 #7" gives just "5"
        // and "6".
        if (at == s.size() || s[at] == '#') return words;
        const std::size_t from = at;
        while (at < s.size() && !isBlank(s[at])) ++at;
        words.push_back(s.substr(from, at - from));
    }
}

// Accepts an optional minus and one to nine digits, nothing else: "+5", "-" and "1.5" give no
// value.
std::optional<long> integerOf(const std::string& word) {
    const std::size_t digits = word[0] == '-' ? 1 : 0;
    // Nine digits at most keep the value within 32 bits, so strtol cannot overflow. Leading zeros
    // count too: "0000000005" is refused.
    if (word.size() == digits || word.size() > digits + 9) return std::nullopt;
    for (std::size_t i = digits; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return std::nullopt;
    return std::strtol(word.c_str(), nullptr, 10);
}

std::optional<int> keyCodeOf(const std::string& word) {
    for (const auto& k : keyNames)
        if (strcasecmp(word.c_str(), k.name) == 0) return k.code;
    // The casts matter because isdigit, isalpha and toupper are undefined for negative values,
    // which a plain char may hold for bytes above 0x7f.
    if (word.size() == 1 && std::isdigit(static_cast<unsigned char>(word[0]))) return word[0];
    // Letters are folded to upper case, so "a" and "A" give the same code.
    if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0])))
        return std::toupper(static_cast<unsigned char>(word[0]));
    return std::nullopt;
}

// A screenshot is written as folder/NAME.png: the name may not lead anywhere else.
bool staysInFolder(const std::string& name) {
    // Refuses ".." anywhere in the name, so "a..b" is turned down as well.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Reads one line that is not blank; false with the reason in `why`.
bool readLine(const std::string& text, ScriptLine& out, std::string& why) {
    // The loop below has no bound of its own: it stops at the first character that is not blank,
    // which is why the caller must skip blank lines.
    std::size_t at = 0;
    while (isBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string name = text.substr(at, end - at);
    const Form* form = nullptr;
    // Whole words are compared, case included, so "answer-file" never matches the line of
    // "answer-file-cancel".
    for (const Form& f : forms)
        if (name == f.name) form = &f;
    if (form == nullptr) {
        why = "unknown step \"" + name + "\"";
        return false;
    }
    out.verb = form->verb;
    const std::string rest = text.substr(end);
    const std::string expected = std::string("expected ") + form->usage;
    // Handled before the line is split, because wordsOf would cut the text at a '#' and lose the
    // spacing between words. The result relies on `why` being empty on entry.
    if (form->rest == Form::text) {
        out.text = trimmed(rest);
        if (out.text.empty()) why = expected;
        return why.empty();
    }
    const std::vector<std::string> words = wordsOf(rest);
    std::size_t w = 0;
    for (int i = 0; i < form->numbers; ++i, ++w) {
        // A missing word and a word that is no integer end the same way, with the usage as the
        // reason.
        const std::optional<long> v = w < words.size() ? integerOf(words[w]) : std::nullopt;
        if (!v) {
            why = expected;
            return false;
        }
        if (*v < form->lowest || *v > form->highest) {
            why = words[w] + " is out of range (" + std::to_string(form->lowest) + " to " +
                  std::to_string(form->highest) + ")";
            return false;
        }
        out.values[i] = int(*v);
    }
    // The button is optional: without it out.button keeps its default, left. Any other word is not
    // consumed here and fails the final count.
    if (form->button && w < words.size() && (words[w] == "left" || words[w] == "right")) {
        out.button = words[w] == "left" ? MouseButton::left : MouseButton::right;
        ++w;
    }
    if (form->rest == Form::keyName && w < words.size()) {
        const std::optional<int> code = keyCodeOf(words[w]);
        if (!code) {
            why = "unknown key \"" + words[w] +
                  "\" (Enter, Escape, Tab, Backspace, Left, Right, Up, Down, a digit or a letter)";
            return false;
        }
        out.values[0] = *code;
        ++w;
    } else if (form->rest == Form::shotName && w < words.size()) {
        if (!staysInFolder(words[w])) {
            why = "the screenshot name \"" + words[w] + "\" leaves the screenshot folder";
            return false;
        }
        out.text = words[w];
        ++w;
    } else if (form->rest != Form::nothing) {
        // Reached when a step that needs a key or a screenshot name has no word left.
        why = expected;
        return false;
    }
    // Every word must have been used. "move 1 2 3" stops with w at 2 of 3 words and is refused;
    // "click 1 2 right" reaches 3 of 3.
    if (w != words.size()) why = expected;
    return why.empty();
}

} // namespace

// Collects into a local vector, so on failure `lines` keeps what it held before. On success
// `error` is left as it was.
bool parseScriptText(const std::string& text, std::vector<ScriptLine>& lines, std::string& error) {
    std::vector<ScriptLine> read;
    std::size_t at = 0;
    // A newline at the very end adds no further line, and an empty text succeeds with no steps.
    for (int number = 1; at < text.size(); ++number) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Accepts line ends of the form "\r\n". Only one '\r' is dropped; another elsewhere in the
        // line counts as a control character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why;
        // Runs before comments are skipped, so a control character is an error even inside a
        // comment. Bytes from 0x80 up pass, which lets UTF-8 text through.
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                why = "a control character";
        const std::string content = trimmed(line);
        if (why.empty() && (content.empty() || content[0] == '#')) continue;
        ScriptLine parsed;
        // Counts blank and comment lines too, so the number agrees with the line in the text.
        parsed.line = number;
        // When `why` is already set, readLine is not called and the control character stays the
        // reason reported.
        if (!why.empty() || !readLine(line, parsed, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        read.push_back(std::move(parsed));
    }
    lines = std::move(read);
    return true;
}

bool takesScreenshots(const std::vector<ScriptLine>& lines) {
    for (const ScriptLine& l : lines)
        if (l.verb == ScriptVerb::screenshot || l.verb == ScriptVerb::screenshotScreen) return true;
    return false;
}

// Joins the parts as they are; whether the name stays in the folder is checked earlier, in
// readLine.
std::string screenshotPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".png";
}

void addScriptLines(Script& script, const std::vector<ScriptLine>& lines,
                    const std::string& screenshotFolder) {
    // Comes before the first step is added, as the answer lines below are steps in their own
    // right.
    script.answersAtTheirStep();
    for (const ScriptLine& l : lines) {
        // Must precede the call that adds the step, so that the step is labelled with this line.
        script.atLine(l.line);
        // How many of the four values mean something depends on the verb; the others are still 0.
        const int* v = l.values;
        switch (l.verb) {
        case ScriptVerb::move:
            script.moveInWindow(v[0], v[1]);
            break;
        case ScriptVerb::press:
            script.press(l.button);
            break;
        case ScriptVerb::release:
            script.release(l.button);
            break;
        case ScriptVerb::click:
            script.clickInWindow(v[0], v[1], l.button);
            break;
        case ScriptVerb::drag:
            script.drag(v[0], v[1], v[2], v[3], l.button);
            break;
        case ScriptVerb::doubleClick:
            script.doubleClickInWindow(v[0], v[1]);
            break;
        case ScriptVerb::key:
            script.key(v[0]);
            break;
        case ScriptVerb::type:
            script.typeText(l.text);
            break;
        case ScriptVerb::wait:
            // The cast cannot wrap for parsed lines, since the table limits the wait to 0 through
            // maxWaitMs.
            script.advance(unsigned(v[0]));
            break;
        case ScriptVerb::answerFile:
            script.answerFileDialog(l.text);
            break;
        case ScriptVerb::answerFileCancel:
            // No value stands for cancelling, which keeps it distinct from an answer that is a
            // string.
            script.answerFileDialog(std::nullopt);
            break;
        case ScriptVerb::answerText:
            script.answerTextDialog(l.text);
            break;
        case ScriptVerb::answerTextCancel:
            script.answerTextDialog(std::nullopt);
            break;
        case ScriptVerb::answerColor:
            script.answerColor(v[0], v[1], v[2]);
            break;
        case ScriptVerb::answerColorCancel:
            script.answerColorCancel();
            break;
        case ScriptVerb::screenshot:
            script.screenshot(screenshotPath(screenshotFolder, l.text));
            break;
        case ScriptVerb::screenshotScreen:
            script.screenshotScreen(screenshotPath(screenshotFolder, l.text));
            break;
        }
    }
    // Script lines count from 1, so 0 takes the label off the last line read.
    script.atLine(0);
}

} // namespace platform
