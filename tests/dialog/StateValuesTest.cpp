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

} // namespace
