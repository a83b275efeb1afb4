/*
 * Tests the table of filter identities: how an ID is packed from four characters, what must hold
 * for each row, and what the lookups answer. The row checks compare fields with one another, so an
 * added row is covered without a change here, while six filters are also compared with fixed
 * values.
 */
#include "filters/common/FilterIdentity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(FilterIdentity, FourCharCodeReadsFromTheMostSignificantByte) {
    EXPECT_EQ(fourCharCode("q766"), 0x71373636u);
    EXPECT_EQ(fourCharCode("zan "), 0x7A616E20u);
}

TEST(FilterIdentity, EveryRowIsConsistent) {
    std::set<std::uint32_t> ids;
    std::set<std::string> names;
    for (const cFilterIdentity& f : filterIdentities()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(ids.insert(f.filterId).second) << "ID used twice";
        EXPECT_TRUE(names.insert(f.name).second);
        // The shift drops the last two characters, so the spaces are only filler: each ID must
        // begin with 0x7137, the codes of q and 7.
        EXPECT_EQ(f.filterId >> 16, fourCharCode("q7  ") >> 16);
        EXPECT_EQ(f.menuName, std::string(f.name) + "...");
        EXPECT_EQ(f.stateFile, std::string(f.name) + ".cfg");
        EXPECT_TRUE(f.savedValues == 16 || f.savedValues == 17);
        EXPECT_TRUE(f.border == 10 || f.border == 70 || f.border == 90 || f.border == 100);
    }
}

TEST(FilterIdentity, LookupsByNameAndId) {
    const struct {
        const char* name;
        std::uint32_t id;
        int border;
        bool advanced;
        int saved;
        const char* family;
    } cases[] = {
        {"Avelor", fourCharCode("q714"), 10, true, 17, ""},
        {"Cendry", fourCharCode("q753"), 70, true, 17, ""},
        {"Selmar", fourCharCode("q713"), 10, true, 16, ""},
        {"Xaltor", fourCharCode("q766"), 10, false, 16, ""},
        {"Ovandre", fourCharCode("q750"), 100, true, 17, "Halvick"},
        {"Kolvenn", fourCharCode("q770"), 10, false, 16, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cFilterIdentity* f = findFilterByName(c.name);
        ASSERT_NE(f, nullptr);
        // Comparing pointers requires both lookups to answer the same row, not just equal
        // contents.
        EXPECT_EQ(findFilterById(c.id), f);
        EXPECT_EQ(f->filterId, c.id);
        EXPECT_EQ(f->border, c.border);
        EXPECT_EQ(f->advancedPanel, c.advanced);
        EXPECT_EQ(f->savedValues, c.saved);
        EXPECT_STREQ(f->family, c.family);
    }
    // Names match only in their exact case, and an unknown name or ID gives null.
    EXPECT_EQ(findFilterByName("xaltor"), nullptr);
    EXPECT_EQ(findFilterByName(""), nullptr);
    EXPECT_EQ(findFilterById(fourCharCode("zan ")), nullptr);
}

} // namespace
