/*
 * Tests the reader of the skin manifest, a text with one bitmap or cursor per line. One test reads
 * a good manifest from a string and checks the entries; the other feeds bad ones and checks the
 * exception's message.
 */
#include "resources/tools/SkinManifest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

TEST(SkinManifest, ReadsEntriesWithAndWithoutBackdrop) {
    // Six lines give four entries, since the comment line and the blank line count for nothing. A
    // backdrop position may be negative, as in TAB.
    std::istringstream in("# comment\n"
                          "\n"
                          "MAIN BITMAP 670 480   # trailing comment\n"
                          "OK_UP BITMAP 48 24 MAIN 613 440\n"
                          "TAB BITMAP 50 18 MAIN 8 -1\n"
                          "IDC_HAND CURSOR 32 32\n");
    std::vector<SkinEntry> e = readSkinManifest(in);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].name, "MAIN");
    EXPECT_EQ(e[0].backdrop, "");
    EXPECT_EQ(e[1].backdrop, "MAIN");
    EXPECT_EQ(e[1].x, 613);
    EXPECT_EQ(e[1].y, 440);
    EXPECT_EQ(e[2].y, -1);
    EXPECT_EQ(e[3].type, "CURSOR");
    EXPECT_EQ(e[3].width, 32);
}

// An entry cannot be its own backdrop: the name must stand on an earlier line. That check comes
// before the one for surplus words, as the last two cases show.
TEST(SkinManifest, BadLinesNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"A BITMAP 10\n", "line 1: expected NAME TYPE WIDTH HEIGHT"},
        {"A ICON 10 10\n", "line 1: unknown type ICON"},
        {"A BITMAP 0 10\n", "line 1: bad size"},
        {"A BITMAP 10 10\nB BITMAP 5 5 A 1\n", "line 2: expected BACKDROP X Y"},
        {"B BITMAP 5 5 A 1 1\nA BITMAP 10 10\n", "line 1: backdrop A not listed before"},
        {"A BITMAP 10 10\nA BITMAP 10 10\n", "line 2: duplicate A"},
        {"A BITMAP 10 10 A 1 1 more\n", "line 1: backdrop A not listed before"},
        {"A BITMAP 10 10\nB BITMAP 5 5 A 1 1 more\n", "line 2: unexpected more"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        try {
            readSkinManifest(in);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            // The message is searched for as a part, so the reader may put more text around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
