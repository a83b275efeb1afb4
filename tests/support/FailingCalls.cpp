// A library that tests preload (LD_PRELOAD) into the programs they start, so that chosen system
// calls fail there: what a program does when the system refuses a rename, a link, a removal, a
// permission or a flush at one moment of its run, which no file on a test machine can be made
// to refuse for any user. TINTORA_FAIL_CALLS lists the failures, separated by ",", each
//   CALL:PART:N:ERRNO
// which fails the Nth call of CALL (every one for N = 0) whose file's path holds PART (any
// path for an empty PART) with the error number ERRNO. CALL names what is done, whichever of
// the C library's calls does it: rename (rename, renameat, renameat2), link (link, linkat),
// unlink (unlink, unlinkat), fchmod, fchown or fsync. A rename or a link is matched by its new
// name, a call on a descriptor by the path the descriptor stands for.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rule {
    std::string call, part;
    long nth = 0;
    int error = 0;
    std::atomic<long> seen{0};
};

// Never destroyed: the program's own objects may still call through here as it ends.
std::vector<Rule>& rules() {
    static std::vector<Rule>* const all = [] {
        const char* text = std::getenv("TINTORA_FAIL_CALLS");
        const std::string list = text != nullptr ? text : "";
        // Made in place: a rule, which counts its calls atomically, cannot be moved.
        auto* read = new std::vector<Rule>(
            list.empty() ? 0 : std::size_t(std::count(list.begin(), list.end(), ',')) + 1);
        std::size_t at = 0;
        for (Rule& rule : *read) {
            const std::size_t end = std::min(list.find(',', at), list.size());
            const std::string entry = list.substr(at, end - at);
            at = end + 1;
            const std::size_t a = entry.find(':'), b = entry.find(':', a + 1),
                              c = entry.find(':', b + 1);
            if (c == std::string::npos) continue;
            rule.call = entry.substr(0, a);
            rule.part = entry.substr(a + 1, b - a - 1);
            rule.nth = std::strtol(entry.c_str() + b + 1, nullptr, 10);
            rule.error = int(std::strtol(entry.c_str() + c + 1, nullptr, 10));
        }
        return read;
    }();
    return *all;
}

// Whether this call fails; errno is then set.
bool failing(const char* call, const std::string& path) {
    for (Rule& rule : rules()) {
        if (rule.call != call || path.find(rule.part) == std::string::npos) continue;
        const long n = ++rule.seen;
        if (rule.nth == 0 || n == rule.nth) {
            errno = rule.error;
            return true;
        }
    }
    return false;
}

std::string pathOf(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string text(const char* path) {
    return path != nullptr ? path : "";
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return failing("rename", text(to)) ? -1 : real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return failing("rename", text(to)) ? -1 : real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return failing("rename", text(to)) ? -1 : real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return failing("link", text(to)) ? -1 : real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return failing("link", text(to)) ? -1 : real(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) noexcept {
    static const auto real = next<int (*)(const char*)>("unlink");
    return failing("unlink", text(path)) ? -1 : real(path);
}

int unlinkat(int folder, const char* path, int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    return failing("unlink", text(path)) ? -1 : real(folder, path, flags);
}

int fchmod(int fd, mode_t mode) noexcept {
    static const auto real = next<int (*)(int, mode_t)>("fchmod");
    return failing("fchmod", pathOf(fd)) ? -1 : real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
    return failing("fchown", pathOf(fd)) ? -1 : real(fd, owner, group);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    return failing("fsync", pathOf(fd)) ? -1 : real(fd);
}

} // extern "C"
