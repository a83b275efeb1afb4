// What the host program writes, tried as an attacker or a careless user would: what stands at
// an output's path, an output that names an input, the mode a replaced file keeps, runs at once,
// runs cut short, and files that are no plug-in.
#include "HostTestSupport.h"

#include "host/ImageFile.h"
#include "support/Environment.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace hosttest;
using testsupport::modeOf;

namespace {

int lineCount(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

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
