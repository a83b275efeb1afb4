// What the host program writes, tried as an attacker or a careless user would: what stands at
// an output's path, an output that names an input, the mode a replaced file keeps, runs at once,
// runs cut short, and files that are no plug-in.
#include "HostTestSupport.h"

#include "host/ImageFile.h"
#include "support/Environment.h"
#include "support/FailingCalls.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace hosttest;
using testsupport::modeOf;

namespace {

// Whether a child has not ended yet; it stays to be waited for.
bool running(pid_t pid) {
    siginfo_t info = {};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits, while the program runs and for two minutes at most, for a temporary of the target to
// stand beside it: whether the program was caught writing it.
bool caughtWriting(pid_t pid, const std::string& target) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (testsupport::temporariesBeside(target) == 0 && running(pid) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return testsupport::temporariesBeside(target) > 0 && running(pid);
}

// Starts the program, sends it the signal once it is caught writing the target (or fails the
// test when it is not), and answers how it ended.
ProgramRun signalledWhileWriting(const std::vector<std::string>& args, const std::string& target,
                                 int signal) {
    const std::string base = programOutputBase();
    const pid_t pid = startProgram(args, base + ".out", base + ".err");
    if (pid == 0) {
        ADD_FAILURE() << "the program did not start";
        return ProgramRun{};
    }
    if (caughtWriting(pid, target))
        ::kill(pid, signal);
    else
        ADD_FAILURE() << "the run ended before a temporary of " << target << " was seen";
    return waitForProgram(pid, base + ".out", base + ".err", 60);
}

// The programs started while this lives leave no core dump when a signal ends them.
class NoCoreDumps {
public:
    NoCoreDumps() {
        ::getrlimit(RLIMIT_CORE, &old_);
        const rlimit none = {0, old_.rlim_max};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreDumps() { ::setrlimit(RLIMIT_CORE, &old_); }
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;

private:
    rlimit old_{};
};

// The name of a file that writing OUT left in `folder` (".out.png.tmp-..."); empty when none.
std::string outTemporaryIn(const std::string& folder) {
    for (const std::string& name : testsupport::filesIn(folder))
        if (name.rfind(".out.png.tmp-", 0) == 0) return name;
    return "";
}

host::Image loadImage(const std::string& path) {
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(path, image, error)) << error;
    return image;
}

class TintoraOutputs : public testing::Test {
protected:
    ScratchDir dir;
    const std::string in = dir.file("in.png");
    const std::string out = dir.file("out.png");
    const std::string plugin = dir.file("Raw.8bf");

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host::writeImage(in, patternImage(hostapi::kModeRGB8, 60, 40), error)) << error;
        std::filesystem::copy_file(RAW_TEST_PLUGIN, plugin);
    }

    std::vector<std::string> apply(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"apply", plugin, in, out};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // A null device of our own, so that nothing of the machine's is at stake; empty where the
    // process may not make one.
    std::string device(const std::string& name) const {
        const std::string path = dir.file(name);
        return testsupport::makeNullDevice(path) ? path : "";
    }

    // A command that must be refused, and a part of the one line it must be refused with.
    struct Refusal {
        std::string name;
        std::vector<std::string> args;
        std::string says;
    };
    // Runs each command (one with an empty argument stands for a case this machine cannot make,
    // and is passed over): each must be refused (exit 2) in one line that says what it should,
    // and leave the folder as it was.
    void expectRefused(const std::vector<Refusal>& refusals, const ProgramSetUp& setUp = {}) const {
        const std::map<std::string, std::string> before = snapshot();
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            if (std::find(r.args.begin(), r.args.end(), "") != r.args.end()) continue;
            const ProgramRun run = runProgram(r.args, 30, setUp);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
            EXPECT_EQ(lineCount(run.err), 1) << run.err;
            EXPECT_EQ(snapshot(), before);
        }
    }

    // The content of every file in the folder (the kind of anything else), to tell that a run
    // changed nothing.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : testsupport::filesIn(dir.path())) {
            const std::string path = dir.file(name);
            const mode_t mode = modeOf(path);
            // A short text holds itself; a longer content its size and digest, so that a
            // difference reads in a line.
            const std::string text = S_ISREG(mode) ? readText(path) : "";
            files[name] = !S_ISREG(mode)      ? "mode " + std::to_string(mode)
                          : text.size() <= 64 ? text
                                              : std::to_string(text.size()) + " bytes, digest " +
                                                    std::to_string(std::hash<std::string>{}(text));
        }
        return files;
    }
};

TEST_F(TintoraOutputs, AnOutputWhereNoFileStandsIsRefusedBeforeAnyWorkAndLeftAsItIs) {
    std::filesystem::create_directory(dir.file("folder"));
    std::filesystem::create_directory(dir.file("folder.png"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0644), 0);
    const std::string null = device("null"), nullPng = device("null.png");
    const testsupport::BoundSocket bound(dir.file("socket"));
    const std::string socket = bound.bound() ? dir.file("socket") : "";
    std::filesystem::create_directory(dir.file("shots"));
    ASSERT_EQ(::mkfifo(dir.file("shots/first.png").c_str(), 0644), 0);
    writeText(dir.file("script.txt"), "screenshot first\nkey Enter\n");
    // Links to what no file is, as /dev/stderr is one: judged by what stands at their end.
    std::filesystem::create_symlink("folder.png", dir.file("folder-link.png"));
    std::filesystem::create_symlink(dir.file("pipe"), dir.file("pipe-link"));
    std::filesystem::create_symlink("/dev/null", dir.file("null-link"));
    std::filesystem::create_symlink("/dev/null", dir.file("null-link.png"));
    std::filesystem::create_symlink("pipe-link", dir.file("link-link"));
    // As /dev/stdout is, where standard output is a file.
    std::filesystem::create_symlink("/proc/self/fd/1", dir.file("stdout-link"));
    const std::string socketLink = bound.bound() ? dir.file("socket-link") : "";
    if (bound.bound()) std::filesystem::create_symlink(socket, socketLink);
    std::filesystem::create_symlink("../pipe", dir.file("shots/second.png"));
    writeText(dir.file("second.txt"), "screenshot second\nkey Enter\n");
    expectRefused({
        {"folder as OUT", {"apply", plugin, in, dir.file("folder.png")}, "is a folder"},
        {"pipe as OUT", {"apply", plugin, in, dir.file("pipe.png")}, "is a named pipe"},
        {"device as OUT", {"apply", plugin, in, nullPng}, "is a device"},
        {"folder as --record", apply({"--record", dir.file("folder")}), "is a folder"},
        {"pipe as --record", apply({"--record", dir.file("pipe")}), "is a named pipe"},
        {"socket as --record", apply({"--record", socket}), "is a socket"},
        {"folder as --trace", apply({"--trace", dir.file("folder")}), "is a folder"},
        {"device as --trace", apply({"--trace", null}), "is a device"},
        {"pipe as --trace", apply({"--trace", dir.file("pipe")}), "is a named pipe"},
        {"--record in no folder", apply({"--record", dir.file("none/rec.zan")}), "no folder"},
        {"pipe as a screenshot",
         apply({"--dialog", dir.file("script.txt"), "--screenshots", dir.file("shots")}),
         "is a named pipe"},
        {"pipe as the about box's screenshot",
         {"about", plugin, "--screenshot", dir.file("pipe.png")},
         "is a named pipe"},
        {"device as the about box's screenshot",
         {"about", plugin, "--screenshot", nullPng},
         "is a device"},
        {"link to a folder as OUT",
         {"apply", plugin, in, dir.file("folder-link.png")},
         "is a link to folder.png, which is a folder"},
        {"link to a pipe as --record", apply({"--record", dir.file("pipe-link")}),
         "which is a named pipe"},
        {"link to a link to a pipe as --record", apply({"--record", dir.file("link-link")}),
         "is a link to pipe-link, which is a named pipe"},
        {"link to a device as --trace", apply({"--trace", dir.file("null-link")}),
         "is a link to /dev/null, which is a device"},
        {"link to a socket as --record", apply({"--record", socketLink}), "which is a socket"},
        {"link to standard output, a file, as --record",
         apply({"--record", dir.file("stdout-link")}),
         "is a link to /proc/self/fd/1, which stands for a descriptor of the process, not a file"},
        {"link to a pipe as a screenshot",
         apply({"--dialog", dir.file("second.txt"), "--screenshots", dir.file("shots")}),
         "is a link to ../pipe, which is a named pipe"},
        {"link to a device as the about box's screenshot",
         {"about", plugin, "--screenshot", dir.file("null-link.png")},
         "which is a device"},
    });
}

TEST_F(TintoraOutputs, NoOutputIsAnInputUnderAnotherName) {
    writeText(dir.file("preset.zan"), "tstqop=invert");
    writeText(dir.file("script.txt"), "key Enter\n");
    ASSERT_EQ(::link(in.c_str(), dir.file("hard.png").c_str()), 0);
    std::filesystem::create_symlink(in, dir.file("soft.zan"));
    std::filesystem::create_symlink(plugin, dir.file("plugin.png"));
    std::filesystem::create_symlink(dir.file("preset.zan"), dir.file("preset.png"));
    const std::string original = readText(in);
    expectRefused({
        {"--record IN", apply({"--record", in}), "is the input image"},
        {"--trace IN", apply({"--trace", in, "--params", "tstqfail=1"}), "is the input image"},
        {"--record a hard link of IN", apply({"--record", dir.file("hard.png")}),
         "is the input image"},
        {"--trace a link to IN", apply({"--trace", dir.file("soft.zan")}), "is the input image"},
        {"--record the plug-in", apply({"--record", plugin}), "is the plug-in"},
        {"OUT a link to the plug-in",
         {"apply", plugin, in, dir.file("plugin.png")},
         "is the plug-in"},
        {"OUT a link to the preset",
         {"apply", plugin, in, dir.file("preset.png"), "--preset", dir.file("preset.zan")},
         "is the preset"},
        {"--record the preset",
         apply({"--preset", dir.file("preset.zan"), "--record", dir.file("preset.zan")}),
         "is the preset"},
        {"--trace the dialog script",
         apply({"--dialog", dir.file("script.txt"), "--trace", dir.file("script.txt")}),
         "is the dialog script"},
        {"--record and --trace one file",
         apply({"--record", dir.file("x.txt"), "--trace", dir.path() + "/./x.txt"}),
         "is also --record"},
        {"--record OUT", apply({"--record", out}), "is also the output image"},
    });
    // Spellings of one file not there yet, from the working folder.
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink("new.png", dir.file("to-new.txt"));
    expectRefused(
        {
            {"OUT new.png, --record ./new.png",
             {"apply", plugin, in, "new.png", "--record", "./new.png"},
             "is also the output image"},
            {"OUT new.png, --trace sub/../new.png",
             {"apply", plugin, in, "new.png", "--trace", "sub/../new.png"},
             "is also the output image"},
            {"--record by its name, --trace by its whole path",
             apply({"--record", "rec.txt", "--trace", dir.file("rec.txt")}), "is also --record"},
            {"--record a link to where OUT goes",
             {"apply", plugin, in, "new.png", "--record", "to-new.txt"},
             "is also the output image"},
        },
        ProgramSetUp::workingIn(dir.path()));
    // OUT may be IN: the image is read whole before it is written.
    const ProgramRun same = runProgram({"apply", plugin, in, in, "--params", "tstqop=invert"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_NE(readText(in), original);
}

TEST_F(TintoraOutputs, ARefusalComesBeforeAnyOutputIsTouched) {
    const std::string slow = dir.file("Slow.8bf"), script = dir.file("script.txt");
    std::filesystem::copy_file(SLOW_WRITER_PLUGIN, slow);
    writeText(script, "key Enter\n");
    writeText(dir.file("trace.txt"), "old trace");
    writeText(out, "old image");
    // Where the screenshots' folder goes, something else stands; the script takes none.
    writeText(dir.file("shots"), "a file");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    expectRefused({
        {"a file as the screenshots' folder",
         {"apply", slow, in, out, "--dialog", script, "--screenshots", dir.file("shots"), "--trace",
          dir.file("trace.txt")},
         dir.file("shots") + ": is a file, not a folder"},
        {"a pipe as the screenshots' folder",
         {"apply", slow, in, out, "--dialog", script, "--screenshots", dir.file("pipe"), "--trace",
          dir.file("trace.txt")},
         dir.file("pipe") + ": is a named pipe, not a folder"},
        {"a file as the about box's screenshots' folder",
         {"about", slow, "--dialog", script, "--screenshots", dir.file("shots")},
         dir.file("shots") + ": is a file, not a folder"},
    });
}

TEST_F(TintoraOutputs, AReplacedFileKeepsItsModeAndANewOneTakesTheMask) {
    ASSERT_EQ(::chmod(in.c_str(), 0600), 0);
    writeText(dir.file("rec.zan"), "old");
    ASSERT_EQ(::chmod(dir.file("rec.zan").c_str(), 0640), 0);
    const ProgramRun run =
        runProgram({"apply", plugin, in, in, "--params", "tstqop=invert", "--record",
                    dir.file("rec.zan"), "--trace", dir.file("trace.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(modeOf(in) & 07777, 0600u);
    EXPECT_EQ(modeOf(dir.file("rec.zan")) & 07777, 0640u);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.file("trace.txt")) & 07777, 0666 & ~mask);
}

// The new file would let in whom the old one kept out: the write fails, and the old file stays.
TEST_F(TintoraOutputs, PermissionsThatCannotBeKeptFailTheWrite) {
    using testsupport::FailingCalls;
    const std::string rec = dir.file("rec.zan"), trace = dir.file("trace.txt");
    // A group of the process's other than the one its new files get, where it has one.
    gid_t other = ::getegid() == 0 ? 65534 : ::getegid();
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    if (::geteuid() != 0 && ::getgroups(int(groups.size()), groups.data()) >= 0)
        for (const gid_t g : groups)
            if (g != ::getegid()) other = g;
    struct Case {
        const char* name;
        std::string target;
        mode_t mode;
        std::string rules;
        std::string says; // empty: the write succeeds
    } cases[] = {
        {"OUT's bits", out, 0640, FailingCalls::rule("fchmod", ".out.png.tmp", 0, EPERM),
         out + ": cannot give the new file the permissions 0640 of the old one (" +
             std::strerror(EPERM) + ")"},
        {"the record's bits", rec, 0600, FailingCalls::rule("fchmod", ".rec.zan.tmp", 0, EPERM),
         rec + ": cannot give the new file the permissions 0600 of the old one"},
        {"the trace's bits", trace, 0664, FailingCalls::rule("fchmod", ".trace.txt.tmp", 0, EIO),
         trace + ": cannot give the new file the permissions 0664 of the old one (" +
             std::strerror(EIO) + ")"},
        {"a group that may read what others may not", rec, 0640,
         other == ::getegid() ? "" : FailingCalls::rule("fchown", ".rec.zan.tmp", 0, EPERM),
         rec + ": cannot give the new file the group " + std::to_string(other) +
             " of the old one, which may do more with it than others"},
        {"a group that may do no more than others", rec, 0644,
         other == ::getegid() ? "" : FailingCalls::rule("fchown", ".rec.zan.tmp", 0, EPERM), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rules.empty()) {
            std::cout << "passed over: the process has no second group to give a file\n";
            continue;
        }
        for (const std::string& path : {out, rec, trace}) writeText(path, "old");
        ASSERT_EQ(::chown(c.target.c_str(), uid_t(-1), other), 0);
        ASSERT_EQ(::chmod(c.target.c_str(), c.mode), 0);
        ProgramRun run;
        {
            const FailingCalls failing(c.rules);
            run = runProgram(
                apply({"--params", "tstqop=invert", "--record", rec, "--trace", trace}), 30);
        }
        EXPECT_EQ(modeOf(c.target) & 07777, c.mode);
        if (c.says.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readText(rec), "tstqop=invert");
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err.rfind("tintora: " + c.says, 0), 0u) << run.err;
            EXPECT_EQ(lineCount(run.err), 1) << run.err;
            for (const std::string& path : {out, rec, trace}) EXPECT_EQ(readText(path), "old");
        }
        EXPECT_EQ(testsupport::filesIn(dir.path()),
                  (std::set<std::string>{"Raw.8bf", "in.png", "out.png", "rec.zan", "trace.txt"}));
    }
}

TEST_F(TintoraOutputs, ARunThatFailsReplacesNoneOfItsOutputs) {
    writeText(out, "old image");
    writeText(dir.file("rec.zan"), "old record");
    struct Case {
        std::string name;
        std::vector<std::string> args;
    } cases[] = {
        {"the plug-in fails", apply({"--params", "tstqfail=1", "--record", dir.file("rec.zan")})},
        {"the plug-in records nothing", apply({"--params", "tstqop=invert", "--old-handle-suite",
                                               "--record", dir.file("rec.zan")})},
        {"the user cancels", apply({"--params", "tstqcancel=1", "--record", dir.file("rec.zan")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.args, 30);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_EQ(readText(out), "old image");
        EXPECT_EQ(readText(dir.file("rec.zan")), "old record");
        EXPECT_EQ(testsupport::temporariesBeside(out), 0);
        EXPECT_EQ(testsupport::temporariesBeside(dir.file("rec.zan")), 0);
    }
    // The trace of a failed run is its account of why: it is written all the same.
    const ProgramRun traced =
        runProgram(apply({"--params", "tstqfail=1", "--trace", dir.file("trace.txt")}));
    EXPECT_EQ(traced.exitCode, 1);
    EXPECT_NE(readText(dir.file("trace.txt")).find("call prepare"), std::string::npos);
    EXPECT_EQ(readText(out), "old image");
}

// The system refuses to put one output in place at the end of the run (a rename that fails with
// EIO, as a bind mount or a sticky folder refuses it): the outputs already in place go back, and
// the run says which file failed and why.
TEST_F(TintoraOutputs, AnOutputThatCannotBePutInPlaceLeavesEveryOutputOld) {
    const std::string rec = dir.file("rec.zan"), trace = dir.file("trace.txt");
    using testsupport::FailingCalls;
    const std::string eio = std::to_string(EIO);
    struct Case {
        const char* name;
        std::string rules;
        std::string fails; // the file the line names; empty: the run succeeds
    } cases[] = {
        {"OUT's rename fails", FailingCalls::rule("rename", "out.png", 1, EIO), out},
        {"the record's rename fails", FailingCalls::rule("rename", "rec.zan", 1, EIO), rec},
        {"the trace's rename fails", FailingCalls::rule("rename", "trace.txt", 1, EIO), trace},
        // No link may keep OUT: it goes last, after the record that fails.
        {"OUT cannot be kept and the record's rename fails",
         FailingCalls::rule("link", "out.png", 0, EPERM) + "," +
             FailingCalls::rule("rename", "rec.zan", 1, EIO),
         rec},
        {"OUT cannot be kept", FailingCalls::rule("link", "out.png", 0, EPERM), ""},
        // Files of another user that the process may replace but not link, as the system
        // allows by default: each old one stays beside its new one, swapped with it.
        {"neither OUT nor the record can be kept and the record's rename fails",
         FailingCalls::rule("link", "out.png", 0, EPERM) + "," +
             FailingCalls::rule("link", "rec.zan", 0, EPERM) + "," +
             FailingCalls::rule("rename", "rec.zan", 0, EIO),
         rec},
        // A file system that cannot swap two files: OUT is renamed over the old one.
        {"OUT can be neither kept nor swapped",
         FailingCalls::rule("link", "out.png", 0, EPERM) + "," +
             FailingCalls::rule("rename", "out.png", 1, EINVAL),
         ""},
        // Written whole, but not flushed to the disk.
        {"OUT's flush fails", FailingCalls::rule("fsync", ".out.png.tmp-", 0, EIO), out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(out, "old image");
        writeText(rec, "old record");
        writeText(trace, "old trace");
        const std::set<std::string> before = testsupport::filesIn(dir.path());
        ProgramRun run;
        {
            const FailingCalls failing(c.rules);
            run = runProgram(
                apply({"--params", "tstqop=invert", "--record", rec, "--trace", trace}), 30);
        }
        EXPECT_EQ(testsupport::filesIn(dir.path()), before);
        if (c.fails.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readText(rec), "tstqop=invert");
            EXPECT_NE(readText(trace).find("call finish"), std::string::npos);
            EXPECT_FALSE(loadImage(out).pixels.empty());
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tintora: " + c.fails + ": " + std::strerror(EIO) + "\n");
        EXPECT_EQ(readText(out), "old image");
        EXPECT_EQ(readText(rec), "old record");
        EXPECT_EQ(readText(trace), "old trace");
    }
    // What cannot be put back is said, and its old content kept beside it.
    writeText(out, "old image");
    writeText(rec, "old record");
    const FailingCalls failing(FailingCalls::rule("rename", "rec.zan", 1, EIO) + "," +
                               FailingCalls::rule("rename", "out.png", 2, EIO));
    const ProgramRun run = runProgram(apply({"--params", "tstqop=invert", "--record", rec}), 30);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    const std::string kept = outTemporaryIn(dir.path());
    ASSERT_FALSE(kept.empty()) << "the old OUT was not kept: " << run.err;
    EXPECT_EQ(run.err, "tintora: " + rec + ": " + std::strerror(EIO) + "; " + out +
                           " could not be put back (" + std::strerror(EIO) + "): the old file is " +
                           dir.file(kept) + "\n");
    EXPECT_EQ(readText(dir.file(kept)), "old image");
    EXPECT_EQ(readText(rec), "old record");
}

// What the run can know before it works, it refuses then (exit 2) with what stands in the way,
// rather than failing at its end: a target or folder that the system keeps as it is.
TEST_F(TintoraOutputs, WhatCannotBeReplacedIsRefusedBeforeAnyWork) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process sets inode flags and mounts file systems";
    const std::string rec = dir.file("rec.zan");
    writeText(out, "old image");
    writeText(rec, "old record");
    writeText(dir.file("immutable.zan"), "old");
    writeText(dir.file("append-only.zan"), "old");
    writeText(dir.file("source.zan"), "mounted");
    writeText(dir.file("mounted.zan"), "under the mount");
    for (const char* folder : {"locked", "growing", "full"})
        std::filesystem::create_directory(dir.file(folder));
    writeText(dir.file("growing/out.png"), "old image");
    const testsupport::InodeFlags immutable(dir.file("immutable.zan"), FS_IMMUTABLE_FL);
    const testsupport::InodeFlags appendOnly(dir.file("append-only.zan"), FS_APPEND_FL);
    const testsupport::InodeFlags lockedFolder(dir.file("locked"), FS_IMMUTABLE_FL);
    const testsupport::InodeFlags growingFolder(dir.file("growing"), FS_APPEND_FL);
    const testsupport::Mount bound(dir.file("source.zan"), dir.file("mounted.zan"));
    // A file system with room for its root folder and one file, which it holds.
    const testsupport::Mount full("", dir.file("full"), "size=64k,nr_inodes=2");
    if (full.mounted()) writeText(dir.file("full/taken"), "");
    const auto when = [](bool made, const std::string& path) { return made ? path : ""; };
    expectRefused({
        {"an immutable record",
         apply({"--record", when(immutable.set(), dir.file("immutable.zan"))}),
         dir.file("immutable.zan") + ": is immutable"},
        {"an append-only record",
         apply({"--record", when(appendOnly.set(), dir.file("append-only.zan"))}),
         dir.file("append-only.zan") + ": is append-only"},
        {"OUT in an immutable folder",
         {"apply", plugin, in, when(lockedFolder.set(), dir.file("locked/out.png"))},
         dir.file("locked") + " is immutable"},
        {"OUT in an append-only folder",
         {"apply", plugin, in, when(growingFolder.set(), dir.file("growing/out.png"))},
         dir.file("growing") + " is append-only"},
        {"a record with a file mounted over it",
         apply({"--record", when(bound.mounted(), dir.file("mounted.zan"))}),
         dir.file("mounted.zan") + ": is a mount point"},
        {"a trace in a folder without inodes",
         apply({"--trace", when(full.mounted(), dir.file("full/trace.txt"))}),
         "no new file can be made in " + dir.file("full")},
    });
    EXPECT_EQ(readText(dir.file("mounted.zan")), "mounted");
    for (const char* folder : {"locked", "growing", "full"})
        EXPECT_EQ(testsupport::temporariesBeside(dir.file(folder) + "/out.png") +
                      testsupport::temporariesBeside(dir.file(folder) + "/trace.txt"),
                  0);
}

// A folder where only a file's owner (or the folder's) may replace it, as /tmp is: a run of
// another user is refused before it works, not after it replaced its other outputs.
TEST_F(TintoraOutputs, AFileOfAnotherUserInAStickyFolderIsRefusedBeforeAnyWork) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process runs one as another user";
    const uid_t nobody = 65534;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string shared = dir.file("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    writeText(shared + "/rec.zan", "root's record");
    const std::string err = programOutputBase() + ".err";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::dup2(fd, 2) != 2 || ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 ||
            ::setuid(nobody) != 0)
            ::_exit(100);
        const std::string program = TINTORA_PROGRAM, outPath = shared + "/out.png",
                          rec = shared + "/rec.zan", command = "apply", option = "--record";
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(command.c_str()),
                        const_cast<char*>(plugin.c_str()),  const_cast<char*>(in.c_str()),
                        const_cast<char*>(outPath.c_str()), const_cast<char*>(option.c_str()),
                        const_cast<char*>(rec.c_str()),     nullptr};
        ::execv(argv[0], argv);
        ::_exit(101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string said = readText(err);
    std::remove(err.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_NE(said.find(shared + "/rec.zan: belongs to another user"), std::string::npos) << said;
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_EQ(testsupport::filesIn(shared), std::set<std::string>{"rec.zan"});
    EXPECT_EQ(readText(shared + "/rec.zan"), "root's record");
}

// A process that may open only a few more files cannot hold its outputs' new files open: it is
// refused before any work, not after it read and filtered the image.
TEST_F(TintoraOutputs, TooFewFilesLeftToOpenIsRefusedBeforeAnyWork) {
    writeText(out, "old image");
    rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const rlimit few = {3 + 4, old.rlim_max};
    const std::string base = programOutputBase();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const pid_t pid =
        startProgram(apply({"--record", dir.file("rec.zan"), "--trace", dir.file("trace.txt")}),
                     base + ".out", base + ".err");
    ::setrlimit(RLIMIT_NOFILE, &old);
    const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 30);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("files open (ulimit -n)"), std::string::npos) << run.err;
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_EQ(testsupport::filesIn(dir.path()),
              (std::set<std::string>{"Raw.8bf", "in.png", "out.png"}));
}

// A folder that refuses to let a run's temporary go (append-only, made so while the run works):
// the line that tells of the failure says what stays where.
TEST_F(TintoraOutputs, ATemporaryThatItsFolderKeepsIsSaid) {
    writeText(out, "old image");
    {
        // A run that succeeds: the link that kept the old OUT until all were in place stays.
        writeText(dir.file("rec.zan"), "old record");
        const testsupport::FailingCalls failing(
            testsupport::FailingCalls::rule("unlink", ".out.png.tmp-", 0, EPERM));
        const ProgramRun run =
            runProgram(apply({"--params", "tstqop=invert", "--record", dir.file("rec.zan")}), 30);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readText(dir.file("rec.zan")), "tstqop=invert");
        const std::string kept = outTemporaryIn(dir.path());
        ASSERT_FALSE(kept.empty()) << run.err;
        EXPECT_EQ(readText(dir.file(kept)), "old image");
        EXPECT_EQ(run.err, "tintora: " + dir.file(kept) + " stays: " + dir.path() +
                               " refuses its removal (" + std::strerror(EPERM) + ")\n");
        std::filesystem::remove(dir.file(kept));
        writeText(out, "old image");
    }
    {
        const testsupport::FailingCalls failing(
            testsupport::FailingCalls::rule("unlink", ".out.png.tmp-", 0, EPERM));
        const ProgramRun run = runProgram(apply({"--params", "tstqfail=1"}), 30);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("; " + dir.path() + "/.out.png.tmp-"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" stays: " + dir.path() + " refuses its removal (" +
                               std::strerror(EPERM) + ")\n"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(readText(out), "old image");
    if (::geteuid() != 0) {
        std::cout << "passed over: only a privileged process makes a folder append-only\n";
        return;
    }
    const std::string folder = dir.file("growing");
    std::filesystem::create_directory(folder);
    writeText(folder + "/out.png", "old image");
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("large.png"),
                                 patternImage(hostapi::kModeRGB16, 1200, 800), error))
        << error;
    const std::string base = programOutputBase();
    const pid_t pid = startProgram({"apply", plugin, dir.file("large.png"), folder + "/out.png"},
                                   base + ".out", base + ".err");
    ASSERT_NE(pid, 0);
    const bool caught = caughtWriting(pid, folder + "/out.png");
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(caught) << "the run ended before its temporaries were seen";
    const testsupport::InodeFlags appendOnly(folder, FS_APPEND_FL);
    ::kill(pid, SIGCONT);
    const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 120);
    ASSERT_TRUE(appendOnly.set());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tintora: " + folder + "/out.png: " + folder + " is append-only", 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("; " + folder + "/.out.png.tmp-"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" stays: " + folder + " refuses its removal"), std::string::npos)
        << run.err;
    EXPECT_EQ(readText(folder + "/out.png"), "old image");
}

TEST_F(TintoraOutputs, RunsAtOnceWritingTheSameFilesAllSucceed) {
    const int runs = 40;
    std::vector<pid_t> pids;
    std::vector<std::string> bases;
    for (int i = 0; i < runs; ++i) {
        bases.push_back(programOutputBase());
        pids.push_back(
            startProgram(apply({"--params", "tstqop=invert", "--record", dir.file("rec.zan")}),
                         bases.back() + ".out", bases.back() + ".err"));
    }
    for (int i = 0; i < runs; ++i) {
        const ProgramRun run = waitForProgram(pids[i], bases[i] + ".out", bases[i] + ".err", 300);
        EXPECT_EQ(run.exitCode, 0) << "run " << i << ": " << run.err;
    }
    EXPECT_EQ(readText(dir.file("rec.zan")), "tstqop=invert");
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(out, image, error)) << error;
    EXPECT_EQ(testsupport::temporariesBeside(out), 0);
}

// A run long enough to be caught while it writes: a large 16-bit image.
class TintoraCutShort : public TintoraOutputs {
protected:
    void SetUp() override {
        TintoraOutputs::SetUp();
        std::string error;
        ASSERT_TRUE(host::writeImage(dir.file("large.png"),
                                     patternImage(hostapi::kModeRGB16, 2400, 1600), error))
            << error;
        writeText(out, "old image");
    }
};

TEST_F(TintoraCutShort, ASignalRemovesTheTemporariesAndEndsWithItsStatus) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The outputs' temporaries stand from before the plug-in runs until the run ends.
        const ProgramRun run =
            signalledWhileWriting({"apply", plugin, dir.file("large.png"), out, "--params",
                                   "tstqop=invert", "--record", dir.file("rec.zan")},
                                  out, signal);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_EQ(testsupport::filesIn(dir.path()),
                  (std::set<std::string>{"Raw.8bf", "in.png", "large.png", "out.png"}));
        EXPECT_EQ(readText(out), "old image");
    }
}

TEST_F(TintoraOutputs, ASignalRemovesThePluginsHalfWrittenFilesToo) {
    const std::string writer = dir.file("Slow.8bf");
    std::filesystem::copy_file(SLOW_WRITER_PLUGIN, writer);
    const std::string state = dir.file("Slow.cfg");
    writeText(state, "old state");
    const EnvironmentValue target("TINTORA_TEST_PENDING", state.c_str());
    const ProgramRun run = signalledWhileWriting({"apply", writer, in, out}, state, SIGTERM);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;
    EXPECT_EQ(testsupport::filesIn(dir.path()),
              (std::set<std::string>{"Raw.8bf", "Slow.8bf", "Slow.cfg", "in.png"}));
    EXPECT_EQ(readText(state), "old state");
}

// Every signal whose default action ends the process, but SIGKILL, which cannot be caught, and
// those of a fault of the program itself.
TEST_F(TintoraOutputs, EverySignalThatEndsARunRemovesItsTemporaries) {
    const std::string writer = dir.file("Slow.8bf"), state = dir.file("Slow.cfg");
    std::filesystem::copy_file(SLOW_WRITER_PLUGIN, writer);
    writeText(state, "old state");
    writeText(out, "old image");
    const EnvironmentValue target("TINTORA_TEST_PENDING", state.c_str());
    // SIGQUIT and SIGXCPU would leave a core dump of the program beside the files.
    const NoCoreDumps noCores;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                             SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(std::to_string(signal) + " " + strsignal(signal));
        // The plug-in's half-written file stands once the outputs' temporaries do.
        const ProgramRun run =
            signalledWhileWriting({"apply", writer, in, out, "--record", dir.file("rec.zan"),
                                   "--trace", dir.file("trace.txt")},
                                  state, signal);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_EQ(testsupport::filesIn(dir.path()),
                  (std::set<std::string>{"Raw.8bf", "Slow.8bf", "Slow.cfg", "in.png", "out.png"}));
        EXPECT_EQ(readText(out), "old image");
        EXPECT_EQ(readText(state), "old state");
    }
}

// `ulimit -t` sets the soft and the hard CPU-time limit alike, and at a hard limit the system
// ends the process by SIGKILL, which nothing cleans up after.
TEST_F(TintoraOutputs, ACpuTimeLimitEndsARunWithoutTemporaries) {
    writeText(out, "old image");
    const std::string rec = dir.file("rec.zan");
    // A blur this wide over the small image takes several seconds of CPU time.
    std::vector<std::string> args = apply({"--params", "tstqop=blur radius=300", "--record", rec});
    args.insert(args.begin(), TINTORA_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string base = programOutputBase(), errPath = base + ".err";
    const NoCoreDumps noCores;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit seconds = {2, 2};
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::setrlimit(RLIMIT_CPU, &seconds) != 0 || err < 0 || ::dup2(err, 2) < 0) ::_exit(120);
        ::signal(SIGXCPU, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    const ProgramRun run = waitForProgram(pid, base + ".out", errPath, 60);
    EXPECT_EQ(run.exitCode, 128 + SIGXCPU) << run.err;
    EXPECT_EQ(testsupport::filesIn(dir.path()),
              (std::set<std::string>{"Raw.8bf", "in.png", "out.png"}));
    EXPECT_EQ(readText(out), "old image");
}

// The outputs' folder is reached through a link that another process points elsewhere while the
// run writes: what the run made in the folder it started in is put in place or removed there.
TEST_F(TintoraOutputs, AFolderWhoseLinkIsSwitchedKeepsNoTemporary) {
    const std::string first = dir.file("first"), second = dir.file("second");
    std::filesystem::create_directory(first);
    std::filesystem::create_directory(second);
    const std::string link = dir.file("folder"), state = dir.file("Slow.cfg");
    const std::string writer = dir.file("Slow.8bf");
    std::filesystem::copy_file(SLOW_WRITER_PLUGIN, writer);
    const auto pointAt = [&](const std::string& folder) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(folder, link);
    };
    // Long enough to be caught while it writes.
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("large.png"),
                                 patternImage(hostapi::kModeRGB16, 1200, 800), error))
        << error;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int signal; // 0: the run ends by itself
        int exitCode;
        std::set<std::string> inFirst; // what the first folder holds afterwards
    } cases[] = {
        {"ended by a signal",
         {"apply", writer, in, link + "/out.png", "--record", link + "/rec.zan"},
         SIGTERM,
         128 + SIGTERM,
         {}},
        {"put in place",
         {"apply", plugin, dir.file("large.png"), link + "/out.png", "--record", link + "/rec.zan",
          "--params", "tstqop=invert"},
         0,
         0,
         {"out.png", "rec.zan"}},
    };
    const EnvironmentValue pending("TINTORA_TEST_PENDING", state.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(first);
        const std::string base = programOutputBase();
        const pid_t pid = startProgram(c.args, base + ".out", base + ".err");
        ASSERT_NE(pid, 0);
        const bool caught = caughtWriting(pid, first + "/rec.zan");
        ::kill(pid, SIGSTOP);
        ASSERT_TRUE(caught) << "the run ended before its temporaries were seen";
        pointAt(second);
        ::kill(pid, SIGCONT);
        if (c.signal != 0) ::kill(pid, c.signal);
        const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 120);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(testsupport::filesIn(first), c.inFirst);
        EXPECT_EQ(testsupport::filesIn(second), std::set<std::string>{});
        for (const std::string& name : c.inFirst) std::filesystem::remove(first + "/" + name);
    }
}

TEST_F(TintoraCutShort, AWriteBeyondTheFileSizeLimitFailsWithItsReason) {
    for (const char* name : {"out.png", "out.jpg", "out.tif"}) {
        SCOPED_TRACE(name);
        const std::string target = dir.file(name);
        writeText(target, "old image");
        // The limit holds for the program started meanwhile, as `ulimit -f` would set it.
        rlimit old;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const rlimit small = {64 * 1024, old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string base = programOutputBase();
        const pid_t pid = startProgram({"apply", plugin, dir.file("large.png"), target},
                                       base + ".out", base + ".err");
        ::setrlimit(RLIMIT_FSIZE, &old);
        const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 120);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, "tintora: " + target + ": " + std::strerror(EFBIG) + "\n");
        EXPECT_EQ(readText(target), "old image");
        EXPECT_EQ(testsupport::temporariesBeside(target), 0);
    }
}

TEST_F(TintoraCutShort, WhatComesToStandAtATargetDuringTheRunReplacesNoOutput) {
    writeText(dir.file("rec.zan"), "old record");
    const std::string base = programOutputBase();
    const pid_t pid = startProgram({"apply", plugin, dir.file("large.png"), out, "--params",
                                    "tstqop=invert", "--record", dir.file("rec.zan")},
                                   base + ".out", base + ".err");
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(caughtWriting(pid, dir.file("rec.zan")))
        << "the run ended before its temporaries were seen";
    // A folder where the record goes, made while the plug-in runs.
    std::filesystem::remove(dir.file("rec.zan"));
    std::filesystem::create_directory(dir.file("rec.zan"));
    const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 120);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "tintora: " + dir.file("rec.zan") + ": is a folder\n");
    EXPECT_EQ(readText(out), "old image");
    EXPECT_EQ(testsupport::filesIn(dir.path()),
              (std::set<std::string>{"Raw.8bf", "in.png", "large.png", "out.png", "rec.zan"}));
}

TEST_F(TintoraCutShort, WhatComesToStandAtTheTraceOfAFailingRunIsLeftAsItIs) {
    const std::string trace = dir.file("trace.txt");
    writeText(trace, "old trace");
    const std::string base = programOutputBase();
    // The plug-in fails at a late tile, long after the temporaries were made.
    const pid_t pid = startProgram({"apply", plugin, dir.file("large.png"), out, "--params",
                                    "tstqop=invert tile=100,0 fail=300", "--trace", trace},
                                   base + ".out", base + ".err");
    ASSERT_NE(pid, 0);
    const bool caught = caughtWriting(pid, trace);
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(caught) << "the run ended before its temporaries were seen";
    // A named pipe where the trace goes, made while the plug-in runs.
    std::filesystem::remove(trace);
    ASSERT_EQ(::mkfifo(trace.c_str(), 0644), 0);
    ::kill(pid, SIGCONT);
    const ProgramRun run = waitForProgram(pid, base + ".out", base + ".err", 120);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(S_ISFIFO(modeOf(trace)));
    EXPECT_EQ(readText(out), "old image");
    EXPECT_EQ(testsupport::temporariesBeside(trace), 0);
}

TEST_F(TintoraOutputs, AClosedStandardDescriptorNeverBecomesAnOutput) {
    const std::string rec = dir.file("rec.zan"), trace = dir.file("trace.txt");
    const std::string slow = dir.file("Slow.8bf"), script = dir.file("script.txt");
    std::filesystem::copy_file(SLOW_WRITER_PLUGIN, slow);
    writeText(script, "key Enter\n");
    const std::string expected = dir.file("expected.png");
    ASSERT_EQ(runProgram({"apply", plugin, in, expected, "--params", "tstqop=invert"}).exitCode, 0);
    for (const std::vector<int>& closed : {std::vector<int>{2}, {1, 2}, {0, 1, 2}}) {
        SCOPED_TRACE("closed: " + std::to_string(closed.front()) + " to 2");
        // Lines on standard error once the outputs' files are open: the time, and the warning
        // about a script's steps left over.
        const ProgramRun timed = runProgram(
            apply({"--params", "tstqop=invert", "--time", "--record", rec, "--trace", trace}), 30,
            ProgramSetUp::closing(closed));
        EXPECT_EQ(timed.exitCode, 0);
        EXPECT_TRUE(loadImage(out).pixels == loadImage(expected).pixels);
        EXPECT_EQ(readText(rec), "tstqop=invert");
        EXPECT_NE(readText(trace).find("call finish"), std::string::npos);
        EXPECT_EQ(readText(trace).find("filter time"), std::string::npos) << readText(trace);
        const ProgramRun warned = runProgram({"apply", slow, in, out, "--dialog", script}, 30,
                                             ProgramSetUp::closing(closed));
        EXPECT_EQ(warned.exitCode, 0);
        EXPECT_TRUE(loadImage(out).pixels == loadImage(in).pixels);
    }
}

TEST_F(TintoraOutputs, AMessageWhoseReaderHasGoneCostsNothing) {
    // A pipe whose reader has gone before the program writes a word, as `2>&1 | true` leaves it.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const ProgramSetUp nobodyReads = ProgramSetUp::writingTo(ends[1]);
    const std::string rec = dir.file("rec.zan"), trace = dir.file("trace.txt");
    const std::string expected = dir.file("expected.png");
    ASSERT_EQ(runProgram({"apply", plugin, in, expected, "--params", "tstqop=invert"}).exitCode, 0);
    writeText(out, "old image");

    // The time: the run goes on as if it were read.
    const ProgramRun timed = runProgram(
        apply({"--params", "tstqop=invert", "--time", "--record", rec, "--trace", trace}), 30,
        nobodyReads);
    EXPECT_EQ(timed.exitCode, 0);
    EXPECT_TRUE(loadImage(out).pixels == loadImage(expected).pixels);
    EXPECT_EQ(readText(rec), "tstqop=invert");
    EXPECT_NE(readText(trace).find("call finish"), std::string::npos);
    // A failure or a refusal keeps its exit code though nobody reads why.
    writeText(out, "old image");
    const ProgramRun refused = runProgram(apply({"--params", "157qop=invert"}), 30, nobodyReads);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(readText(out), "old image");
    const ProgramRun failed =
        runProgram(apply({"--params", "tstqfail=1", "--record", rec}), 30, nobodyReads);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(readText(out), "old image");
    for (const std::string& target : {out, rec, trace})
        EXPECT_EQ(testsupport::temporariesBeside(target), 0) << target;

    // A list read only in part, as `| head -1` reads it, ends quietly.
    const ProgramRun list =
        runProgram({"list", dir.path()}, 30, ProgramSetUp::writingTo(ends[1], -1));
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    ::close(ends[1]);
}

TEST_F(TintoraOutputs, AFileThatListRefusesIsNeverLoaded) {
    const std::string stranger = dir.file("Stranger.8bf");
    std::filesystem::copy_file(NO_PIPL_PLUGIN, stranger);
    const std::string marker = dir.file("loaded");
    const EnvironmentValue watch("TINTORA_TEST_MARKER", marker.c_str());
    const ProgramRun list = runProgram({"list", stranger});
    EXPECT_EQ(list.exitCode, 1);
    // In the user's terms, not the module's symbols.
    EXPECT_EQ(list.err, "tintora: " + stranger +
                            ": not a plug-in: no filter PIPL among its resources (it carries no "
                            "resources)\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"apply", stranger, in, out},
          {"about", stranger, "--screenshot", dir.file("about.png")}}) {
        SCOPED_TRACE(args[0]);
        const ProgramRun run = runProgram(args, 30);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, list.err);
    }
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the module was loaded";
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.file("about.png")));
}

TEST_F(TintoraOutputs, ListShowsEachPluginAsOneLineWhateverItsName) {
    const std::string folder = dir.file("plugins");
    std::filesystem::create_directory(folder);
    const std::string forged = "Forged\tzan Tintora 2.0: stylizing filters\t'q799'\tx.8bf\nX.8bf";
    std::filesystem::copy_file(RAW_TEST_PLUGIN, folder + "/" + forged);
    std::filesystem::copy_file(RAW_TEST_PLUGIN, folder + "/back\\slash.8bf");
    const ProgramRun run = runProgram({"list", folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3);
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1),
              folder + "/Forged\\tzan Tintora 2.0: stylizing filters\\t'q799'\\tx.8bf\\nX.8bf");
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), folder + "/back\\\\slash.8bf");
}

TEST_F(TintoraOutputs, AMenuRunWithoutADialogIsRefusedBeforeThePluginIsCalled) {
    const std::string report = dir.file("report.txt");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--no-descriptor"}, {"--play-info", "1"}}) {
        SCOPED_TRACE(options[0]);
        std::vector<std::string> more = {"--params", "tstqreport=" + report};
        more.insert(more.end(), options.begin(), options.end());
        const ProgramRun run = runProgram(apply(more), 30);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("give --dialog SCRIPT, or --dialog to work it on the display"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("memory"), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(report)) << "the plug-in was called";
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
