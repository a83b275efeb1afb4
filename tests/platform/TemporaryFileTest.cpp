// Files written whole through a temporary beside the target: what may stand at the target, the
// mode and owner a replaced file keeps, and what an uncommitted or cut-short write leaves.
#include "platform/TemporaryFile.h"
#include "support/Bounded.h"
#include "support/SpecialFiles.h"
#include "support/StepByStep.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::filesIn;
using testsupport::modeOf;
using testsupport::readText;
using testsupport::writeText;

// Each test runs on its own fixture object and so in its own folder, which is why tests can
// compare the whole listing of that folder with an exact set of names.
class PendingFiles : public testing::Test {
protected:
    testsupport::TempDir dir;

    // Writes text over path through a pending file; the error when it is refused.
    static std::string replace(const std::string& path, const std::string& text) {
        // The pending file is local, so it is destroyed on each way out of this function; the
        // listings the tests take afterwards show whether a refused or finished replacement left a
        // temporary.
        platform::PendingFile file;
        std::string error;
        if (file.create(path, error) && file.write(text.data(), text.size(), error) &&
            file.commit(error))
            return "";
        // An empty text means success to the callers, so a failure that gave no reason is turned
        // into a text and cannot pass for one.
        return error.empty() ? "refused without a reason" : error;
    }

    static mode_t currentMask() {
        // The mask can be read only by setting it, so it is set to 0 and put back at once. It
        // belongs to the whole process, and a file made between the two calls would get no mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
};

TEST_F(PendingFiles, OnlyAFileOrALinkIsReplacedAndNothingElseIsTouched) {
    writeText(dir.file("file"), "old");
    writeText(dir.file("kept"), "precious");
    std::filesystem::create_symlink(dir.file("kept"), dir.file("link"));
    std::filesystem::create_directory(dir.file("folder"));
    // Nothing holds the other end of this pipe, so a plain open for writing would block. That is
    // what the time limit around the replacements is for.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    const std::string socketPath = dir.file("socket");
    const testsupport::BoundSocket socket(socketPath);
    ASSERT_TRUE(socket.bound());
    // A link is judged by what stands at its end.
    std::filesystem::create_symlink("/dev/null", dir.file("link-to-device"));
    // The link holds the relative text "folder", and the refusal quotes a link's text as it
    // stands: it reads "is a link to folder", with no directory before it.
    std::filesystem::create_symlink("folder", dir.file("link-to-folder"));
    std::filesystem::create_symlink(dir.file("pipe"), dir.file("link-to-pipe"));
    // Two links in a row: the refusal names the text of the first, link-to-pipe, but the kind of
    // what stands at the very end.
    std::filesystem::create_symlink("link-to-pipe", dir.file("link-to-link-to-pipe"));
    std::filesystem::create_symlink(socketPath, dir.file("link-to-socket"));
    std::filesystem::create_symlink(dir.file("none"), dir.file("link-to-nothing"));
    // As /dev/stderr is, where standard error is a file.
    writeText(dir.file("opened"), "opened");
    const int opened = ::open(dir.file("opened").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    // With descriptor 5 this is /proc/self/fd/5. The descriptor has to stay open until the cases
    // have run, because the entry exists only as long as it does.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(opened);
    std::filesystem::create_symlink(descriptor, dir.file("link-to-descriptor"));
    writeText(dir.file("plain"), "a file, not a folder");
    // A null device of our own, so that nothing of the machine's is at stake.
    const std::string device = dir.file("device");
    // Where the device cannot be made, its row in the table tries /dev/null/x instead, a path
    // through something that is not a folder, and the later check of the device passes by itself.
    const bool haveDevice = testsupport::makeNullDevice(device);
    // The refusal is a part of the error to look for, not the whole text, so a row can leave out
    // the long temporary path that a link points to.
    struct Case {
        std::string path;
        std::string refusal; // empty: replaced
    } cases[] = {
        {dir.file("new"), ""},
        {dir.file("file"), ""},
        {dir.file("link"), ""},
        {dir.file("link-to-nothing"), ""},
        {dir.file("link-to-device"), "is a link to /dev/null, which is a device"},
        {dir.file("link-to-folder"), "is a link to folder, which is a folder"},
        {dir.file("link-to-pipe"), "which is a named pipe"},
        {dir.file("link-to-link-to-pipe"), "is a link to link-to-pipe, which is a named pipe"},
        {dir.file("link-to-socket"), "which is a socket"},
        {dir.file("link-to-descriptor"),
         "is a link to " + descriptor + ", which stands for a descriptor of the process"},
        {dir.file("folder"), "is a folder"},
        // A name that ends the path in a folder's way is a folder only where one stands.
        {dir.file("folder/"), "is a folder"},
        {dir.file("folder/.."), "is a folder"},
        {dir.file("no-such/"), "no folder"},
        {dir.file("plain/"), "is not a folder"},
        {dir.file("plain/."), "is not a folder"},
        {dir.file("pipe"), "is a named pipe"},
        {haveDevice ? device : "/dev/null/x", haveDevice ? "is a device" : "is not a folder"},
        {socketPath, "is a socket"},
        {dir.file("no/such/x"), "no folder"},
        {dir.file("plain/x"), "is not a folder"},
    };
    const auto replaceAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // The mode is taken before the attempt and holds the file type too, so a refused pipe,
            // socket or folder must still be of the same kind with the same permissions
            // afterwards.
            const mode_t before = modeOf(c.path);
            const std::string error = replace(c.path, "new");
            if (c.refusal.empty()) {
                EXPECT_EQ(error, "");
                EXPECT_TRUE(S_ISREG(modeOf(c.path)));
                EXPECT_EQ(readText(c.path), "new");
            } else {
                EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
                // Searching backwards from position 0 can match only at the start, so this asks
                // that the error begin with the path just as the caller spelled it.
                EXPECT_EQ(error.rfind(c.path, 0), 0u) << error;
                EXPECT_EQ(modeOf(c.path), before);
            }
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, replaceAll));
    // A link is replaced, never written through.
    EXPECT_EQ(readText(dir.file("kept")), "precious");
    EXPECT_TRUE(!haveDevice || S_ISCHR(modeOf(device)));
    ::close(opened);
    // The set is exact apart from the device, which is there only where it could be made. That
    // "none" is missing shows that the dangling link itself was replaced and its target not
    // created, and no temporary is left from either kind of case.
    std::set<std::string> left = filesIn(dir.path());
    left.erase("device");
    EXPECT_EQ(left, (std::set<std::string>{
                        "file", "folder", "kept", "link", "link-to-descriptor", "link-to-device",
                        "link-to-folder", "link-to-link-to-pipe", "link-to-nothing", "link-to-pipe",
                        "link-to-socket", "new", "opened", "pipe", "plain", "socket"}));
}

TEST_F(PendingFiles, AReplacedFileKeepsItsModeAndANewOneTakesTheMask) {
    // Several of these modes have bits that a usual mask takes away: under 022, 0707 would come
    // out as 0705. They survive only if the mode is taken from the old file and set without the
    // mask.
    for (const mode_t mode : {0600, 0640, 0755, 0444, 0707}) {
        SCOPED_TRACE(mode);
        const std::string path = dir.file("image.png");
        writeText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(replace(path, "new"), "");
        EXPECT_EQ(readText(path), "new");
        EXPECT_EQ(modeOf(path) & 07777, mode);
        // The next round writes the old text afresh. After the round with 0444 an unprivileged
        // process could not open the file for writing, so it is removed first.
        std::filesystem::remove(path);
    }
    ASSERT_EQ(replace(dir.file("fresh.png"), "new"), "");
    // With a mask of 022 the new file has 0644.
    EXPECT_EQ(modeOf(dir.file("fresh.png")) & 07777, 0666 & ~currentMask());
}

TEST_F(PendingFiles, AReplacedFileKeepsItsOwnerWhereTheProcessMayGiveIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process gives a file away";
    const std::string path = dir.file("owned");
    writeText(path, "old");
    const uid_t owner = 65534;
    const gid_t group = 65534;
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    // The mode is set after the owner because a change of owner may clear the set-group-ID bit,
    // and 02640 has that bit. The replacement has to bring over owner, group and bit together.
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    ASSERT_EQ(replace(path, "new"), "");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
}

TEST_F(PendingFiles, WhatIsNotCommittedLeavesTheTargetAndNoTemporary) {
    const std::string target = dir.file("out.png");
    writeText(target, "old");
    {
        platform::PendingFile dropped;
        std::string error;
        ASSERT_TRUE(dropped.create(target, error)) << error;
        ASSERT_TRUE(dropped.write("new", 3, error)) << error;
        // While the file is pending its temporary stands beside the target; without this check the
        // count of 0 after the block would prove little.
        EXPECT_EQ(testsupport::temporariesBeside(target), 1);
    }
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(testsupport::temporariesBeside(target), 0);

    // What a signal handler removes: every temporary not yet committed.
    platform::PendingFile first, second;
    std::string error;
    ASSERT_TRUE(first.create(target, error)) << error;
    ASSERT_TRUE(second.create(dir.file("other.png"), error)) << error;
    ASSERT_TRUE(first.write("new", 3, error)) << error;
    // Called directly here, with both objects still alive: their temporaries go, and the objects
    // must cope with that in a later commit and in their destructors.
    platform::removePendingFiles();
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"out.png"}));
    // The temporary is gone, so the commit has nothing to put in place. It must fail with an error
    // that starts with the target's path and leave the old text standing.
    EXPECT_FALSE(first.commit(error));
    EXPECT_EQ(error.rfind(target + ": ", 0), 0u) << error;
    EXPECT_EQ(readText(target), "old");
}

TEST_F(PendingFiles, ATemporaryIsNeverMoreReadableThanTheFileItBecomes) {
    // From the moment it stands: another process that opens it then reads all that is written.
    writeText(dir.file("private"), "secret");
    ASSERT_EQ(::chmod(dir.file("private").c_str(), 0600), 0);
    const struct {
        std::string target;
        int mode; // what the file becomes under the mask 022
    } cases[] = {{dir.file("private"), 0600}, {dir.file("new"), 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The mode is wanted at the moment the temporary appears. Permission is checked when a
        // file is opened, so a stricter mode set later would not shut out a process that already
        // has it open.
        const int first = testsupport::firstModeOfNewFile(dir.path(), ".tmp-", 022, [&] {
            platform::PendingFile file;
            std::string error;
            if (file.create(c.target, error)) file.write("new", 3, error);
        });
        if (first == testsupport::kCannotTrace) GTEST_SKIP() << "no process may be traced here";
        ASSERT_GE(first, 0) << "no temporary was seen";
        // Only bits beyond the final mode count against it: 0600 on the way to 0644 passes, while
        // 0644 on the way to 0600 leaves 044 and fails.
        EXPECT_EQ(first & ~c.mode, 0) << std::oct << first;
    }
}

// The outputs of one run put in place together, with a SIGTERM coming at one moment or another
// of it: afterwards all are new or all are old, whenever it came.
TEST_F(PendingFiles, FilesPutInPlaceTogetherAreAllNewOrAllOldAfterASignal) {
    constexpr int kFiles = 8;
    std::vector<std::string> targets;
    for (int i = 0; i < kFiles; ++i) targets.push_back(dir.file("out" + std::to_string(i)));
    // Forty rounds, from 1000 to 391000 ns. The delay must not be 0, since a timer set to zero is
    // disarmed and the signal would not come.
    for (long delay = 1000; delay <= 400000; delay += 10000) { // nanoseconds
        SCOPED_TRACE("signal after " + std::to_string(delay) + " ns");
        // An earlier round may have left the files new, so each round starts by making them all
        // old again.
        for (const std::string& target : targets) writeText(target, "old");
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // As a program starts from a shell, whatever the test runner holds or ignores.
            ::alarm(20);
            ::signal(SIGTERM, SIG_DFL);
            // A blocked signal stays blocked across a fork. With SIGTERM blocked the child would
            // wait in its last loop until something else ended it.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // This has to follow the return to the default action above, which would otherwise
            // take the cleanup handler away again.
            platform::installSignalCleanup();
            std::vector<std::unique_ptr<platform::PendingFile>> files;
            std::vector<platform::PendingFile*> written;
            std::string error;
            // All files are written and flushed before the timer starts, so the delay is spent in
            // putting them in place and not in the slower writing.
            for (const std::string& target : targets) {
                files.push_back(std::make_unique<platform::PendingFile>());
                if (!files.back()->create(target, error) || !files.back()->write("new", 3, error) ||
                    !files.back()->flush(error))
                    ::_exit(3);
                written.push_back(files.back().get());
            }
            // Timers do not pass to a child through fork, so it is made here. The interval stays
            // zero, which makes it fire once.
            timer_t timer;
            sigevent event = {};
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = SIGTERM;
            itimerspec when = {};
            when.it_value.tv_nsec = delay;
            if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
                ::timer_settime(timer, 0, &when, nullptr) != 0)
                ::_exit(4);
            platform::commitTogether(written, error);
            // The child must not return into the test runner. Its ways out are the exit codes 3
            // and 4 for a failed preparation, or a signal.
            for (;;) ::pause(); // the signal ends the process, now or later
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child has to die of SIGTERM itself: a handler that cleaned up and then exited with a
        // code would fail here, as would the alarm or a failed preparation.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        int renewed = 0;
        for (const std::string& target : targets) renewed += readText(target) == "new";
        EXPECT_TRUE(renewed == 0 || renewed == kFiles) << renewed << " of " << kFiles << " new";
        EXPECT_EQ(filesIn(dir.path()).size(), std::size_t(kFiles)) << "temporaries left";
    }
}

TEST_F(PendingFiles, SameFileFollowsLinksAndNotSpellings) {
    writeText(dir.file("a"), "same text");
    writeText(dir.file("b"), "same text");
    // A hard link is a second name with no link to follow, so comparing resolved paths would not
    // find it; the identity of the file itself has to be compared.
    ASSERT_EQ(::link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);
    std::filesystem::create_symlink(dir.file("a"), dir.file("soft"));
    std::filesystem::create_symlink(dir.file("soft"), dir.file("softer"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("sub"), dir.file("sub-link"));
    std::filesystem::create_symlink("missing", dir.file("to-missing"));
    // A file not there yet, named from the working folder and from the root.
    const std::string here = "tintora-test-not-there-" + std::to_string(::getpid());
    const std::string fromRoot = std::filesystem::current_path().string() + "/" + here;
    // In the last row the text none/../missing would shorten to missing, but no folder "none"
    // stands there, so the path leads nowhere and the two count as different.
    struct Case {
        std::string first, second;
        bool same;
    } cases[] = {
        {dir.file("a"), dir.file("a"), true},
        {dir.file("a"), dir.file("hard"), true},
        {dir.file("soft"), dir.file("a"), true},
        {dir.file("softer"), dir.file("hard"), true},
        {dir.file("a"), dir.path() + "/./a", true},
        {dir.file("a"), dir.file("b"), false},
        {dir.file("a"), dir.file("missing"), false},
        // One file not there yet, however it is spelled.
        {dir.file("missing"), dir.file("missing"), true},
        {dir.file("missing"), dir.path() + "/./missing", true},
        {dir.file("missing"), dir.file("sub/../missing"), true},
        {dir.file("sub-link/missing"), dir.file("sub/missing"), true},
        {dir.file("to-missing"), dir.file("missing"), true},
        {here, fromRoot, true},
        {here, "./" + here, true},
        {dir.file("missing"), dir.file("other"), false},
        {dir.file("sub/missing"), dir.file("missing"), false},
        {dir.file("none/../missing"), dir.file("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " ~ " + c.second);
        EXPECT_EQ(platform::sameFile(c.first, c.second), c.same);
    }
}

// A folder mounted at a second place is one folder: a file not there yet is one file under
// either, as a file that is there already is.
TEST_F(PendingFiles, SameFileKnowsAFolderMountedTwice) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process mounts a folder";
    std::filesystem::create_directory(dir.file("plugins"));
    std::filesystem::create_directory(dir.file("alias"));
    writeText(dir.file("plugins/there.cfg"), "state");
    const testsupport::Mount alias(dir.file("plugins"), dir.file("alias"));
    if (!alias.mounted()) GTEST_SKIP() << "the folder could not be mounted";
    EXPECT_TRUE(platform::sameFile(dir.file("alias/there.cfg"), dir.file("plugins/there.cfg")));
    // A missing file has no identity of its own to compare. What can match is the folder that
    // would hold it, here one folder under two paths, together with the last name.
    EXPECT_TRUE(platform::sameFile(dir.file("alias/missing"), dir.file("plugins/missing")));
    EXPECT_FALSE(platform::sameFile(dir.file("alias/missing"), dir.file("plugins/other")));
}

} // namespace
