// Runs part of a test in a forked copy of the test process, with a bound on its time: a crash
// (a stack overflow, a fault) or a hang there fails the test, instead of ending or stalling the
// whole test program. Checks inside the part report as usual.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>

namespace testsupport {

// The address sanitizer's shadow takes terabytes of address space: a program built with it
// cannot run under a cap on its address space.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's data size now, from the kernel's count (VmData), in bytes.
inline uint64_t dataSize() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmData: %llu kB", &kb) == 1) break;
    }
    std::fclose(status);
    return uint64_t(kb) * 1024;
}

// Runs body in a child process and fails the calling test when the child does not finish
// within `seconds`, dies of a signal, or fails a check. With `moreMemory` above 0 the child
// may take at most that many bytes beyond what it holds when it starts: an allocation beyond
// fails there (and so fails the test). Answers whether all went well.
inline bool finishesWithin(double seconds, const std::function<void()>& body,
                           uint64_t moreMemory = 0) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (pid == 0) {
        if (moreMemory > 0) {
            const rlim_t most = rlim_t(dataSize() + moreMemory);
            const rlimit limit = {most, most};
            ::setrlimit(RLIMIT_DATA, &limit);
        }
        body();
        std::fflush(nullptr);
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "did not finish within " << seconds << " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "died of signal " << WTERMSIG(status);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "failed (exit code " << WEXITSTATUS(status) << ")";
        return false;
    }
    return true;
}

} // namespace testsupport
