#include "support/StateBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class StateValues : public testing::Test, protected testsupport::StateBuffers {};

TEST_F(StateValues, AWrittenStateReadsBackWhole) {
    std::strcpy(texts[0], "937q Parameter0 55  Parameter1 12 ");
    std::strcpy(names[0], "a \"quoted\" \\ name");
    std::strcpy(reset, "937q Parameter0 60 ");
    const std::string text = stateTextOf(*values);
    EXPECT_EQ(text.rfind(" Parameter0 \"937q Parameter0 55  Parameter1 12 \" ", 0), 0u) << text;
    EXPECT_NE(text.find(" resetScripting \"937q Parameter0 60 \" "), std::string::npos);
    texts[0][0] = names[0][0] = reset[0] = '\0';
    EXPECT_TRUE(readStateText(*values, text));
    EXPECT_STREQ(texts[0], "937q Parameter0 55  Parameter1 12 ");
    EXPECT_STREQ(names[0], "a \"quoted\" \\ name");
    EXPECT_TRUE(readStateText(*values, ""));
}

TEST_F(StateValues, TextsThatDoNotReadBackWholeAreSaidSo) {
    std::strcpy(texts[1], "937q Parameter0 66 ");
    const std::string whole = stateTextOf(*values);
    std::string renamed = whole;
    renamed[renamed.find("Parameter0")] = 'p'; // the first value's name no longer matches
    const std::string longName = " Parameter4 \"" + std::string(kStateNameCapacity, 'n') + "\" ";
    for (const std::string& text : {renamed, whole + "trailing", whole.substr(0, 40), longName}) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(readStateText(*values, text));
        // Whatever was read, every buffer keeps its terminator.
        for (int i = 0; i < kStateSlotCount; ++i)
            EXPECT_LT(std::strlen(names[i]), kStateNameCapacity);
    }
}

TEST_F(StateValues, AMergeTakesTheRunsChangesIntoTheTextAsItStands) {
    // What another run wrote: slot 0 and its name, and a reset text.
    std::strcpy(texts[0], "937q Parameter0 10 ");
    std::strcpy(names[0], "theirs");
    std::strcpy(reset, "937q Parameter0 50 ");
    const std::string standing = stateTextOf(*values);

    // This run read the file before that, and has set slot 1 since.
    testsupport::StateBuffers run;
    const StateEntries written = run.entries();
    std::strcpy(run.texts[1], "937q Parameter0 77 ");
    std::strcpy(run.names[1], "mine");
    const StateEntries now = run.entries();
    const StateMarks none{};
    std::string merged;
    ASSERT_TRUE(mergeStateText(standing, written, now, none, "available", merged));
    ASSERT_TRUE(readStateText(*run.values, merged));
    EXPECT_STREQ(run.texts[0], "937q Parameter0 10 ");
    EXPECT_STREQ(run.names[0], "theirs");
    EXPECT_STREQ(run.texts[1], "937q Parameter0 77 ");
    EXPECT_STREQ(run.names[1], "mine");
    EXPECT_STREQ(run.reset, "937q Parameter0 50 ");
    EXPECT_STREQ(run.names[2], "available");

    // No file: the run's changes over empty slots and the empty-slot names.
    ASSERT_TRUE(mergeStateText("", written, now, none, "frei", merged));
    EXPECT_NE(merged.find(" Parameter1 \"937q Parameter0 77 \" "), std::string::npos) << merged;
    EXPECT_NE(merged.find(" Parameter0 \"\" "), std::string::npos) << merged;
    EXPECT_NE(merged.find(" Parameter6 \"frei\" "), std::string::npos) << merged;
    // A text that does not read back whole is said so; what it gave is still merged.
    EXPECT_FALSE(mergeStateText(standing + "trailing", written, now, none, "available", merged));
    EXPECT_NE(merged.find(" Parameter4 \"theirs\" "), std::string::npos) << merged;

    // Slot 0 set again by this run to what it read: the run set it last, so its value stands.
    StateMarks set{};
    set[0] = set[kStateSlotCount] = true;
    ASSERT_TRUE(mergeStateText(standing, written, written, set, "available", merged));
    ASSERT_TRUE(readStateText(*run.values, merged));
    EXPECT_STREQ(run.texts[0], "");
    EXPECT_STREQ(run.names[0], "available");
    EXPECT_STREQ(run.reset, "937q Parameter0 50 ");
}

} // namespace
