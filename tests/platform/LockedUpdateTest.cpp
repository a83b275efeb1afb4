// A file shared by processes and changed in part under its lock: what each update starts from,
// what is kept aside or left alone, what is left beside the file, and two processes updating
// one file at once.
#include "platform/LockedUpdate.h"
#include "platform/MessageBox.h"
#include "support/Bounded.h"
#include "support/SpecialFiles.h"
#include "support/StepByStep.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace {

using testsupport::readText;
using testsupport::writeText;

// Adds a line to the text as it stands.
platform::Merge addLine(const std::string& line) {
    return [line](const std::string* standing, std::string& merged) {
        merged = (standing != nullptr ? *standing : std::string()) + line + "\n";
        return true;
    };
}

class LockedUpdate : public testing::Test {
protected:
    testsupport::TempDir dir;
    const std::string path = dir.file("shared.cfg");
};

TEST_F(LockedUpdate, EachUpdateStartsFromTheFileAsItStandsAndKeepsItsPermissions) {
    bool sawNothing = false;
    EXPECT_TRUE(platform::updateLocked(path, 100, [&](const std::string* standing, std::string& m) {
        sawNothing = standing == nullptr;
        m = "one\n";
        return true;
    }));
    EXPECT_TRUE(sawNothing);
    EXPECT_TRUE(platform::updateLocked(path, 100, addLine("two")));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_TRUE(platform::updateLocked(path, 100, addLine("three")));
    EXPECT_EQ(readText(path), "one\ntwo\nthree\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Beside the file only its lock stays: no temporary, nothing kept aside.
    EXPECT_EQ(testsupport::filesIn(dir.path()),
              (std::set<std::string>{"shared.cfg", "shared.cfg.lock"}));
}

TEST_F(LockedUpdate, WhatDoesNotReadIsKeptAsideAndWhatCannotBeReadIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool readsWhole; // what merge answers
        bool merged;     // whether merge was asked at all
        bool replaced;
        std::string aside;  // the content of PATH.damaged afterwards, "-" for none
        std::string reason; // in lastErrorText after a refusal, after "PATH: "
    };
    const std::string large(200, 'x');
    const Case cases[] = {
        {"damaged", [](const std::string& p) { writeText(p, "garbage"); }, false, true, true,
         "garbage", ""},
        {"too large to be ours", [&](const std::string& p) { writeText(p, large); }, true, true,
         true, large, ""},
        {"damaged, where nothing can be kept aside",
         [](const std::string& p) {
             writeText(p, "garbage");
             std::filesystem::create_directory(p + ".damaged");
             writeText(p + ".damaged/inside", "kept");
         },
         false, true, false, "-", "is a folder"},
        {"a folder",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             writeText(p + "/inside", "kept");
         },
         true, false, false, "-", "is a folder"},
        // Reading it must not wait for a writer that never comes.
        {"a named pipe", [](const std::string& p) { EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         true, false, false, "-", "is a named pipe"},
    };
    const auto updateAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            testsupport::TempDir folder;
            const std::string at = folder.file("shared.cfg");
            c.make(at);
            bool merged = false;
            const bool replaced =
                platform::updateLocked(at, 100, [&](const std::string*, std::string& out) {
                    merged = true;
                    out = "new";
                    return c.readsWhole;
                });
            EXPECT_EQ(replaced, c.replaced);
            if (replaced) {
                EXPECT_EQ(readText(at), "new");
            } else {
                EXPECT_NE(platform::lastErrorText().find(at), std::string::npos)
                    << platform::lastErrorText();
                EXPECT_NE(platform::lastErrorText().find(": " + c.reason), std::string::npos)
                    << platform::lastErrorText();
            }
            // What cannot be read is never given to merge.
            EXPECT_EQ(merged, c.merged);
            if (std::filesystem::is_directory(at)) {
                EXPECT_EQ(readText(at + "/inside"), "kept");
            }
            if (std::filesystem::is_directory(at + ".damaged")) {
                EXPECT_EQ(readText(at + ".damaged/inside"), "kept");
            } else if (c.aside == "-") {
                EXPECT_FALSE(std::filesystem::exists(at + ".damaged"));
            } else {
                EXPECT_EQ(readText(at + ".damaged"), c.aside);
            }
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(60, updateAll));
}

TEST_F(LockedUpdate, WhatIsKeptAsideIsNoMoreReadableThanItWas) {
    // A damaged file that others may not read, over an older copy kept aside that all may read;
    // and a link to a private file elsewhere.
    writeText(path, "garbage");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeText(path + ".damaged", "older");
    ASSERT_EQ(::chmod((path + ".damaged").c_str(), 0644), 0);
    const testsupport::TempDir elsewhere;
    writeText(elsewhere.file("private.cfg"), "private garbage");
    ASSERT_EQ(::chmod(elsewhere.file("private.cfg").c_str(), 0600), 0);
    const std::string linked = dir.file("linked.cfg");
    std::filesystem::create_symlink(elsewhere.file("private.cfg"), linked);
    const platform::Merge damaged = [](const std::string*, std::string& merged) {
        merged = "new\n";
        return false;
    };
    const struct {
        std::string at, kept;
        mode_t mode;
    } cases[] = {{path, "garbage", 0640}, {linked, "private garbage", 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        ASSERT_TRUE(platform::updateLocked(c.at, 100, damaged)) << platform::lastErrorText();
        EXPECT_EQ(readText(c.at + ".damaged"), c.kept);
        EXPECT_EQ(testsupport::modeOf(c.at + ".damaged") & 07777, c.mode);
    }
}

TEST_F(LockedUpdate, WhatIsKeptAsideIsNeverMoreReadableOnItsWay) {
    // Its temporary, from the moment it stands, under a mask that leaves new files readable.
    writeText(path, "private garbage");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const int first = testsupport::firstModeOfNewFile(dir.path(), ".damaged.tmp-", 022, [&] {
        platform::updateLocked(path, 100, [](const std::string*, std::string& merged) {
            merged = "new\n";
            return false;
        });
    });
    if (first == testsupport::kCannotTrace) GTEST_SKIP() << "no process may be traced here";
    ASSERT_GE(first, 0) << "nothing was kept aside";
    EXPECT_EQ(first & ~0600, 0) << std::oct << first;
}

TEST_F(LockedUpdate, UpdatesOfTwoProcessesAtOnceAreAllKept) {
    const int each = 150;
    const auto both = [&] {
        const auto addMany = [&](const std::string& who) {
            for (int i = 0; i < each; ++i) {
                if (!platform::updateLocked(path, 1 << 20, addLine(who + std::to_string(i))))
                    return false;
            }
            return true;
        };
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) ::_exit(addMany("b") ? 0 : 1);
        EXPECT_TRUE(addMany("a")) << platform::lastErrorText();
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    EXPECT_TRUE(testsupport::finishesWithin(120, both));
    std::set<std::string> lines;
    std::istringstream text(readText(path));
    for (std::string line; std::getline(text, line);) lines.insert(line);
    for (const char* who : {"a", "b"})
        for (int i = 0; i < each; ++i)
            EXPECT_EQ(lines.count(who + std::to_string(i)), 1u) << "lost " << who << i;
    EXPECT_EQ(lines.size(), 2u * each);
}

// A writer that holds the lock and does not let go (stopped, stuck) is waited for, but not
// without end: the update fails and says so, and the file stays as it was.
TEST_F(LockedUpdate, ALockHeldWithoutEndIsWaitedForOnlySoLong) {
    writeText(path, "before\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ::write(ready[1], "h", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    const auto update = [&] {
        EXPECT_FALSE(
            platform::updateLocked(path, 1 << 20, addLine("mine"), std::chrono::milliseconds(300)));
        EXPECT_EQ(platform::lastErrorText(),
                  path + ".lock: held by another process for longer than 300 ms");
    };
    EXPECT_TRUE(testsupport::finishesWithin(60, update));
    EXPECT_EQ(readText(path), "before\n");
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_TRUE(platform::updateLocked(path, 1 << 20, addLine("mine")));
    EXPECT_EQ(readText(path), "before\nmine\n");
}

} // namespace
