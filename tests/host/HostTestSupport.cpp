/*
 * Makes the images and text the host tests work on, and runs the program as a child process. A run
 * goes from a fresh base name for its output files, through startProgram, which spawns the child
 * with its descriptors, folder and signals arranged, to waitForProgram, which waits up to a
 * deadline, reads both files and deletes them. A process id of 0 carries a failed start from one
 * to the other.
 */
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <utility>

extern char** environ;

namespace hosttest {

host::Image patternImage(int mode, int32_t width, int32_t height, int extraPlanes) {
    host::Image image;
    EXPECT_TRUE(image.allocate(width, height, mode, extraPlanes));
    const bool wide = image.sampleBytes() == 2;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int p = 0; p < image.planes; ++p) {
                // The steps 7, 13 and 29 tell neighbours apart across columns, rows and planes. At
                // x 1, y 2, plane 1 the value is 7 + 26 + 29 = 62; a 16-bit sample spreads it to
                // 62 x 97 = 6014, and the remainder by 32769 keeps it within 0..32768.
                uint32_t v = uint32_t(x * 7 + y * 13 + p * 29);
                image.setSample(x, y, p, wide ? (v * 97) % 32769 : v % 256);
            }
    return image;
}

std::string testBlob(const std::string& text) {
    return "tstq" + text;
}

host::PluginModule& testPlugin() {
    static host::PluginModule module;
    // The static's initialiser runs once, so a load that fails is reported in the first test that
    // asks and is not tried again.
    static bool loaded = [] {
        std::string error;
        bool ok = module.load(RAW_TEST_PLUGIN, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return module;
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int lineCount(const std::string& text) {
    // Text after the last newline does not count: "a\nb" gives 1.
    return int(std::count(text.begin(), text.end(), '\n'));
}

ProgramSetUp ProgramSetUp::closing(std::vector<int> descriptors) {
    ProgramSetUp setUp;
    setUp.closed = std::move(descriptors);
    return setUp;
}

ProgramSetUp ProgramSetUp::writingTo(int output, int error) {
    ProgramSetUp setUp;
    setUp.output = output;
    // -2 sends errors to the same descriptor as the output; -1 leaves them going to their file.
    setUp.error = error == -2 ? output : error;
    return setUp;
}

ProgramSetUp ProgramSetUp::workingIn(const std::string& folder) {
    ProgramSetUp setUp;
    setUp.folder = folder;
    return setUp;
}

pid_t startProgram(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath, const ProgramSetUp& setUp) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::pair<int, const std::string*> files[] = {{1, &outPath}, {2, &errPath}};
    for (const auto& [fd, path] : files) {
        const int given = fd == 1 ? setUp.output : setUp.error;
        if (given >= 0) {
            posix_spawn_file_actions_adddup2(&actions, given, fd);
        } else {
            posix_spawn_file_actions_addopen(&actions, fd, path->c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
    }
    // The child carries out these actions in the order they were added: closing after the outputs
    // are set up lets 1 or 2 be closed for good, and changing folder last keeps relative output
    // paths relative to the caller's folder.
    for (const int fd : setUp.closed) posix_spawn_file_actions_addclose(&actions, fd);
    if (!setUp.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, setUp.folder.c_str());
    std::vector<std::string> all = {TINTORA_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn; argv
    // itself has to end with a null.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program starts with the signals that end it at their defaults, whatever the test
    // runner ignores, as it would from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                       SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXFSZ, SIGPIPE})
        sigaddset(&defaults, signal);
    // The real-time signals are a range known at run time, so they are added by a loop.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A child inherits the blocked signals of the thread that starts it; an empty mask lets them
    // all through.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    if (posix_spawn(&pid, TINTORA_PROGRAM, &actions, &attributes, argv.data(), environ) != 0)
        pid = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

ProgramRun waitForProgram(pid_t pid, const std::string& outPath, const std::string& errPath,
                          double seconds) {
    ProgramRun run;
    if (pid != 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        rusage usage{};
        pid_t waited;
        // With WNOHANG, 0 means still running. An interrupted wait is tried again; another failure
        // ends the loop with `waited` at -1.
        while ((waited = wait4(pid, &status, WNOHANG, &usage)) == 0 ||
               (waited < 0 && errno == EINTR)) {
            if (std::chrono::steady_clock::now() > deadline) {
                run.timedOut = true;
                kill(pid, SIGKILL);
                // The killed child still has to be waited for, or it would stay as a zombie. Its
                // status then gives 128 + 9 = 137, unless it had exited just before the kill.
                waited = wait4(pid, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A wait that failed leaves the exit code unknown (-1), never a success.
        if (waited == pid) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Linux gives ru_maxrss in kilobytes.
            run.peakBytes = uint64_t(usage.ru_maxrss) * 1024;
        }
    }
    run.out = readText(outPath);
    run.err = readText(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

uint64_t ownPeakBytes() {
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? uint64_t(usage.ru_maxrss) * 1024 : 0;
}

std::string programOutputBase() {
    // The process id keeps test processes sharing the folder apart, the counter the runs within
    // one process.
    static std::atomic<int> counter{0};
    return testing::TempDir() + "tintora_run_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++);
}

ProgramRun runProgram(const std::vector<std::string>& args, double seconds,
                      const ProgramSetUp& setUp) {
    const std::string base = programOutputBase();
    const std::string outPath = base + ".out", errPath = base + ".err";
    return waitForProgram(startProgram(args, outPath, errPath, setUp), outPath, errPath, seconds);
}

} // namespace hosttest
