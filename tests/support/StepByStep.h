// A piece of code run in a child process stopped at each of its system calls, so that a test sees
// what stands on the disk between one call and the next: what no other process could otherwise
// be sure to see, such as the permission bits a file has when it is made, before they change.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

// What firstModeOfNewFile saw.
enum : int {
    kNoFileSeen = -1,  // no such file appeared
    kCannotTrace = -2, // this machine lets no process be traced so
};

// Runs `action` in a child process with the umask given, stopped before and after each system
// call, and answers the permission bits of the first file in `folder` whose name holds `marker`,
// as they were at the first stop after the file appeared; kNoFileSeen or kCannotTrace otherwise.
// Bounded: a child that makes more than a million calls is ended.
inline int firstModeOfNewFile(const std::string& folder, const std::string& marker, mode_t mask,
                              const std::function<void()>& action) {
    const auto seen = [&]() -> int {
        DIR* d = ::opendir(folder.c_str());
        if (d == nullptr) return kNoFileSeen;
        int mode = kNoFileSeen;
        while (const dirent* e = ::readdir(d)) {
            struct stat st;
            if (std::string(e->d_name).find(marker) != std::string::npos &&
                ::lstat((folder + "/" + e->d_name).c_str(), &st) == 0) {
                mode = int(st.st_mode & 07777);
                break;
            }
        }
        ::closedir(d);
        return mode;
    };
    const pid_t pid = ::fork();
    if (pid < 0) return kCannotTrace;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(100);
        ::umask(mask);
        ::raise(SIGSTOP);
        action();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return kCannotTrace;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(long(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
    int mode = kNoFileSeen, deliver = 0;
    bool ended = false;
    for (long stops = 0; stops < 1000000 && !ended; ++stops) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long(deliver))) != 0 ||
            ::waitpid(pid, &status, 0) != pid) {
            break;
        }
        ended = !WIFSTOPPED(status);
        // A signal that stopped the child goes on to it; a system call's stop carries none.
        deliver = ended || WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        if (mode == kNoFileSeen) mode = seen();
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return mode;
}

} // namespace testsupport
