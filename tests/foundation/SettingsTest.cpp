/*
 * Checks how cFilterSettings loads, holds and saves its values. An object answers from trees held
 * in memory, the setters change only the user tree there, and the destructor writes the changes to
 * the store. Inner blocks in these tests therefore matter: the closing brace is the moment of
 * saving, and checks of the stored values come after it. Values in the store may be changed by
 * others while an object lives, and failures of the registry must end in defaults or an unsaved
 * change, not in an exception.
 */
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reg = platform::registry;

namespace {

const char kUserKey[] = "HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std";
const char kMachineKey[] = "HKEY_LOCAL_MACHINE/Software/Zanovia/Tintora2_PS_Std";

class Settings : public testing::Test {
protected:
    testsupport::RegistryDir dir;

    // Needed because a test may end with its hook still set, as RegistryErrorsNeverLeaveTheObject
    // does.
    ~Settings() override { reg::setRefusalHook(nullptr); }

    // Adds or overwrites the given values and leaves all others in place. The path is made first,
    // since openPath raises on a missing key.
    void setValues(const char* path, const std::vector<std::pair<std::string, std::string>>& v) {
        cRegistryKey::createPath(path);
        auto key = cRegistryKey::openPath(path, true);
        for (const auto& p : v) key->setValue(p.first, p.second);
    }

    // Named values of a key in enumeration order, as "name=data".
    std::vector<std::string> values(const char* path) {
        auto key = cRegistryKey::openPath(path, false);
        std::vector<std::string> out;
        std::string name, data;
        for (uint32_t i = 0; reg::enumValue(key->handle(), i, name, data) == reg::Status::ok; ++i) {
            if (!name.empty()) out.push_back(name + "=" + data);
        }
        return out;
    }
};

TEST_F(Settings, FreshRegistryGivesDefaultsAndAnEmptyKey) {
    {
        cFilterSettings settings;
        EXPECT_EQ(settings.getDefaultPreview(), 0);
        EXPECT_EQ(settings.getPreviewBehaviour(), 0);
        EXPECT_EQ(settings.getShowMoreBehaviour(), 0);
        EXPECT_EQ(settings.language(), "english");
        EXPECT_EQ(settings.getWebLanguage(), "usa");
    }
    // values() raises when the key is missing, so an empty list also shows that the key exists.
    EXPECT_TRUE(values(kUserKey).empty());
    // The machine tree is never written.
    EXPECT_TRUE(values(kMachineKey).empty());
}

TEST_F(Settings, ChangesAreSavedWhenTheObjectGoes) {
    {
        cFilterSettings settings;
        settings.setDefaultPreview(2);
        settings.setPreviewBehaviour(-1);
        // Only the last value set before the object goes reaches the store; the -1 never does.
        settings.setPreviewBehaviour(1);
        EXPECT_EQ(settings.getPreviewBehaviour(), 1);
        EXPECT_TRUE(values(kUserKey).empty()); // only in memory so far
    }
    EXPECT_EQ(values(kUserKey),
              (std::vector<std::string>{"defaultpreview=2", "previewbehaviour=1"}));
    cFilterSettings again;
    EXPECT_EQ(again.getDefaultPreview(), 2);
    EXPECT_EQ(again.getPreviewBehaviour(), 1);
    EXPECT_EQ(again.getShowMoreBehaviour(), 0);
}

TEST_F(Settings, ValuesTheProgramDoesNotKnowSurvive) {
    // Far longer than a small fixed buffer would hold, so a value cut short on the way shows up in
    // the comparison below.
    std::string longText(5000, 'x');
    setValues(kUserKey, {{"defaultpreview", "1"},
                         {"unknown", "kept"},
                         {"special", "q\" <a> tab\t cr\r lf\n &lt; end"},
                         {"long", longText},
                         {"after", "still here"}});
    cRegistryKey::createPath(std::string(kUserKey) + "/sub");
    {
        cFilterSettings settings;
        EXPECT_EQ(settings.getDefaultPreview(), 1);
        settings.setDefaultPreview(3);
    }
    // The changed value keeps its first place, and the values after it keep their order and exact
    // text.
    EXPECT_EQ(values(kUserKey),
              (std::vector<std::string>{"defaultpreview=3", "unknown=kept",
                                        "special=q\" <a> tab\t cr\r lf\n &lt; end",
                                        "long=" + longText, "after=still here"}));
    auto sub = cRegistryKey::openPath(std::string(kUserKey) + "/sub", false);
    EXPECT_EQ(sub->name(), "sub");
}

TEST_F(Settings, EachObjectWritesOnlyWhatItChanged) {
    setValues(kUserKey, {{"defaultpreview", "1"}, {"previewbehaviour", "1"}});
    {
        cFilterSettings first;
        // Locals are destroyed in reverse order, so this object saves showmorebehaviour=3 before
        // the other saves defaultpreview=2. Both loaded previewbehaviour as 1 but did not change
        // it, so neither puts the 1 back over the 4 written meanwhile.
        cFilterSettings second;
        first.setDefaultPreview(2);
        second.setShowMoreBehaviour(3);
        // Written meanwhile by another plug-in or process.
        setValues(kUserKey, {{"previewbehaviour", "4"}, {"fromElsewhere", "5"}});
        // The first goes first; the second still keeps the first's change.
    }
    EXPECT_EQ(values(kUserKey),
              (std::vector<std::string>{"defaultpreview=2", "previewbehaviour=4", "fromElsewhere=5",
                                        "showmorebehaviour=3"}));

    // An object that changed nothing writes nothing, also after the key lost values.
    {
        cFilterSettings reader;
        EXPECT_EQ(reader.getDefaultPreview(), 2);
        cRegistryKey::openPath(kUserKey, true)->clear();
    }
    EXPECT_TRUE(values(kUserKey).empty());
}

// Leading blanks are skipped and reading stops at the first character that is not a digit, so
// "12abc" gives 12. Text without a leading number gives 0, and a number too large is held at
// INT32_MAX instead of wrapping.
TEST_F(Settings, IntegerItemsAreDecimalTexts) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"7", 7},   {" -3", -3}, {"12abc", 12},
                 {"abc", 0}, {"", 0},     {"99999999999", INT32_MAX}};
    for (const Case& c : cases) {
        setValues(kUserKey, {{"showmorebehaviour", c.text}});
        cFilterSettings settings;
        EXPECT_EQ(settings.getShowMoreBehaviour(), c.value) << c.text;
    }
}

TEST_F(Settings, MachineTreeGivesTheLanguages) {
    {
        cFilterSettings settings;
        EXPECT_EQ(settings.language(), "english");
        // The default language is added in memory only.
        EXPECT_NE(settings.machineTree().toText().find("name=\"language\" value=\"english\""),
                  std::string::npos);
    }
    setValues(kMachineKey, {{"language", "german"}, {"weblanguage", "deu"}});
    // A new object is needed to see the stored languages, as the first one had loaded its tree
    // before they were written.
    cFilterSettings settings;
    EXPECT_EQ(settings.language(), "german");
    EXPECT_EQ(settings.getWebLanguage(), "deu");
    EXPECT_EQ(values(kMachineKey),
              (std::vector<std::string>{"language=german", "weblanguage=deu"}));
}

TEST_F(Settings, PartlyReadUserKeyIsNotWipedBySaving) {
    setValues(kUserKey, {{"defaultpreview", "2"}, {"other", "1"}});
    cRegistryKey::createPath(std::string(kUserKey) + "/hidden");
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string& name) {
        return op == reg::Operation::open && name == "hidden";
    });
    {
        cFilterSettings settings;
        EXPECT_EQ(settings.getDefaultPreview(), 0); // defaults apply
        // Saving happens while the hook is still set. The user tree could not be read in full, so
        // nothing is written from it: the stored 2 stays and the 5 is dropped with the object.
        settings.setDefaultPreview(5);
    }
    reg::setRefusalHook(nullptr);
    EXPECT_EQ(values(kUserKey), (std::vector<std::string>{"defaultpreview=2", "other=1"}));
}

// The destructor saves, and an exception leaving a destructor ends the program by default, so a
// refused save has to be dealt with inside the object. The first hook stops keys from being made
// at all; the second lets loading succeed and refuses only the one value being saved.
TEST_F(Settings, RegistryErrorsNeverLeaveTheObject) {
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string&) {
        return op == reg::Operation::create || op == reg::Operation::setValue;
    });
    EXPECT_NO_THROW({
        cFilterSettings settings;
        EXPECT_EQ(settings.getDefaultPreview(), 0);
        settings.setDefaultPreview(1);
    });
    // The hook has to go before setValues, which itself creates keys and sets values.
    reg::setRefusalHook(nullptr);

    setValues(kUserKey, {{"defaultpreview", "4"}});
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string& name) {
        return op == reg::Operation::setValue && name == "defaultpreview";
    });
    EXPECT_NO_THROW({
        cFilterSettings settings;
        settings.setDefaultPreview(1);
    });
}

TEST_F(Settings, DamagedStoreGivesDefaults) {
    // The length is given because the text begins with a zero byte; without it the string would
    // end there and be empty. 11 counts the ten characters and the closing zero.
    testsupport::writeText(dir.file("current_user.registry"), std::string("\0\1\2 junk \"", 11));
    // This text begins with a whole line but breaks off inside a quoted name.
    testsupport::writeText(dir.file("local_machine.registry"), "tintora-registry 1\nkey \"Soft");
    cFilterSettings settings;
    EXPECT_EQ(settings.getDefaultPreview(), 0);
    EXPECT_EQ(settings.language(), "english");
    EXPECT_EQ(settings.getWebLanguage(), "usa");
}

} // namespace
