/*
 * Feeds script text to parseScriptText and checks the steps, line numbers and error messages that
 * come out. Two helpers split the work: parsedOne() expects one good line and returns it,
 * errorOf() expects a failure and returns its message. Tables of cases run through them, so a new
 * form of line or a new error needs just a new row.
 */
#include "platform/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// One row of the table: the text, and what its parsed line must hold. Steps that name no button
// expect left, the parser's default, and word is compared with the line's text field.
struct Expected {
    const char* text;
    ScriptVerb verb;
    std::vector<int> values;
    MouseButton button;
    std::string word;
};

// The EXPECT checks do not stop the test, so an empty result is answered with a default ScriptLine
// instead of reading lines[0] out of bounds.
ScriptLine parsedOne(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(parseScriptText(text, lines, error)) << text << ": " << error;
    EXPECT_EQ(lines.size(), 1u) << text;
    return lines.empty() ? ScriptLine() : lines[0];
}

std::string errorOf(const std::string& text) {
    // Starts with one line in the vector, so that a parser which clears or fills it before failing
    // is noticed.
    std::vector<ScriptLine> lines = {ScriptLine()};
    std::string error;
    EXPECT_FALSE(parseScriptText(text, lines, error)) << text;
    EXPECT_EQ(lines.size(), 1u) << "a failed read leaves the lines as they were";
    return error;
}

} // namespace

TEST(ScriptText, EveryFormOfALine) {
    constexpr MouseButton L = MouseButton::left, R = MouseButton::right;
    // The rows also fix the limits and the reading of words: -32768 and 3600000 are the last
    // values let in, and a letter key is stored as its capital, so q and Q both give 'Q'. Text
    // after type keeps its inner blanks and its '#', while after click or screenshot a '#' starts
    // a comment.
    const Expected table[] = {
        {"move 10 20", ScriptVerb::move, {10, 20}, L, ""},
        {"move -5 -32768", ScriptVerb::move, {-5, -32768}, L, ""},
        {"press", ScriptVerb::press, {}, L, ""},
        {"press right", ScriptVerb::press, {}, R, ""},
        {"release left", ScriptVerb::release, {}, L, ""},
        {"release right", ScriptVerb::release, {}, R, ""},
        {"click 3 4", ScriptVerb::click, {3, 4}, L, ""},
        {"click 3 4 right", ScriptVerb::click, {3, 4}, R, ""},
        {"drag 1 2 30 40", ScriptVerb::drag, {1, 2, 30, 40}, L, ""},
        {"drag 1 2 30 40 right", ScriptVerb::drag, {1, 2, 30, 40}, R, ""},
        {"doubleclick 7 8", ScriptVerb::doubleClick, {7, 8}, L, ""},
        {"key Enter", ScriptVerb::key, {key::enter}, L, ""},
        {"key escape", ScriptVerb::key, {key::escape}, L, ""},
        {"key Tab", ScriptVerb::key, {key::tab}, L, ""},
        {"key Backspace", ScriptVerb::key, {key::backspace}, L, ""},
        {"key Left", ScriptVerb::key, {key::left}, L, ""},
        {"key Right", ScriptVerb::key, {key::right}, L, ""},
        {"key Up", ScriptVerb::key, {key::up}, L, ""},
        {"key Down", ScriptVerb::key, {key::down}, L, ""},
        {"key 7", ScriptVerb::key, {'7'}, L, ""},
        {"key q", ScriptVerb::key, {'Q'}, L, ""},
        {"key Q", ScriptVerb::key, {'Q'}, L, ""},
        {"type My preset # 2", ScriptVerb::type, {}, L, "My preset # 2"},
        {"type \t  42.5  ", ScriptVerb::type, {}, L, "42.5"},
        {"wait 0", ScriptVerb::wait, {0}, L, ""},
        {"wait 3600000", ScriptVerb::wait, {3600000}, L, ""},
        {"answer-file /tmp/a b.tpr", ScriptVerb::answerFile, {}, L, "/tmp/a b.tpr"},
        {"answer-file-cancel", ScriptVerb::answerFileCancel, {}, L, ""},
        {"answer-text Warm tones", ScriptVerb::answerText, {}, L, "Warm tones"},
        {"answer-text-cancel", ScriptVerb::answerTextCancel, {}, L, ""},
        {"answer-color 0 128 255", ScriptVerb::answerColor, {0, 128, 255}, L, ""},
        {"answer-color-cancel", ScriptVerb::answerColorCancel, {}, L, ""},
        {"screenshot zoomed-in_1.x", ScriptVerb::screenshot, {}, L, "zoomed-in_1.x"},
        {"screenshot-screen whole", ScriptVerb::screenshotScreen, {}, L, "whole"},
        // Blanks around and between words, and a comment after the last word.
        {"  \tclick\t5   6  left  # the OK button", ScriptVerb::click, {5, 6}, L, ""},
        {"screenshot open #first", ScriptVerb::screenshot, {}, L, "open"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.text);
        const ScriptLine line = parsedOne(e.text);
        EXPECT_EQ(line.line, 1);
        EXPECT_EQ(line.verb, e.verb);
        // Compares as many values as the row lists; further entries of line.values go unchecked.
        for (std::size_t i = 0; i < e.values.size(); ++i) EXPECT_EQ(line.values[i], e.values[i]);
        EXPECT_EQ(line.button, e.button);
        EXPECT_EQ(line.text, e.word);
    }
}

TEST(ScriptText, LinesAreCountedWithCommentsBlanksAndCarriageReturns) {
    const std::string text = "# opens the dialog\r\n"
                             "\r\n"
                             "   \t\n"
                             "click 1 2\r\n"
                             "    # indented comment\n"
                             "key Escape";
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScriptText(text, lines, error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 4);
    EXPECT_EQ(lines[0].verb, ScriptVerb::click);
    EXPECT_EQ(lines[1].line, 6);
    EXPECT_EQ(lines[1].values[0], key::escape);
    EXPECT_TRUE(parseScriptText("", lines, error));
    // A successful read replaces the two earlier lines rather than adding to them.
    EXPECT_TRUE(lines.empty());
}

TEST(ScriptText, AnUnreadableLineIsNamedWithItsNumberAndWhy) {
    const struct {
        const char* text;
        const char* error;
    } table[] = {
        {"bogus 1 2", "line 1: unknown step \"bogus\""},
        {"Click 1 2", "line 1: unknown step \"Click\""},
        {"# fine\nmove 1", "line 2: expected move X Y"},
        {"move 1 2 3", "line 1: expected move X Y"},
        {"move 1 x", "line 1: expected move X Y"},
        {"move 1.5 2", "line 1: expected move X Y"},
        {"move 1 32768", "line 1: 32768 is out of range (-32768 to 32767)"},
        {"move 1 -99999999999", "line 1: expected move X Y"},
        {"press middle", "line 1: expected press [left|right]"},
        {"click 1 2 left right", "line 1: expected click X Y [left|right]"},
        {"drag 1 2 3", "line 1: expected drag X1 Y1 X2 Y2 [left|right]"},
        {"doubleclick 1 2 right", "line 1: expected doubleclick X Y"},
        {"key", "line 1: expected key NAME"},
        {"key F1",
         "line 1: unknown key \"F1\" (Enter, Escape, Tab, Backspace, Left, Right, Up, Down, a "
         "digit or a letter)"},
        {"key Enter Escape", "line 1: expected key NAME"},
        {"type   ", "line 1: expected type TEXT"},
        {"wait -1", "line 1: -1 is out of range (0 to 3600000)"},
        {"wait 3600001", "line 1: 3600001 is out of range (0 to 3600000)"},
        {"answer-file", "line 1: expected answer-file PATH"},
        {"answer-file-cancel now", "line 1: expected answer-file-cancel"},
        {"answer-text", "line 1: expected answer-text TEXT"},
        {"answer-color 1 2", "line 1: expected answer-color R G B"},
        {"answer-color 1 2 256", "line 1: 256 is out of range (0 to 255)"},
        {"screenshot", "line 1: expected screenshot NAME"},
        {"screenshot a b", "line 1: expected screenshot NAME"},
        {"\n\nclick 1 2\x01", "line 3: a control character"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf(c.text), c.error);
    }
    // The length 8 keeps the zero byte and the b after it. As a plain C string in the table the
    // text would end at "type a", which is a good line.
    EXPECT_EQ(errorOf(std::string("type a\0b", 8)), "line 1: a control character");
}

TEST(ScriptText, AScreenshotNameThatWouldLeaveItsFolderIsUnreadable) {
    // Two dots in a row are refused even inside a word, as in "a..b", and so is either kind of
    // slash; single dots, as in ".hidden" and "v1.2", are let through below.
    for (const char* name : {"../up", "..", "a/b", "/etc/x", "sub\\dir", "a..b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf(std::string("screenshot ") + name),
                  std::string("line 1: the screenshot name \"") + name +
                      "\" leaves the screenshot folder");
    }
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScriptText("screenshot-screen .hidden\nscreenshot v1.2", lines, error));
    EXPECT_TRUE(takesScreenshots(lines));
    ASSERT_TRUE(parseScriptText("click 1 1", lines, error));
    EXPECT_FALSE(takesScreenshots(lines));
}
