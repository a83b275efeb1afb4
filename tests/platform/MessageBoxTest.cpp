#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(MessageBox, DefaultPrintsOneLineAndAnswersOk) {
    platform::setMessageBoxHandler(nullptr);
    testing::internal::CaptureStderr();
    int answer = platform::messageBox(nullptr, "first\nsecond", "cXMLError", platform::boxOk);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, platform::answerOk);
    EXPECT_EQ(printed, "cXMLError: first second\n");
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
    EXPECT_EQ(platform::messageBox(nullptr, nullptr, "Error", platform::boxIconInformation),
              platform::answerCancel);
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
    platform::setLastError("");
    errno = ENOENT;
    EXPECT_EQ(platform::lastErrorText(), std::strerror(ENOENT));
    platform::setLastError("resource not found");
    EXPECT_EQ(platform::lastErrorText(), "resource not found");
    errno = EACCES;
    platform::setLastErrorFromErrno();
    errno = 0;
    EXPECT_EQ(platform::lastErrorText(), std::strerror(EACCES));
    platform::setLastError("");
}

} // namespace
