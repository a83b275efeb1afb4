/*
 * Checks what cStringTable answers for slash-separated keys in one language of a resource, and how
 * the process-wide table behaves between loadStringTable and dropStringTable. The fixture sets the
 * module handle before each test body and afterwards drops the shared table, the handle and the
 * message box handler. Tests that build their own table use the table helper and leave the shared
 * one alone. Tests of the shared table first open a RegistryDir, because its language comes from a
 * registry value.
 */
#include "foundation/StringTable.h"
#include "foundation/ModuleHandle.h"
#include "foundation/RegistryKey.h"
#include "platform/MessageBox.h"
#include "support/Bounded.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StringTable : public testing::Test {
protected:
    // The handle has to be in place before a test body runs, since table() passes
    // getModuleHandle() on to the constructor.
    StringTable() { setModuleHandle(platform::thisModule()); }
    // The fixture is destroyed even when an ASSERT ends the test body early, so the shared state
    // is reset here and not at the end of each test.
    ~StringTable() override {
        dropStringTable();
        clearModuleHandle();
        // MissingResourceShowsTheErrorBox installs a handler that refers to locals of its own
        // body. Left in place, it would write to variables that no longer exist when a later test
        // shows a box.
        platform::setMessageBoxHandler(nullptr);
    }

    cStringTable table(const char* language, const char* resource = "STRINGS") {
        return cStringTable(resource, getModuleHandle(), language);
    }
};

TEST_F(StringTable, EnglishFrameworkTexts) {
    // An empty text has two meanings here: about_box/news1 and news2 expect "", and so do an
    // unknown key and an unknown group. A caller can't tell them apart by the result.
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"Font", "Arial"},
        {"Units/percent", "%"},
        {"StatePanel/line1_1", "Image is"},
        {"StatePanel/line1_2", "pixel at"},
        {"StatePanel/line2_1", "Original Image:"},
        {"StatePanel/line2_2", "bits/channel, filtered at 16 Bits/channel."},
        {"StatePanel/empty_slot_string", "available"},
        {"AdvancedPanel/slider1", "Protect Shadows"},
        {"AdvancedPanel/slider2", "Protect Highlights"},
        {"AdvancedPanel/textline1", "Highlights (Specular):"},
        {"AdvancedPanel/textline2", "Highlights with detail:"},
        {"AdvancedPanel/textline3", "Shadows (pure black):"},
        {"AdvancedPanel/textline4", "Shadows with detail:"},
        {"settingsDialog/text0", "Default Preview"},
        {"settingsDialog/text1", "Single Preview Mode"},
        {"settingsDialog/text2", "Dual Preview Mode"},
        {"settingsDialog/text3", "Real-Time Preview"},
        {"settingsDialog/text4", "Update preview when slider is moved"},
        {"settingsDialog/text5", "Update preview only after slider is moved"},
        {"settingsDialog/text6", "Image Information Dialog (Show More)"},
        {"settingsDialog/text7", "Do not display Image Information Dialog when filter opens"},
        {"settingsDialog/text8", "Display Image Information Dialog when filter opens"},
        {"SetDialog/Message", "Please Set Name of Configuration"},
        {"SetDialog/Cancel", "Cancel"},
        {"SetDialog/OK", "OK"},
        {"Help/URL", "/doc/index.html"},
        {"about_box/version_number", "Version"},
        {"about_box/company", "Zanovia, Inc."},
        {"about_box/patent", "Patent pending"},
        {"about_box/news", "Click here for news and updates or go to\nwww.zanovia.example"},
        {"about_box/news1", ""},
        {"about_box/news2", ""},
        {"StatePanel/no_such_key", ""},
        {"NoSuchGroup/key", ""},
    };
    cStringTable english = table("english");
    for (const Case& c : cases) EXPECT_EQ(english.getText(c.key), c.text) << c.key;
    // Only a part of this text is checked, so its other wording can change without touching the
    // test.
    EXPECT_NE(english.getText("about_box/copyright").find("Zanovia, Inc."), std::string::npos);
}

TEST_F(StringTable, EveryLanguageHasItsFontAndTheFrameworkKeys) {
    struct Case {
        const char* language;
        const char* font;
    } cases[] = {{"english", "Arial"}, {"german", "Arial"},          {"french", "Arial"},
                 {"spanish", "Arial"}, {"japanese", "MS UI Gothic"}, {"chinese", "Tahoma"},
                 {"korean", "GULIM"}};
    cStringTable english = table("english");
    for (const Case& c : cases) {
        cStringTable t = table(c.language);
        EXPECT_EQ(t.getText("Font"), c.font) << c.language;
        // The texts are compared with the English table instead of literals. Two missing keys
        // would compare equal as "", but EnglishFrameworkTexts requires a non-empty text for each
        // of these keys.
        for (const char* key : {"Units/percent", "AdvancedPanel/slider1", "SetDialog/OK",
                                "StatePanel/empty_slot_string", "Help/URL", "about_box/news"}) {
            EXPECT_EQ(t.getText(key), english.getText(key)) << c.language << " " << key;
        }
    }
}

TEST_F(StringTable, UnknownLanguageGivesEmptyTexts) {
    // An unknown language is no error: the table is built without an exception and its lookups
    // answer "".
    cStringTable klingon = table("klingon");
    EXPECT_EQ(klingon.getText("Font"), "");
    EXPECT_EQ(klingon.getText("Units/percent"), "");
}

TEST_F(StringTable, LineBreaksAndBlanks) {
    // The expected texts keep a break at the very start, a run of three blanks and both breaks of
    // one text, so handling that trims, joins blanks or stops after the first break would fail.
    cStringTable fixture = table("english", "FIXTURE");
    EXPECT_EQ(fixture.getText("Group/leading"), "\nafter a break");
    EXPECT_EQ(fixture.getText("Group/spaced"), "inner   blanks");
    EXPECT_EQ(fixture.getText("Group/twice"), "one\ntwo\nthree");
}

TEST_F(StringTable, MissingResourceShowsTheErrorBox) {
    std::vector<std::string> boxes;
    unsigned flags = 0;
    // The handler answers in place of the user and records title, text and flags, so the box can
    // be checked after the constructor has returned.
    platform::setMessageBoxHandler(
        [&](const void* owner, const std::string& text, const std::string& title, unsigned f) {
            EXPECT_EQ(owner, nullptr);
            boxes.push_back(title + ": " + text);
            flags = f;
            return int(platform::answerOk);
        });
    cStringTable none = table("english", "NO_SUCH_RESOURCE");
    // This must be an ASSERT, because the next lines index boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the result 0 means the
    // joined string begins with "Error: ".
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u);
    EXPECT_NE(boxes[0].find("NO_SUCH_RESOURCE"), std::string::npos) << boxes[0];
    EXPECT_EQ(flags, unsigned(platform::boxIconInformation));
    // The table is still usable after the box and answers like one without texts.
    EXPECT_EQ(none.getText("Units/percent"), "");
}

TEST_F(StringTable, BrokenResourceRaises) {
    // Unlike a missing resource, which only shows a box, a broken one lets the reader's exception
    // leave the constructor.
    EXPECT_THROW(table("english", "BROKEN"), cXMLError);
}

TEST_F(StringTable, PathsBeyondTheBoundsGiveEmptyTexts) {
    std::string deep;
    // This makes 100,000 levels in 200,000 characters, far above the 64 names and 1024 characters
    // that the XML lookup tests give as bounds.
    for (int i = 0; i < 100000; ++i) deep += "x/";
    const auto lookUp = [&] {
        // The language name is itself used as a path here, so it meets the same bounds as a key.
        cStringTable unreachable = table(deep.c_str());
        EXPECT_EQ(unreachable.getText("Units/percent"), "");
        cStringTable english = table("english");
        EXPECT_EQ(english.getText(deep + "Units/percent"), "");
        // The refused lookup on the line before leaves the table intact for ordinary keys.
        EXPECT_EQ(english.getText("Units/percent"), "%");
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, lookUp));
}

TEST_F(StringTable, ALanguageSettingBeyondThePathBoundsIsNoLanguage) {
    // 100,000 levels fit the store; 600,000 (1.2 MB) make it larger than a store is read.
    for (int levels : {100000, 600000}) {
        SCOPED_TRACE(levels);
        testsupport::RegistryDir dir;
        std::string language;
        for (int i = 0; i < levels; ++i) language += "x/";
        const char* machine = "HKEY_LOCAL_MACHINE/Software/Zanovia/Tintora2_PS_Std";
        cRegistryKey::createPath(machine);
        cRegistryKey::openPath(machine, true)->setValue("language", language);
        // ASSERT macros return from the enclosing function, which must return void. Here they
        // leave only the lambda, and the failure is still recorded for the test.
        const auto load = [] {
            loadStringTable();
            ASSERT_NE(currentStringTable(), nullptr);
            EXPECT_EQ(currentStringTable()->language(), "english");
            EXPECT_EQ(currentStringTable()->getText("Units/percent"), "%");
        };
        EXPECT_TRUE(testsupport::finishesWithin(20, load));
    }
}

TEST_F(StringTable, LoadsOncePerProcessUntilDropped) {
    testsupport::RegistryDir dir;
    EXPECT_EQ(currentStringTable(), nullptr);
    loadStringTable();
    cStringTable* first = currentStringTable();
    ASSERT_NE(first, nullptr);
    // Without a language value in the registry the table falls back to English.
    EXPECT_EQ(first->language(), "english");
    EXPECT_EQ(first->getText("Units/percent"), "%");

    const char* machine = "HKEY_LOCAL_MACHINE/Software/Zanovia/Tintora2_PS_Std";
    // The path is created first, so that openPath has a key on which to set the value.
    cRegistryKey::createPath(machine);
    cRegistryKey::openPath(machine, true)->setValue("language", "japanese");
    loadStringTable();
    EXPECT_EQ(currentStringTable(), first); // a changed language waits for the next load

    dropStringTable();
    EXPECT_EQ(currentStringTable(), nullptr);
    loadStringTable();
    ASSERT_NE(currentStringTable(), nullptr);
    EXPECT_EQ(currentStringTable()->language(), "japanese");
    EXPECT_EQ(currentStringTable()->getText("Font"), "MS UI Gothic");
}

} // namespace
