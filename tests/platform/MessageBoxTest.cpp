/*
 * Checks how messages and errors reach the user: the default output to stderr, the escaping of
 * text for a terminal, a handler that replaces the output, and the last-error text. The handler
 * and the recorded error belong to the process and not to a test, so each test that sets one
 * clears it again.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Any handler is removed first, so that the default output runs. It joins title and text, and the
// line break in the text becomes a space.
TEST(MessageBox, DefaultPrintsOneLineAndAnswersOk) {
    platform::setMessageBoxHandler(nullptr);
    testing::internal::CaptureStderr();
    int answer = platform::messageBox(nullptr, "first\nsecond", "cXMLError", platform::boxOk);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, platform::answerOk);
    EXPECT_EQ(printed, "cXMLError: first second\n");
}

// What a terminal could take for a control is escaped, in a name and in a message alike; other
// characters, in any script, stay as they are.
TEST(MessageBox, NamesAndMessagesEscapeWhatATerminalTakesForControls) {
    // The two forms differ in the backslash: a name doubles it, so that an escape cannot be
    // confused with the same characters in the name, while a message leaves it. Other bytes are
    // written in octal, so 9b becomes \233. Literals are split after \x9b because the 2 would
    // otherwise be read as part of the hex number.
    const struct {
        std::string text, name, message;
    } cases[] = {
        {"a\nb\tc\r\033[2J\\", "a\\nb\\tc\\r\\033[2J\\\\", "a\\nb\\tc\\r\\033[2J\\"},
        {"caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80"},
        // U+009B, the 8-bit escape, in UTF-8 and alone; bytes of no UTF-8 character.
        {"x\xc2\x9b" "2Jy", "x\\302\\2332Jy", "x\\302\\2332Jy"},
        {"x\x9b" "2Jy", "x\\2332Jy", "x\\2332Jy"},
        {"L\xe9on \xff\xc3", "L\\351on \\377\\303", "L\\351on \\377\\303"},
        {"\xc0\xaf \xed\xa0\x80", "\\300\\257 \\355\\240\\200", "\\300\\257 \\355\\240\\200"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::escapeName(c.text), c.name) << c.text;
        EXPECT_EQ(platform::oneLine(c.text), c.message) << c.text;
    }
}

TEST(MessageBox, HandlerRecordsAndAnswers) {
    struct Box {
        const void* owner;
        std::string text, title;
        unsigned flags;
    };
    std::vector<Box> boxes;
    int owner = 0;
    platform::setMessageBoxHandler(
        [&](const void* o, const std::string& text, const std::string& title, unsigned flags) {
            boxes.push_back({o, text, title, flags});
            return int(platform::answerCancel);
        });
    EXPECT_EQ(platform::messageBox(&owner, "dialog failure", "gui error", platform::boxOk),
              platform::answerCancel);
    // A null text must reach the handler as an empty string.
    EXPECT_EQ(platform::messageBox(nullptr, nullptr, "Error", platform::boxIconInformation),
              platform::answerCancel);
    // The handler refers to the local vector, so it is removed before the test ends.
    platform::MessageBoxHandler previous = platform::setMessageBoxHandler(nullptr);
    EXPECT_TRUE(static_cast<bool>(previous));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, &owner);
    EXPECT_EQ(boxes[0].text, "dialog failure");
    EXPECT_EQ(boxes[0].title, "gui error");
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].flags, unsigned(platform::boxIconInformation));
}

TEST(LastError, RecordedTextElseErrno) {
    // An empty text clears the record, and only then does errno decide.
    platform::setLastError("");
    errno = ENOENT;
    EXPECT_EQ(platform::lastErrorText(), std::strerror(ENOENT));
    platform::setLastError("resource not found");
    EXPECT_EQ(platform::lastErrorText(), "resource not found");
    errno = EACCES;
    platform::setLastErrorFromErrno();
    // With errno back at 0, the right text can only come from what was recorded before.
    errno = 0;
    EXPECT_EQ(platform::lastErrorText(), std::strerror(EACCES));
    platform::setLastError("");
}

} // namespace
