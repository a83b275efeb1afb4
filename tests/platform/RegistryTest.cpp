/*
 * Exercises the platform::registry store through its public calls and compares its answers, or the
 * text file it writes, with what is expected. The fixture sets up a folder and the current-user
 * root; tests build keys with create() and list them with valueNames(). A change stays pending in
 * memory until a flush or the close of the last open key writes it, so handles have to be closed
 * before the file is read. Several tests put a damaged file, a folder or another writer's file in
 * the store's way first.
 */
#include "platform/Registry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reg = platform::registry;
using reg::Status;

namespace {

// Counts up from index 0 until enumValue answers anything but ok, so a failing enumeration ends
// the list just as its real end does.
std::vector<std::string> valueNames(reg::Key key) {
    std::vector<std::string> names;
    std::string name, data;
    for (uint32_t i = 0; reg::enumValue(key, i, name, data) == Status::ok; ++i) {
        names.push_back(name);
    }
    return names;
}

class Registry : public testing::Test {
protected:
    testsupport::RegistryDir dir;
    reg::Key user = reg::root(reg::Root::currentUser);

    std::string userFile() const { return dir.file("current_user.registry"); }

    // Makes each part of a '/'-separated path below user and returns the last key open; the caller
    // must close it. For "Software/Maker" it creates Software, creates Maker inside it, closes
    // Software and returns Maker. An empty path gives back user itself.
    reg::Key create(const std::string& path) {
        reg::Key key = user;
        std::stringstream parts(path);
        std::string part;
        while (std::getline(parts, part, '/')) {
            reg::Key next = nullptr;
            EXPECT_EQ(reg::createKey(key, part, next), Status::ok) << part;
            // The child is already open when its parent closes, so the last open key is not closed
            // halfway down the path. The shared root is left alone.
            if (key != user) reg::closeKey(key);
            key = next;
        }
        return key;
    }
};

TEST_F(Registry, ValuesKeepCreationOrderAndMatchWithoutCase) {
    reg::Key key = create("Software/Maker");
    EXPECT_EQ(reg::setValue(key, "zeta", "1"), Status::ok);
    EXPECT_EQ(reg::setValue(key, "Alpha", "2"), Status::ok);
    EXPECT_EQ(reg::setValue(key, "ZETA", "3"), Status::ok); // replaces in place
    // Setting "ZETA" changed the data of zeta but neither its place nor its first spelling.
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"zeta", "Alpha"}));
    std::string data;
    EXPECT_EQ(reg::queryValue(key, "alpha", data), Status::ok);
    EXPECT_EQ(data, "2");
    EXPECT_EQ(reg::queryValue(key, "zeta", data), Status::ok);
    EXPECT_EQ(data, "3");
    EXPECT_EQ(reg::queryValue(key, "missing", data), Status::notFound);
    reg::closeKey(key);

    reg::Key again = nullptr;
    ASSERT_EQ(reg::openKey(user, "SOFTWARE", false, again), Status::ok);
    reg::Key maker = nullptr;
    ASSERT_EQ(reg::openKey(again, "maker", false, maker), Status::ok);
    reg::closeKey(again);
    EXPECT_EQ(valueNames(maker), (std::vector<std::string>{"zeta", "Alpha"}));
    reg::closeKey(maker);
}

TEST_F(Registry, DeletedValuesAndKeysLeaveTheOrderOfTheRest) {
    reg::Key key = create("Software/Maker");
    for (const char* name : {"a", "b", "c", "d"}) reg::setValue(key, name, name);
    EXPECT_EQ(reg::deleteValue(key, "B"), Status::ok);
    EXPECT_EQ(reg::deleteValue(key, "b"), Status::notFound);
    std::string name, data;
    // With b gone the indices close up to a, c, d, so index 1 is c; its data equals its name,
    // which makes "cc".
    EXPECT_EQ(reg::enumValue(key, 1, name, data), Status::ok);
    EXPECT_EQ(name + data, "cc");
    reg::setValue(key, "b", "again"); // made anew: at the end
    EXPECT_EQ(reg::deleteValue(key, "d"), Status::ok);
    // Step by step: a c d, then a c d b, then a c b.
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"a", "c", "b"}));
    for (const char* sub : {"x", "y", "z"}) {
        reg::Key made = nullptr;
        reg::createKey(key, sub, made);
        reg::closeKey(made);
    }
    EXPECT_EQ(reg::deleteKey(key, "Y"), Status::ok);
    EXPECT_EQ(reg::enumKey(key, 1, name), Status::ok);
    EXPECT_EQ(name, "z");
    EXPECT_EQ(reg::enumKey(key, 2, name), Status::noMoreItems);
    reg::closeKey(key);
    // And so they are written.
    reg::Key again = create("Software/Maker");
    EXPECT_EQ(valueNames(again), (std::vector<std::string>{"a", "c", "b"}));
    reg::closeKey(again);
}

TEST_F(Registry, ChangesReachTheFileWhenTheLastKeyCloses) {
    reg::Key key = create("Software/Maker");
    reg::setValue(key, "a", "1");
    EXPECT_EQ(testsupport::readText(userFile()), "");
    reg::closeKey(key);
    // Each key line carries the whole path from the root, and Software has a line of its own
    // though it holds no values.
    EXPECT_EQ(testsupport::readText(userFile()),
              "tintora-registry 1\nkey \"Software\"\nkey \"Software\" \"Maker\"\n"
              "value \"a\" \"1\"\n");
    // Nothing else is left in the folder but the lock file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename();
        EXPECT_TRUE(name == "current_user.registry" || name == "current_user.registry.lock")
            << name;
    }
}

TEST_F(Registry, EveryByteOfNamesAndDataSurvives) {
    // Holds characters the file format itself uses (quote, backslash, line break), control bytes
    // and a trailing blank. It has no '/', so create() makes one key of it, not a path.
    std::string odd = "q\"uote\\ <tag> \t tab\r\nline \x01\x7f end ";
    reg::Key key = create(odd);
    reg::setValue(key, odd, odd);
    reg::setValue(key, "", "default");
    reg::closeKey(key);

    reg::Key back = nullptr;
    ASSERT_EQ(reg::openKey(user, odd, false, back), Status::ok);
    std::string name, data;
    ASSERT_EQ(reg::enumValue(back, 0, name, data), Status::ok);
    EXPECT_EQ(name, odd);
    EXPECT_EQ(data, odd);
    ASSERT_EQ(reg::enumValue(back, 1, name, data), Status::ok);
    EXPECT_EQ(name, "");
    EXPECT_EQ(data, "default");
    reg::closeKey(back);
}

TEST_F(Registry, PendingChangesMergeWithAnotherWritersFile) {
    reg::Key mine = create("Software/Mine");
    reg::setValue(mine, "x", "1");
    // Meanwhile another process wrote its own key.
    testsupport::writeText(userFile(),
                           "tintora-registry 1\nkey \"Software\" \"Theirs\"\nvalue \"y\" \"2\"\n");
    // The close applies the pending change on top of what the file holds now: Theirs comes first
    // at index 0 and Mine is added at index 1. Writing out memory alone would lose Theirs.
    reg::closeKey(mine);

    reg::Key theirs = nullptr;
    ASSERT_EQ(reg::openKey(user, "Software", false, theirs), Status::ok);
    std::string name;
    ASSERT_EQ(reg::enumKey(theirs, 0, name), Status::ok);
    EXPECT_EQ(name, "Theirs");
    ASSERT_EQ(reg::enumKey(theirs, 1, name), Status::ok);
    EXPECT_EQ(name, "Mine");
    EXPECT_EQ(reg::enumKey(theirs, 2, name), Status::noMoreItems);
    reg::closeKey(theirs);
}

TEST_F(Registry, OpeningReadsTheFileAfresh) {
    reg::Key key = create("Software");
    reg::closeKey(key);
    testsupport::writeText(userFile(),
                           "tintora-registry 1\nkey \"Software\"\nvalue \"v\" \"fresh\"\n");
    reg::Key again = nullptr;
    ASSERT_EQ(reg::openKey(user, "Software", false, again), Status::ok);
    std::string data;
    EXPECT_EQ(reg::queryValue(again, "v", data), Status::ok);
    EXPECT_EQ(data, "fresh");
    reg::closeKey(again);
}

TEST_F(Registry, DamagedFilesReadAsFarAsTheyCanAndAreKeptAside) {
    std::string deepKey;
    for (int i = 0; i < 65; ++i) deepKey += " \"Software\"";
    // A case lists the values that should still be found under Software. A broken value line costs
    // just itself: after the unclosed "1 the next line still yields b. A broken key line also
    // costs the values after it, because c would otherwise land in Software, the key before it.
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> values; // of Software
    } cases[] = {
        {"garbage", std::string("\x00\xff\x13garbage\n\"\\", 12), {}},
        {"no header", "key \"Software\"\nvalue \"a\" \"1\"\n", {}},
        {"bad value line skipped",
         "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"1\nvalue \"b\" \"2\"\n",
         {"b"}},
        {"values after a bad key line skipped",
         "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"1\"\nkey \"Soft\nvalue \"c\" \"3\"\n",
         {"a"}},
        {"bad escape", "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"\\q\"\n", {}},
        {"truncated hex", "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"\\x4", {}},
        {"too deep", "tintora-registry 1\nkey" + deepKey + "\nvalue \"a\" \"1\"\n", {}},
        // A key without a name would be its parent again, enumerated without end.
        {"empty key name",
         "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"1\"\nkey \"Software\" \"\"\n"
         "value \"b\" \"2\"\n",
         {"a"}},
        {"too large",
         "tintora-registry 1\nkey \"Software\"\nvalue \"a\" \"" + std::string(1 << 20, 'x') +
             "\"\n",
         {}},
    };
    for (const Case& c : cases) {
        testsupport::writeText(userFile(), c.file);
        reg::Key key = nullptr;
        Status s = reg::openKey(user, "Software", false, key);
        // With nothing to recover, the key may be missing or be there without values; both count
        // as right. A missing key gave no handle to close.
        if (c.values.empty() && s == Status::notFound) continue;
        ASSERT_EQ(s, Status::ok) << c.what;
        EXPECT_EQ(valueNames(key), c.values) << c.what;
        std::string subkey;
        EXPECT_EQ(reg::enumKey(key, 0, subkey), Status::noMoreItems) << c.what;
        reg::closeKey(key);
    }

    testsupport::writeText(userFile(), "damaged");
    reg::Key key = create("Software");
    reg::setValue(key, "a", "1");
    reg::closeKey(key);
    EXPECT_EQ(testsupport::readText(userFile() + ".damaged"), "damaged");
    EXPECT_NE(testsupport::readText(userFile()).find("value \"a\" \"1\""), std::string::npos);
}

TEST_F(Registry, UnreadableFileIsNotReplaced) {
    // A folder where the file should be cannot be read, whoever runs the test.
    std::filesystem::create_directory(userFile());
    testsupport::writeText(userFile() + "/inside", "kept");
    reg::Key key = nullptr;
    ASSERT_EQ(reg::createKey(user, "Software", key), Status::ok);
    reg::setValue(key, "new", "2");
    EXPECT_EQ(reg::flushKey(key), Status::ioError);
    // The failed flush keeps the change pending, so the close tries to write it again and fails
    // again.
    EXPECT_EQ(reg::closeKey(key), Status::ioError);
    EXPECT_EQ(testsupport::readText(userFile() + "/inside"), "kept");
}

// The store's last write, when the program ends, may fail as any other: it still has its
// failure's words to write them into.
TEST_F(Registry, AFailedWriteAtTheEndOfTheProgramEndsItCleanly) {
    std::filesystem::create_directory(userFile());
    // Output still buffered at the fork would exist in both processes and be printed twice once
    // the child exits.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reg::Key key = nullptr;
        const bool pending = reg::createKey(user, "Software", key) == Status::ok &&
                             reg::closeKey(key) == Status::ioError;
        // std::exit destroys static objects but neither locals nor the fixture, so the child
        // leaves the test folder to its parent. Code 3 means the set-up did not leave a pending
        // change.
        std::exit(pending ? 0 : 3); // the store writes the change again as the program ends
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED rules out death by a signal, such as an abort during the exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(Registry, RefusedOperations) {
    reg::Key key = create("Software/Parent/Child");
    reg::closeKey(key);
    reg::Key parent = nullptr;
    ASSERT_EQ(reg::openKey(user, "Software", false, parent), Status::ok);
    reg::Key child = nullptr;
    EXPECT_EQ(reg::createKey(parent, "New", child), Status::accessDenied);
    EXPECT_EQ(reg::setValue(parent, "v", "1"), Status::accessDenied);
    EXPECT_EQ(reg::deleteKey(parent, "Parent"), Status::accessDenied);
    reg::closeKey(parent);

    ASSERT_EQ(reg::openKey(user, "Software", true, parent), Status::ok);
    // The key is writable now, so this refusal has another cause: Parent still holds Child. A tree
    // has to be deleted from its leaves up.
    EXPECT_EQ(reg::deleteKey(parent, "Parent"), Status::accessDenied); // has a subkey
    EXPECT_EQ(reg::deleteKey(parent, "Nothing"), Status::notFound);
    EXPECT_EQ(reg::deleteValue(parent, "nothing"), Status::notFound);
    EXPECT_EQ(reg::openKey(parent, "Nothing", false, child), Status::notFound);
    EXPECT_EQ(child, nullptr);
    reg::closeKey(parent);
    EXPECT_EQ(reg::openKey(nullptr, "x", false, child), Status::invalidHandle);
}

TEST_F(Registry, RefusalHookRefusesWhatItNames) {
    reg::Key key = create("Software/Parent/Child");
    reg::setValue(key, "v", "1");
    reg::closeKey(key);
    std::vector<std::string> asked;
    // Returning true refuses the operation. This hook turns down writable opens and enumeration,
    // so the read-only open and the create below still pass. It holds asked by reference and must
    // be taken away before the test returns.
    reg::setRefusalHook([&](reg::Operation op, const std::string& path, const std::string& name) {
        asked.push_back(path + "|" + name);
        return op == reg::Operation::openWritable || op == reg::Operation::enumerate;
    });
    reg::Key parent = nullptr;
    EXPECT_EQ(reg::openKey(user, "Software", true, parent), Status::accessDenied);
    ASSERT_EQ(reg::openKey(user, "Software", false, parent), Status::ok);
    std::string name;
    EXPECT_EQ(reg::enumKey(parent, 0, name), Status::accessDenied);
    reg::Key child = nullptr;
    EXPECT_EQ(reg::createKey(user, "Other", child), Status::ok);
    reg::closeKey(child);
    reg::closeKey(parent);
    reg::setRefusalHook(nullptr);
    // The path is that of the key the call starts from, empty for the root, and the name is the
    // one asked for.
    EXPECT_EQ(asked.front(), "|Software");
    EXPECT_EQ(reg::openKey(user, "Software", true, parent), Status::ok);
    reg::closeKey(parent);
}

TEST_F(Registry, UnwritableFolderReportsAnError) {
    // No folder can be made below a plain file, so blocked/sub fails whatever rights the test runs
    // with.
    std::string blocked = dir.file("blocked");
    testsupport::writeText(blocked, "a file where a folder should be");
    ::setenv("TINTORA_REGISTRY_DIR", (blocked + "/sub").c_str(), 1);
    reg::Key key = nullptr;
    ASSERT_EQ(reg::createKey(user, "Software", key), Status::ok);
    EXPECT_EQ(reg::flushKey(key), Status::ioError);
    ::setenv("TINTORA_REGISTRY_DIR", dir.path().c_str(), 1);
    // The change is still pending and reaches the good folder.
    EXPECT_EQ(reg::closeKey(key), Status::ok);
    // The text is in the good folder, so the close looked up the directory again instead of
    // keeping the one that failed.
    EXPECT_NE(testsupport::readText(userFile()).find("key \"Software\""), std::string::npos);
}

TEST(RegistryDirectory, FromTheEnvironment) {
    // The values are copied into strings because a later setenv or unsetenv may invalidate the
    // pointer getenv gave.
    const char* saved = std::getenv("TINTORA_REGISTRY_DIR");
    std::string keep = saved != nullptr ? saved : "";
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    std::string keepConfig = savedConfig != nullptr ? savedConfig : "";

    ::setenv("TINTORA_REGISTRY_DIR", "/somewhere/reg", 1);
    EXPECT_EQ(reg::directory(), "/somewhere/reg");
    ::unsetenv("TINTORA_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", "/config", 1);
    EXPECT_EQ(reg::directory(), "/config/tintora");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is passed over in favour of .config below HOME, which must be set
    // for this test.
    EXPECT_EQ(reg::directory(), std::string(std::getenv("HOME")) + "/.config/tintora");

    // TINTORA_REGISTRY_DIR is already unset here, so it needs no else branch; XDG_CONFIG_HOME
    // still holds "relative" and has to be unset if it was before.
    if (saved != nullptr) ::setenv("TINTORA_REGISTRY_DIR", keep.c_str(), 1);
    if (savedConfig != nullptr) {
        ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
