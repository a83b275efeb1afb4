/*
 * Exercises file access on real files, then the paths built beside a module and the message told
 * when a file could not be written. The file tests put known bytes in a temporary folder, open
 * them through cFile in one of three modes and check return values, size and the bytes left on
 * disk. The later tests work through process-wide state, a module handle and a message box
 * handler, which they set first and clear at the end so that later tests do not inherit it.
 */
#include "foundation/File.h"
#include "foundation/ModuleHandle.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own TempDir and may reuse
// names such as "f".
class File : public testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(File, WritingReplacesBytesWithoutEmptying) {
    std::string path = dir.file("f");
    testsupport::writeText(path, "abcdef");
    // Opening for writing keeps the old contents and starts at byte 0, so three bytes over
    // "abcdef" leave "xyzdef".
    cFile file(path, cFile::modeWrite);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.open()); // already open
    EXPECT_EQ(file.write("xyz", 3), 3);
    file.close();
    EXPECT_EQ(testsupport::readText(path), "xyzdef");

    // Reopening the same object starts at byte 0 again. truncate() cuts at the current position,
    // so after "12" the six bytes shrink to two.
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.write("12", 2), 2);
    EXPECT_TRUE(file.truncate());
    EXPECT_EQ(file.size(), 2);
    file.close();
    EXPECT_EQ(testsupport::readText(path), "12");
}

TEST_F(File, TransfersFollowTheMode) {
    std::string path = dir.file("f");
    testsupport::writeText(path, "data");
    struct Case {
        int mode;
        bool reads, writes;
        int64_t size;
    } cases[] = {{cFile::modeWrite, false, true, 4},
                 {cFile::modeRead, true, false, 4},
                 {cFile::modeReadWrite, true, true, 8}};
    // The cases share one file, so their order matters. In read-write mode the read moves the
    // position to 4 and the write lands behind it, giving 4 + 4 = 8 bytes; that row comes last
    // because the others expect to find 4. Each object is still open when its iteration ends, so
    // its destruction has to release the file for the next case.
    for (const Case& c : cases) {
        cFile file(path, c.mode);
        char buffer[8] = {};
        EXPECT_EQ(file.read(buffer, 4), -1) << "closed, mode " << c.mode;
        EXPECT_EQ(file.write("x", 1), -1) << "closed, mode " << c.mode;
        EXPECT_EQ(file.size(), -1);
        ASSERT_TRUE(file.open()) << c.mode;
        EXPECT_EQ(file.canRead(), c.reads);
        EXPECT_EQ(file.canWrite(), c.writes);
        EXPECT_EQ(file.read(buffer, 4), c.reads ? 4 : -1) << c.mode;
        EXPECT_EQ(file.write("DATA", 4), c.writes ? 4 : -1) << c.mode;
        EXPECT_EQ(file.truncate(), c.writes) << c.mode;
        EXPECT_EQ(file.size(), c.size) << c.mode;
    }
}

TEST_F(File, OnlyWritingCreatesAMissingFile) {
    cFile reader(dir.file("missing"), cFile::modeRead);
    EXPECT_FALSE(reader.open());
    EXPECT_EQ(reader.openError(), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    cFile writer(dir.file("made"), cFile::modeWrite);
    ASSERT_TRUE(writer.open());
    EXPECT_EQ(writer.size(), 0);
    cFile both(dir.file("both"), cFile::modeReadWrite);
    EXPECT_TRUE(both.open());
    EXPECT_TRUE(std::filesystem::exists(dir.file("both")));
}

// Only two readers may hold the file together; a writer on either side makes the second open fail.
// Both objects live in this one process, so the rule has to hold between cFile objects and not
// merely between processes.
TEST_F(File, SharingRules) {
    std::string path = dir.file("shared");
    testsupport::writeText(path, "x");
    struct Case {
        int first, second;
        bool both;
    } cases[] = {
        {cFile::modeRead, cFile::modeRead, true},
        {cFile::modeRead, cFile::modeWrite, false},
        {cFile::modeWrite, cFile::modeRead, false},
        {cFile::modeWrite, cFile::modeWrite, false},
        {cFile::modeReadWrite, cFile::modeRead, false},
        {cFile::modeRead, cFile::modeReadWrite, false},
    };
    for (const Case& c : cases) {
        cFile a(path, c.first), b(path, c.second);
        ASSERT_TRUE(a.open());
        EXPECT_EQ(b.open(), c.both) << c.first << " then " << c.second;
        // The object that was refused must be able to open once the first lets go, so a failed
        // open may not leave it unusable.
        a.close();
        EXPECT_TRUE(b.open()) << "after close: " << c.first << " then " << c.second;
    }
}

TEST_F(File, OverlongPathIsNotOpened) {
    std::string base = dir.path() + "/";
    // The limit counts the whole path, folder included: 260 characters open, 261 do not. The
    // subtraction is unsigned, so the temporary folder's path has to be shorter than 260.
    std::string at260 = base + std::string(260 - base.size(), 'a');
    std::string at261 = base + std::string(261 - base.size(), 'b');
    ASSERT_EQ(at261.size(), 261u);
    cFile ok(at260, cFile::modeReadWrite);
    EXPECT_TRUE(ok.open());
    cFile tooLong(at261, cFile::modeReadWrite);
    EXPECT_FALSE(tooLong.open());
    char buffer[4];
    EXPECT_EQ(tooLong.write("x", 1), -1);
    EXPECT_EQ(tooLong.read(buffer, 1), -1);
    EXPECT_EQ(tooLong.size(), -1);
    EXPECT_FALSE(std::filesystem::exists(at261));
}

// The name replaces what follows the last slash, so "/a/b/c/y.8bf" with "x" gives "/a/b/c/x". A
// null name asks for the module's own path.
TEST(ModulePath, BesideTheModule) {
    struct Case {
        const char* module;
        const char* name;
        const char* path;
    } cases[] = {
        {"/plug-ins/y.8bf", "x.cfg", "/plug-ins/x.cfg"},
        {"/plug-ins/y.8bf", nullptr, "/plug-ins/y.8bf"},
        {"/a/b/c/y.8bf", "x", "/a/b/c/x"},
        {"/y.8bf", "x.cfg", ""}, // a "/" at index 0 is no folder
        {"a/y.8bf", "x.cfg", ""},
        {"ab/y.8bf", "x.cfg", "ab/x.cfg"},
        {"y.8bf", "x.cfg", ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, hence the substitute text in the failure
        // message.
        EXPECT_EQ(cModulePath::pathBeside(c.module, c.name), c.path)
            << c.module << " " << (c.name ? c.name : "(null)");
    }
    EXPECT_EQ(cModulePath::folderOf("/plug-ins/y.8bf"), "/plug-ins");
}

TEST(ModulePath, OfTheRunningModule) {
    setModuleHandle(platform::thisModule());
    // The expected path comes from Linux's link to the running executable, which is the module
    // this test is linked into.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(cModulePath().path(), self);
    EXPECT_EQ(cModulePath().path("x.cfg"), cModulePath::folderOf(self) + "/x.cfg");
    // Without a handle there is no folder to place the configuration file in, so reading yields no
    // value and writing reports failure.
    clearModuleHandle();
    EXPECT_EQ(cModulePath().path(), "");
    EXPECT_FALSE(cConfigFile("x.cfg").read().has_value());
    EXPECT_FALSE(cConfigFile("x.cfg").write("text"));
}

// A file not written is told with the control characters of its name escaped, its backslashes
// as they are, and so is every part of it that the reason names, such as its folder, so that the
// line stays one and shows the name as every other message does.
TEST(NotWritten, TheNameAndItsFolderAreShownEscaped) {
    std::vector<std::string> told;
    // The handler stands in for the real box and answers OK at once. It holds a reference to the
    // local vector, so it has to be removed before that vector goes out of scope.
    platform::setMessageBoxHandler(
        [&told](const void*, const std::string& text, const std::string&, unsigned) {
            told.push_back(text);
            return int(platform::answerOk);
        });
    // The line feed and tab must come out as a backslash and a letter, while the real backslash
    // before "y" stays single.
    const std::string folder = "/p/plug\nins\tx\\y";
    const std::string path = folder + "/Xaltor.cfg";
    const std::string shownFolder = "/p/plug\\nins\\tx\\y";
    const std::string shown = shownFolder + "/Xaltor.cfg";
    struct Case {
        std::string why, said;
    } cases[] = {
        {"Input/output error", shown + ": Input/output error"},
        {path + ": held by another process", shown + ": held by another process"},
        {path + ": cannot write in " + folder + " (Read-only file system)",
         shown + ": cannot write in " + shownFolder + " (Read-only file system)"},
    };
    const int owner = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        told.clear();
        tellNotWritten(&owner, "The state file was not written.", path, c.why);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "The state file was not written.\n" + c.said);
    }
    platform::setMessageBoxHandler(nullptr);
}

} // namespace
