#include "platform/TemporaryFile.h"

#include "platform/File.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// The temporaries not yet committed, by name, for a signal handler to remove: a fixed table,
// since a handler may neither allocate nor take a lock. A slot is free (0), being filled (1) or
// holds a name (2).
constexpr int kPendingSlots = 32;
struct PendingSlot {
    std::atomic<int> state{0};
    char name[4096];
};
PendingSlot pendingSlots[kPendingSlots];

int rememberPending(const std::string& name) {
    if (name.size() >= sizeof pendingSlots[0].name) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (!pendingSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(pendingSlots[i].name, name.c_str(), name.size() + 1);
        pendingSlots[i].state.store(2);
        return i;
    }
    return -1; // not removed on a signal, but written and renamed all the same
}

void forgetPending(int slot) {
    if (slot >= 0) pendingSlots[slot].state.store(0);
}

// The signals after which the process removes its temporaries and ends.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

constexpr int kCleanupSlots = 8;
std::atomic<void (*)()> cleanups[kCleanupSlots];

void onTerminatingSignal(int signal) {
    removeAllPendingFiles();
    // Ends the process as the signal would have: the status tells the caller which it was.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A write to a pipe whose reader has gone then fails with EPIPE, as any failed write does.
void onClosedPipe(int) {}

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A replaced file's owner, group and permission bits go to its new content where the process
// may give them; the set-id bits only with the owner and group they belong to.
void keepOwnerAndMode(int fd, const struct stat& st) {
    struct stat made;
    if (::fstat(fd, &made) != 0) return;
    bool sameOwners = made.st_uid == st.st_uid && made.st_gid == st.st_gid;
    if (!sameOwners) sameOwners = ::fchown(fd, st.st_uid, st.st_gid) == 0;
    if (!sameOwners && made.st_gid != st.st_gid) (void)::fchown(fd, uid_t(-1), st.st_gid);
    ::fchmod(fd, st.st_mode & (sameOwners ? 07777 : 01777));
}

// What a link holds: the path it points to; empty when it cannot be read.
std::string linkText(const std::string& link) {
    char text[4096];
    const ssize_t n = ::readlink(link.c_str(), text, sizeof text);
    return n <= 0 || std::size_t(n) == sizeof text ? std::string()
                                                   : std::string(text, std::size_t(n));
}

// Follows the links at `path` to the path at their end (as many as the system follows); false
// when a link cannot be read. `throughDescriptor`, when given, tells whether one of them is the
// system's link to an open descriptor (/proc/self/fd/N), which stands for a stream, not a file.
bool followLinks(std::string& path, bool* throughDescriptor) {
    struct stat st;
    for (int hop = 0; hop < 40 && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hop) {
        struct statfs system;
        if (throughDescriptor != nullptr && ::statfs(folderOf(path).c_str(), &system) == 0 &&
            system.f_type == PROC_SUPER_MAGIC)
            *throughDescriptor = true;
        const std::string target = linkText(path);
        if (target.empty()) return false;
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return true;
}

// Where the file a path names would stand, for a file that is not there: its folder resolved
// (links, "." and ".." taken away) and its name, a link that points nowhere followed to where it
// points. Empty when the folder is not there either.
std::string whereItWouldStand(std::string path) {
    if (!followLinks(path, nullptr)) return "";
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "";
    char* folder = ::realpath(folderOf(path).c_str(), nullptr);
    if (folder == nullptr) return "";
    const std::string resolved = folder;
    std::free(folder);
    return (resolved == "/" ? "" : resolved) + "/" + name;
}

std::string failure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

} // namespace

bool checkOutputPath(const std::string& path, std::string& error) {
    struct stat st;
    if (path.empty()) {
        error = "an empty file name";
        return false;
    }
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A link is judged by what it points to: it is replaced only where a file, or
            // nothing, stands at its end.
            struct stat end;
            if (::stat(path.c_str(), &end) == 0) {
                if (!S_ISREG(end.st_mode)) {
                    error = path + ": is a link to " + linkText(path) + ", which " +
                            kindOfFile(end.st_mode);
                    return false;
                }
                // Such as /dev/stderr: whatever file the descriptor is, the link is no file's.
                std::string endPath = path;
                bool throughDescriptor = false;
                if (followLinks(endPath, &throughDescriptor) && throughDescriptor) {
                    error = path + ": is a link to " + linkText(path) +
                            ", which stands for a descriptor of the process, not a file";
                    return false;
                }
            } else if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
                error =
                    path + ": cannot tell what the link points to (" + std::strerror(errno) + ")";
                return false;
            }
        } else if (!S_ISREG(st.st_mode)) {
            error = path + ": " + kindOfFile(st.st_mode);
            return false;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        error = failure(path, errno);
        return false;
    }
    const std::string folder = folderOf(path);
    if (::stat(folder.c_str(), &st) != 0) {
        error = path + ": no folder " + folder + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + ": " + folder + " is not a folder";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = path + ": cannot write in " + folder + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const std::string at = whereItWouldStand(a);
    return !at.empty() && at == whereItWouldStand(b);
}

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::create(const std::string& path, std::string& error,
                         std::optional<unsigned> permissions) {
    discard();
    if (!checkOutputPath(path, error)) return false;
    struct stat replaced;
    const bool replacesFile = ::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    int fd, why;
    {
        // A signal that ends the process finds the new file already in the table.
        const EndingSignalsHeld held;
        // Bits given afterwards may be narrower than the mask's: until then the file is the
        // owner's alone, so that nobody opens it meanwhile and reads what it comes to hold.
        fd = createTemporaryBeside(path, replacesFile || permissions ? 0600 : 0666, temporary_);
        why = errno;
        if (fd >= 0) slot_ = rememberPending(temporary_);
    }
    if (fd < 0) {
        error = failure(path, why);
        return false;
    }
    path_ = path;
    fd_ = fd;
    if (replacesFile) keepOwnerAndMode(fd_, replaced);
    if (permissions && ::fchmod(fd_, mode_t(*permissions & 07777)) != 0) {
        error = failure(path_, errno);
        discard();
        return false;
    }
    return true;
}

int PendingFile::openDescriptor(std::string& error) {
    const int fd = fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) error = failure(path_, fd_ >= 0 ? errno : EBADF);
    return fd;
}

std::FILE* PendingFile::openStream(std::string& error) {
    const int fd = openDescriptor(error);
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && stream == nullptr) {
        error = failure(path_, errno);
        ::close(fd);
    }
    return stream;
}

bool PendingFile::write(const void* bytes, std::size_t count, std::string& error) {
    if (fd_ >= 0 && writeAll(fd_, bytes, count)) return true;
    error = failure(path_, fd_ >= 0 ? errno : EBADF);
    return false;
}

bool PendingFile::flush(std::string& error) {
    if (fd_ < 0) {
        // Flushed already when its temporary still stands.
        if (!temporary_.empty()) return true;
        error = failure(path_, EBADF);
        return false;
    }
    // The content reaches the disk before the name does: a crash never leaves a short file
    // under the target's name. A file system that cannot sync says so with EINVAL.
    bool ok = ::fsync(fd_) == 0 || errno == EINVAL;
    int why = errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        why = errno;
    }
    fd_ = -1;
    if (!ok) {
        error = failure(path_, why);
        discard();
    }
    return ok;
}

bool PendingFile::commit(std::string& error) {
    if (!flush(error)) return false;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = failure(path_, errno);
        discard();
        return false;
    }
    forgetPending(slot_);
    slot_ = -1;
    temporary_.clear();
    return true;
}

void PendingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    forgetPending(slot_);
    slot_ = -1;
}

bool commitTogether(const std::vector<PendingFile*>& files, std::string& error) {
    for (const PendingFile* file : files)
        if (!checkOutputPath(file->path(), error)) return false;
    const EndingSignalsHeld held;
    for (PendingFile* file : files)
        if (!file->commit(error)) return false;
    return true;
}

bool writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    std::string& error) {
    PendingFile file;
    return file.create(path, error) && file.write(bytes, count, error) && file.commit(error);
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &was_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &was_, nullptr);
}

void removePendingFiles() {
    for (PendingSlot& slot : pendingSlots)
        if (slot.state.load() == 2) ::unlink(slot.name);
}

void removeAllPendingFiles() {
    removePendingFiles();
    for (auto& cleanup : cleanups)
        if (void (*f)() = cleanup.load()) f();
}

void installSignalCleanup() {
    ::signal(SIGXFSZ, SIG_IGN);
    // Caught rather than ignored, so that a program started later gets it as this one did.
    struct sigaction closedPipe = {};
    if (::sigaction(SIGPIPE, nullptr, &closedPipe) == 0 && closedPipe.sa_handler != SIG_IGN) {
        closedPipe = {};
        closedPipe.sa_handler = onClosedPipe;
        closedPipe.sa_flags = SA_RESTART;
        ::sigaction(SIGPIPE, &closedPipe, nullptr);
    }
    for (int signal : kEndingSignals) {
        struct sigaction was;
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = onTerminatingSignal;
        sigfillset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

bool addSignalCleanup(void (*cleanup)()) {
    for (auto& slot : cleanups) {
        void (*expected)() = nullptr;
        if (slot.compare_exchange_strong(expected, cleanup)) return true;
    }
    return false;
}

void removeSignalCleanup(void (*cleanup)()) {
    for (auto& slot : cleanups) {
        void (*expected)() = cleanup;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

} // namespace platform
