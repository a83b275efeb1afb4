/*
 * Drives cRegistryKey against a registry store set up for each test. Paths are made with
 * createPath and opened with openPath; a key's content then travels as text from toXmlText through
 * cXMLObject back into writeTree, which replaces everything, or writeChanges, which applies only
 * the difference between two trees. Refusal hooks make chosen low-level operations fail, to show
 * which error comes out and what is left in the store. Tests mostly release their key before they
 * open the path again to check the result.
 */
#include "foundation/RegistryKey.h"
#include "foundation/XMLObject.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reg = platform::registry;

namespace {

class RegistryKey : public testing::Test {
protected:
    testsupport::RegistryDir dir;

    // The hook is set through a free function and does not belong to the fixture. Removing it here
    // keeps it from reaching the next test, also when a test ends early through an exception or a
    // failed assertion.
    ~RegistryKey() override { reg::setRefusalHook(nullptr); }

    // Lists a key's values as "name=data" in enumeration order, leaving out entries with an empty
    // name. The loop ends at the first status other than ok, so a refused enumeration would look
    // just like a short list. A missing key raises in openPath instead of giving an empty list.
    std::vector<std::string> valueNames(const std::string& path) {
        auto key = cRegistryKey::openPath(path, false);
        std::vector<std::string> names;
        std::string name, data;
        for (uint32_t i = 0; reg::enumValue(key->handle(), i, name, data) == reg::Status::ok; ++i) {
            if (!name.empty()) names.push_back(name + "=" + data);
        }
        return names;
    }
};

TEST_F(RegistryKey, TreeText) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/K");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/K", true);
    key->setDefaultValue("x");
    key->setValue("a", "1");
    key->createSubkey("s", "y");
    auto s = key->openSubPath("s", true);
    s->setValue("b", "2");
    s.reset();
    EXPECT_EQ(key->toXmlText(), "<dir name=\"K\" value=\"x\"><item name=\"a\" value=\"1\"/>"
                                "<dir name=\"s\" value=\"y\"><item name=\"b\" value=\"2\"/></dir>"
                                "</dir>");
    EXPECT_EQ(key->valueText("a"), "1");
    EXPECT_EQ(key->valueText("s"), "y"); // a subkey's default value
    // A missing name gives empty text and no error, so valueText cannot tell a missing value from
    // an empty one.
    EXPECT_EQ(key->valueText("none"), "");
}

// Slashes before and after the path are ignored. When a key is missing, the error's message is the
// path up to and including the first part that could not be opened, not the whole path asked for.
TEST_F(RegistryKey, OpeningPaths) {
    for (const char* path : {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER/", "//HKEY_CURRENT_USER//"}) {
        auto key = cRegistryKey::openPath(path, false);
        EXPECT_EQ(key->name(), "HKEY_CURRENT_USER") << path;
        EXPECT_TRUE(reg::isRoot(key->handle())) << path;
    }
    struct Case {
        const char* path;
        const char* message;
    } failures[] = {
        {"HKEY_NOWHERE/Software", "HKEY_NOWHERE"},
        {"hkey_current_user", "hkey_current_user"}, // root names are exact
        {"", ""},
        {"HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std",
         "HKEY_CURRENT_USER/Software/Zanovia"},
    };
    // Lets the last case get as far as Software, so that Zanovia is the first missing part and the
    // message ends there. Without this key the message would already end at Software.
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software");
    for (const Case& c : failures) {
        try {
            cRegistryKey::openPath(c.path, false);
            ADD_FAILURE() << c.path;
        } catch (const cRegistryKeyNotFoundError& e) {
            EXPECT_EQ(e.message(), c.message) << c.path;
        }
    }
    auto machine = cRegistryKey::openPath("HKEY_LOCAL_MACHINE/", false);
    EXPECT_EQ(machine->name(), "HKEY_LOCAL_MACHINE");
}

// Covers a path whose first part already exists, with two keys still to be made below it, and then
// a path that exists in full, which must raise nothing. A new key has an empty default value and
// no items.
TEST_F(RegistryKey, CreatePathMakesEveryMissingKey) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software");
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std", false);
    EXPECT_EQ(key->name(), "Tintora2_PS_Std");
    EXPECT_EQ(key->toXmlText(), "<dir name=\"Tintora2_PS_Std\" value=\"\"></dir>");
    // Existing paths are left as they are.
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/Zanovia");
}

// createPath has to end with an error naming the path here. Trying again would change nothing,
// since the key is refused each time it is opened for writing.
TEST_F(RegistryKey, CreatePathWithoutProgressRaises) {
    // The key can be created but never opened for writing.
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string& name) {
        return op == reg::Operation::openWritable && name == "Locked";
    });
    try {
        cRegistryKey::createPath("HKEY_CURRENT_USER/Software/Locked");
        ADD_FAILURE() << "no error";
    } catch (const cRegistryError& e) {
        EXPECT_NE(e.message().find("HKEY_CURRENT_USER/Software/Locked"), std::string::npos)
            << e.message();
    }
}

TEST_F(RegistryKey, CreatePathReportsRefusedCreation) {
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string&) {
        return op == reg::Operation::create;
    });
    try {
        cRegistryKey::createPath("HKEY_CURRENT_USER/Software");
        ADD_FAILURE() << "no error";
    } catch (const cRegistryError& e) {
        // rfind with position 0 matches only at the start, so this asks for a message that begins
        // with these words.
        EXPECT_EQ(e.message().rfind("Could not create", 0), 0u) << e.message();
        EXPECT_NE(e.message().find(" from HKEY_CURRENT_USER/Software"), std::string::npos);
    }
}

// Whatever the tree lacks goes, both the value "old" and the subkey "gone"; "kept" changes from 2
// to 3. The name and value of the outermost dir are not applied: the default value stays empty
// despite "ignored". For inner dirs the value does count, so "sub" gets the default value "d".
TEST_F(RegistryKey, WriteTreeReplacesTheContent) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/P");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", true);
    key->setValue("old", "1");
    key->setValue("kept", "2");
    key->createSubkey("gone", "");
    cXMLObject tree("<dir name=\"P\" value=\"ignored\"><item name=\"kept\" value=\"3\"/>"
                    "<item name=\"new\" value=\"4\"/><dir name=\"sub\" value=\"d\">"
                    "<item name=\"deep\" value=\"5\"/></dir></dir>");
    key->writeTree(tree);
    key.reset();
    EXPECT_EQ(valueNames("HKEY_CURRENT_USER/Software/P"),
              (std::vector<std::string>{"kept=3", "new=4"}));
    auto again = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", false);
    EXPECT_EQ(again->defaultValue(), "");
    EXPECT_EQ(again->toXmlText(), "<dir name=\"P\" value=\"\"><item name=\"kept\" value=\"3\"/>"
                                  "<item name=\"new\" value=\"4\"/><dir name=\"sub\" value=\"d\">"
                                  "<item name=\"deep\" value=\"5\"/></dir></dir>");
}

// Compares three states: the tree read earlier, the tree wanted now and the store as it stands.
// Only differences between the two trees are applied, so what others wrote in the meantime stays
// unless the same entry was changed here too.
TEST_F(RegistryKey, WriteChangesTouchesOnlyWhatChanged) {
    const std::string path = "HKEY_CURRENT_USER/Software/P";
    cRegistryKey::createPath(path + "/sub");
    cRegistryKey::createPath(path + "/gone");
    auto key = cRegistryKey::openPath(path, true);
    key->setValue("same", "1");
    key->setValue("changed", "2");
    key->setValue("removed", "3");
    cXMLObject before(key->toXmlText());
    // Written by someone else after `before` was read: not ours to touch.
    key->setValue("theirs", "4");
    key->setValue("same", "5");
    cXMLObject after("<dir name=\"P\" value=\"\"><item name=\"same\" value=\"1\"/>"
                     "<item name=\"changed\" value=\"6\"/><item name=\"added\" value=\"7\"/>"
                     "<dir name=\"sub\" value=\"\"><item name=\"deep\" value=\"8\"/></dir>"
                     "<dir name=\"new\" value=\"d\"/></dir>");
    // "same" is 1 in both trees, so the store's 5 stays. "changed" goes from 2 to 6, "removed" is
    // missing from the new tree and is deleted, "added" is new. "theirs" is in neither tree and is
    // left alone. Dirs follow the same rule: "gone" is deleted, "new" is made.
    key->writeChanges(&before, after);
    key.reset();
    // A changed value keeps its place in the enumeration and a new one comes last, hence "theirs"
    // before "added".
    EXPECT_EQ(valueNames(path),
              (std::vector<std::string>{"same=5", "changed=6", "theirs=4", "added=7"}));
    EXPECT_EQ(valueNames(path + "/sub"), (std::vector<std::string>{"deep=8"}));
    EXPECT_EQ(cRegistryKey::openPath(path + "/new", false)->defaultValue(), "d");
    EXPECT_THROW(cRegistryKey::openPath(path + "/gone", false), cRegistryKeyNotFoundError);

    cXMLObject odd("<dir><other>text</other></dir>");
    // The earlier tree may be null. An element that is neither item nor dir still raises.
    EXPECT_THROW(cRegistryKey::openPath(path, true)->writeChanges(nullptr, odd),
                 cRegistryUnexpectedXMLObjectError);
}

// Dirs as items: a changed default value is written, and a dir that someone else removed
// after `before` was read is made again with what is ours to write in it.
TEST_F(RegistryKey, WriteChangesWritesChangedAndVanishedDirs) {
    const std::string path = "HKEY_CURRENT_USER/Software/P";
    cRegistryKey::createPath(path + "/renamed");
    cRegistryKey::createPath(path + "/vanished");
    auto key = cRegistryKey::openPath(path, true);
    cXMLObject before(key->toXmlText());
    key.reset();
    auto parent = cRegistryKey::openPath(path, true);
    // "vanished" is now in both trees but not in the store. Comparing the trees alone shows no new
    // dir, only the new item "late", so the key has to be made again before that item can be
    // written.
    ASSERT_EQ(reg::deleteKey(parent->handle(), "vanished"), reg::Status::ok);
    parent.reset();
    cXMLObject after("<dir name=\"P\" value=\"\"><dir name=\"renamed\" value=\"r\"/>"
                     "<dir name=\"vanished\" value=\"\"><item name=\"late\" value=\"9\"/></dir>"
                     "<item name=\"after\" value=\"1\"/></dir>");
    // The temporary key lives until the end of this statement, so it is released before the checks
    // below open the same paths.
    cRegistryKey::openPath(path, true)->writeChanges(&before, after);
    EXPECT_EQ(cRegistryKey::openPath(path + "/renamed", false)->defaultValue(), "r");
    EXPECT_EQ(valueNames(path + "/vanished"), (std::vector<std::string>{"late=9"}));
    EXPECT_EQ(valueNames(path), (std::vector<std::string>{"after=1"}));
}

// Writing goes element by element and is not undone on an error: "a" comes before the unknown
// element and stays written, "b" comes after it and is never reached. The message carries the
// element's text, not its tag.
TEST_F(RegistryKey, WriteTreeStopsAtAnUnexpectedElement) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/P");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", true);
    cXMLObject tree("<dir><item name=\"a\" value=\"1\"/><other>text</other>"
                    "<item name=\"b\" value=\"2\"/></dir>");
    try {
        key->writeTree(tree);
        ADD_FAILURE() << "no error";
    } catch (const cRegistryUnexpectedXMLObjectError& e) {
        EXPECT_EQ(e.message(), "text");
    }
    key.reset();
    EXPECT_EQ(valueNames("HKEY_CURRENT_USER/Software/P"), (std::vector<std::string>{"a=1"}));
}

// clear() must get past entries it cannot delete. A loop that kept taking the first remaining
// entry until none was left would never end at "b" or "stuck". The values on both sides of "b"
// still go, and no error is raised.
TEST_F(RegistryKey, ClearEndsWhenDeletionsAreRefused) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/P/stuck");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", true);
    key->setValue("a", "1");
    key->setValue("b", "2");
    key->setValue("c", "3");
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string& name) {
        return (op == reg::Operation::deleteValue && name == "b") ||
               (op == reg::Operation::deleteKey && name == "stuck");
    });
    key->clear();
    reg::setRefusalHook(nullptr);
    key.reset();
    EXPECT_EQ(valueNames("HKEY_CURRENT_USER/Software/P"), (std::vector<std::string>{"b=2"}));
    auto stuck = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P/stuck", false);
    EXPECT_EQ(stuck->name(), "stuck");
}

// A tree with parts missing would look complete to the caller, and writing it back with writeTree
// would delete whatever it lacked. So a subkey that cannot be opened and values that cannot be
// enumerated both raise.
TEST_F(RegistryKey, UnreadableKeyRaisesInsteadOfAnsweringPartOfIt) {
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/P/hidden");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", false);
    reg::setRefusalHook([](reg::Operation op, const std::string&, const std::string& name) {
        return op == reg::Operation::open && name == "hidden";
    });
    EXPECT_THROW(key->toXmlText(), cRegistryKeyNotFoundError);
    reg::setRefusalHook([](reg::Operation op, const std::string& path, const std::string&) {
        // The path a hook receives starts below the root key, without HKEY_CURRENT_USER.
        return op == reg::Operation::enumerate && path == "Software/P";
    });
    EXPECT_THROW(key->toXmlText(), cRegistryError);
}

// Each string serves as both name and data, so both attributes need the encoding. The second
// string already looks encoded and must come back letter for letter, not as the characters it
// seems to stand for.
TEST_F(RegistryKey, SpecialCharactersSurviveTheTreeText) {
    const std::string odd[] = {
        "quote \" lt < gt > tab \t cr \r lf \n end",
        "&quot; &lt; &amp; &#10; & &x; &",
        "  leading and trailing blanks  ",
        "<!-- not a comment --> <?pi?>",
    };
    cRegistryKey::createPath("HKEY_CURRENT_USER/Software/P");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", true);
    for (const std::string& s : odd) key->setValue(s, s);
    key->createSubkey(odd[0], odd[1]);

    cXMLObject tree(key->toXmlText());
    // The key is rewritten from its own tree, so every text passes through encoding, parsing and
    // decoding before it is compared.
    key->writeTree(tree);
    key.reset();
    key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/P", false);
    for (const std::string& s : odd) EXPECT_EQ(key->valueText(s), s);
    // A value and a subkey share this name. The value wins: the answer is odd[0], not the subkey's
    // default value odd[1].
    EXPECT_EQ(key->valueText(odd[0]), odd[0]);
    auto sub = key->openSubPath(odd[0], false);
    EXPECT_EQ(sub->defaultValue(), odd[1]);
}

// An ampersand is encoded only where it would otherwise be read as the start of an encoded
// character, so "a & b" stays as it is. Decoding makes a single pass: "&amp;lt;" becomes "&lt;"
// and not "<".
TEST(RegistryText, EncodingLeavesOrdinaryTextAlone) {
    struct Case {
        std::string plain, encoded;
    } cases[] = {
        {"english", "english"},
        {"a & b", "a & b"},
        {"C:\\Plug-ins\\x.8bf", "C:\\Plug-ins\\x.8bf"},
        {"\"<>\t\r\n", "&quot;&lt;&gt;&#9;&#13;&#10;"},
        {"&lt;", "&amp;lt;"},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cRegistryKey::encodeText(c.plain), c.encoded) << c.plain;
        EXPECT_EQ(cRegistryKey::decodeText(c.encoded), c.plain) << c.encoded;
    }
}

TEST(RegistryError, Text) {
    EXPECT_EQ(cRegistryKeyNotFoundError("HKEY_X", 7).text(), "HKEY_X in line 7");
    EXPECT_EQ(cRegistryError("x", 0).text(), "x in line unknown");
}

} // namespace
