// Runs a copy of the running test program as a second, real process. The copy lives in its
// own folder (its module path, so files "beside the plug-in" go there), and the environment
// variable TINTORA_TEST_CHILD names what the child does (see the test that installs the hook).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildResult {
    int exitCode = -1;
    std::string out; // what the child wrote to standard output
    bool timedOut = false;
};

// Copies the running program into `folder` (once) and answers the copy's path.
inline std::string copyOfThisProgram(const std::string& folder) {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::string copy = folder + "/" + self.filename().string();
    if (!std::filesystem::exists(copy)) std::filesystem::copy_file(self, copy);
    return copy;
}

// Runs `program` with the current environment plus `extra` ("NAME=value" entries). A child
// that is not done after `seconds` is killed, and the result says so.
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& extra,
                            double seconds = 300) {
    std::vector<std::string> env(extra);
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    ChildResult result;
    // Close-on-exec: a program that another thread starts meanwhile must not keep the write
    // end, or the reader here waits for that program to end as well.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned == 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable = {pipeFds[0], POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
                break;
            }
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            result.out.append(buffer, std::size_t(n));
        }
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        result.exitCode = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(pipeFds[0]);
    return result;
}

} // namespace testsupport
