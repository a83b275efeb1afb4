/*
 * Checks how the platform layer opens, reads, creates and replaces files, using real files,
 * folders, links and named pipes in a temporary folder. Opening a named pipe can block until
 * another process opens its other end, so the tests that touch one run under a time limit and a
 * hang becomes a failure. Failures are checked by their message or errno as well as by the result,
 * since callers can see these too.
 */
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "support/Bounded.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::readText;
using testsupport::writeText;

class PlatformFile : public testing::Test {
protected:
    testsupport::TempDir dir;

    // Creates a named pipe and returns its path. It uses EXPECT because a fatal ASSERT can't be
    // used in a function that returns a value.
    std::string fifo(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        return path;
    }
};

TEST_F(PlatformFile, OnlyRegularFilesOpenForReadingAndNothingWaits) {
    writeText(dir.file("file"), "abc");
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_symlink(dir.file("file"), dir.file("link"));
    // The pipe is created while this table is being initialised, so it exists before openAll runs.
    struct Case {
        std::string path;
        bool opens;
        const char* why;
        int error;
    } cases[] = {
        {dir.file("file"), true, "", 0},
        {dir.file("link"), true, "", 0}, // reading may follow a link to a file
        {dir.file("folder"), false, "is a folder", EISDIR},
        {fifo("pipe"), false, "is a named pipe", EINVAL},
        {"/dev/null", false, "is a device", EINVAL},
        {dir.file("missing"), false, "No such file or directory", ENOENT},
    };
    const auto openAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            std::string why;
            // Clears any earlier error, so that the value compared below comes from this call.
            errno = 0;
            const int fd = platform::openRegularFile(c.path, why);
            EXPECT_EQ(fd >= 0, c.opens);
            if (fd >= 0) {
                // Blocking again once it is known to be a file.
                EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
                // Four zeroed bytes for a read of three: the last one stays as the terminator that
                // the string comparison needs.
                char text[4] = {};
                EXPECT_EQ(::read(fd, text, 3), 3);
                EXPECT_STREQ(text, "abc");
                ::close(fd);
                continue;
            }
            // Both are checked: the text is for the user, while errno lets code tell the causes
            // apart. A device and a pipe share EINVAL and differ only in the text.
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(errno, c.error);
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, openAll));
}

TEST_F(PlatformFile, WholeFilesReadUpToTheirLimit) {
    // More than one read's worth, so that the limit falls inside a later read.
    const std::string text(100000, 'x');
    writeText(dir.file("file"), text);
    std::filesystem::create_directory(dir.file("folder"));
    // The limit is inclusive: 100000 bytes pass with a limit of 100000 and are too large with
    // 99999.
    struct Case {
        std::string path;
        std::size_t maxBytes;
        platform::WholeFile result;
        const char* why;
        int error; // kept for callers that tell a folder from a missing file
    } cases[] = {
        {dir.file("file"), text.size(), platform::WholeFile::read, "", 0},
        {dir.file("file"), text.size() - 1, platform::WholeFile::tooLarge,
         "larger than 99999 bytes", 0},
        {dir.file("folder"), text.size(), platform::WholeFile::notOpened, "is a folder", EISDIR},
        {dir.file("missing"), text.size(), platform::WholeFile::notOpened,
         "No such file or directory", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.maxBytes));
        // Starts with old content, so a reader that appended to the vector instead of replacing it
        // would fail the comparison.
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string why;
        errno = 0;
        EXPECT_EQ(platform::readRegularFile(c.path, c.maxBytes, bytes, why), c.result);
        EXPECT_EQ(why, c.why);
        if (c.result == platform::WholeFile::read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
        } else if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST_F(PlatformFile, FileOpensNoNamedPipeInAnyMode) {
    const std::string pipe = fifo("state.cfg");
    const auto openAll = [&] {
        for (auto access : {platform::File::readAccess, platform::File::writeAccess,
                            platform::File::readWriteAccess, platform::File::noAccess}) {
            platform::File file;
            EXPECT_FALSE(file.open(pipe, access)) << access;
            EXPECT_FALSE(file.isOpen());
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, openAll));
    // The pipe must also survive the attempts, as a writing mode could have put a regular file in
    // its place. lstat looks at the name itself and follows no link.
    struct stat st;
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(PlatformFile, TemporaryFilesAreNewFilesBesideTheTarget) {
    // An O_PATH descriptor only marks a place in the file tree and can't be read, yet it is enough
    // for creating files relative to it.
    const int folder = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string temporary;
        const int fd = platform::createTemporaryIn(folder, "out.png", 0644, temporary);
        ASSERT_GE(fd, 0);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(temporary.rfind(".out.png.tmp-", 0), 0u) << temporary;
        EXPECT_TRUE(std::filesystem::exists(dir.file(temporary)));
        struct stat st;
        ASSERT_EQ(::fstat(fd, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        // Neither group nor others may write. The requested 0644 has no such bits, and a umask can
        // only remove more.
        EXPECT_EQ(st.st_mode & 0022, 0u);
        ::close(fd);
        names.insert(temporary);
    }
    // A repeated name would collapse in the set and make the count smaller than 20.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    ::close(folder);

    // The preset text shows that a failed call empties the name instead of leaving an old one that
    // a caller might use.
    std::string temporary = "unchanged";
    errno = 0;
    EXPECT_EQ(platform::createTemporaryIn(-1, "x", 0644, temporary), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(temporary, "");
}

TEST_F(PlatformFile, ReplacingALinkReplacesTheLinkAndNotItsTarget) {
    writeText(dir.file("victim"), "precious");
    std::filesystem::create_symlink(dir.file("victim"), dir.file("state.cfg"));
    // Writing through the link would change the victim's text; replacing the directory entry
    // leaves it alone and turns state.cfg into a regular file.
    ASSERT_TRUE(platform::replaceFile(dir.file("state.cfg"), "new", 3));
    EXPECT_EQ(readText(dir.file("victim")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("state.cfg")));
    EXPECT_EQ(readText(dir.file("state.cfg")), "new");

    // Nothing is left beside it but the two files.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The victim and state.cfg; a third entry would be a temporary file left behind.
    EXPECT_EQ(entries, 2);
}

TEST_F(PlatformFile, ANamedPipeInTheTargetsPlaceIsNotReplaced) {
    const std::string pipe = fifo("state.cfg");
    const auto replace = [&] {
        EXPECT_FALSE(platform::replaceFile(pipe, "new", 3));
        // The message starts with the path, unlike the bare reason that openRegularFile returns.
        EXPECT_EQ(platform::lastErrorText(), pipe + ": is a named pipe");
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, replace));
    struct stat st;
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
