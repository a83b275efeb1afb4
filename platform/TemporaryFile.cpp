#include "platform/TemporaryFile.h"

#include "platform/File.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// The temporaries not yet committed, by folder and name, for a signal handler to remove: a fixed
// table, since a handler may neither allocate nor take a lock. A slot is free (0), being filled
// (1) or holds a name (2); its folder stays open while it does.
constexpr int kPendingSlots = 32;
struct PendingSlot {
    std::atomic<int> state{0};
    int folder = -1;
    char name[NAME_MAX + 1];
};
PendingSlot pendingSlots[kPendingSlots];

int rememberPending(int folder, const std::string& name) {
    if (name.size() >= sizeof pendingSlots[0].name) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (!pendingSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        pendingSlots[i].folder = folder;
        std::memcpy(pendingSlots[i].name, name.c_str(), name.size() + 1);
        pendingSlots[i].state.store(2);
        return i;
    }
    return -1; // not removed on a signal, but written and renamed all the same
}

void forgetPending(int slot) {
    if (slot >= 0) pendingSlots[slot].state.store(0);
}

// The signals after which the process removes its temporaries and ends: every one whose
// default action ends it, but SIGKILL, the faults of the program itself, and SIGPIPE and
// SIGXFSZ, which become failed writes (installSignalCleanup).
sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR})
        sigaddset(&ending, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&ending, signal);
    return ending;
}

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

std::string nameOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string failure(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// What this module could not remove of its temporaries, said in the failure line.
std::string& left() {
    static std::string text;
    return text;
}

// Removes a file the process made in the folder; one that the folder keeps is said.
void removeMade(int folder, const std::string& name, const std::string& folderPath) {
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return;
    left() += "; " + folderPath + "/" + name + " stays: " + folderPath + " refuses its removal (" +
              std::strerror(errno) + ")";
}

// A replaced file's owner, group and permission bits go to its new content; the set-id bits
// only with the owner and group they belong to. An owner the process may not give leaves the
// new file the writer's, as any file it makes. Bits that cannot be set, or a group that cannot
// be given where it may do more than others, fail: the new file would let in whom the old one
// kept out, or keep out whom it let in.
bool keepOwnerAndMode(int fd, const struct stat& st, const std::string& path, std::string& error) {
    struct stat made;
    if (::fstat(fd, &made) != 0) {
        error = failure(path, errno);
        return false;
    }
    bool sameOwners = made.st_uid == st.st_uid && made.st_gid == st.st_gid;
    if (!sameOwners) sameOwners = ::fchown(fd, st.st_uid, st.st_gid) == 0;
    const mode_t groupOnly = (st.st_mode >> 3 & 07) & ~(st.st_mode & 07);
    if (!sameOwners && made.st_gid != st.st_gid && ::fchown(fd, uid_t(-1), st.st_gid) != 0 &&
        groupOnly != 0) {
        error = path + ": cannot give the new file the group " + std::to_string(st.st_gid) +
                " of the old one, which may do more with it than others (" + std::strerror(errno) +
                ")";
        return false;
    }
    const mode_t mode = st.st_mode & (sameOwners ? 07777 : 01777);
    if (::fchmod(fd, mode) != 0) {
        char bits[8];
        std::snprintf(bits, sizeof bits, "%04o", unsigned(mode));
        error = path + ": cannot give the new file the permissions " + bits + " of the old one (" +
                std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// What a link holds: the path it points to; empty when it cannot be read.
std::string linkText(int folder, const std::string& link) {
    char text[4096];
    const ssize_t n = ::readlinkat(folder, link.c_str(), text, sizeof text);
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
        const std::string target = linkText(AT_FDCWD, path);
        if (target.empty()) return false;
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return true;
}

// Where the file a path names would stand, for a file that is not there: its folder, known as
// the file on disk (links, "." and ".." taken away, a folder mounted at a second place being
// one folder), and its name, a link that points nowhere followed to where it points.
struct Place {
    dev_t device = 0;
    ino_t folder = 0;
    std::string name;

    bool operator==(const Place& other) const {
        return device == other.device && folder == other.folder && name == other.name;
    }
};

// False when the folder is not there either.
bool whereItWouldStand(std::string path, Place& place) {
    if (!followLinks(path, nullptr)) return false;
    place.name = nameOf(path);
    if (place.name.empty() || place.name == "." || place.name == "..") return false;
    struct stat st;
    if (::stat(folderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    place.device = st.st_dev;
    place.folder = st.st_ino;
    return true;
}

// The folder of `path`, open for the *at calls; -1 with error set when there is none.
int openFolder(const std::string& path, std::string& error) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EMFILE || errno == ENFILE)
        error = failure(path, errno);
    else if (errno == ENOTDIR)
        error = path + ": " + folder + " is not a folder";
    else
        error = path + ": no folder " + folder + " (" + std::strerror(errno) + ")";
    return -1;
}

// What checkFolderFlags and checkReplaceable ask of a folder or of a file in it.
constexpr unsigned kAsked = STATX_BASIC_STATS | STATX_MNT_ID;

// A folder whose flags keep its files as they are: none can be made or replaced there.
bool checkFolderFlags(const struct statx& dir, const std::string& path, std::string& error) {
    if (dir.stx_attributes & STATX_ATTR_IMMUTABLE) {
        error =
            path + ": " + folderOf(path) + " is immutable: no file in it can be made or replaced";
        return false;
    }
    if (dir.stx_attributes & STATX_ATTR_APPEND) {
        error = path + ": " + folderOf(path) +
                " is append-only: no file in it can be replaced or removed";
        return false;
    }
    return true;
}

// What keeps a file from being made or replaced at `name` in the folder though the folder may
// be written, known before the work, so that a run is refused rather than failing at its end:
// the flags of the file, a mount over it, a sticky folder's owners, a file system without room
// for a new file (when one is to be made). `target` is what stands there, if anything; `dir`
// the folder's statx, null where it could not be had.
bool checkReplaceable(int folder, const struct statx* dir, const std::string& name,
                      const std::string& path, const struct stat* target, bool makesFile,
                      std::string& error) {
    struct statx file = {};
    if (target != nullptr && dir != nullptr &&
        ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, kAsked, &file) == 0) {
        if (file.stx_attributes & STATX_ATTR_IMMUTABLE) {
            error = path + ": is immutable: it cannot be replaced";
            return false;
        }
        if (file.stx_attributes & STATX_ATTR_APPEND) {
            error = path + ": is append-only: it cannot be replaced";
            return false;
        }
        const bool otherMount =
            (file.stx_mask & dir->stx_mask & STATX_MNT_ID) && file.stx_mnt_id != dir->stx_mnt_id;
        if ((file.stx_attributes & STATX_ATTR_MOUNT_ROOT) || otherMount) {
            error = path + ": is a mount point: it cannot be replaced";
            return false;
        }
    }
    const uid_t self = ::geteuid();
    if (target != nullptr && dir != nullptr && (dir->stx_mode & S_ISVTX) && self != 0 &&
        self != target->st_uid && self != dir->stx_uid) {
        error = path + ": belongs to another user in " + folderOf(path) +
                ", a folder where only a file's owner may replace it";
        return false;
    }
    struct statvfs room;
    if (makesFile && ::fstatvfs(folder, &room) == 0 && room.f_files > 0 && room.f_favail == 0) {
        error = path + ": no new file can be made in " + folderOf(path) + " (no inodes left)";
        return false;
    }
    return true;
}

// Whether a file may be written at `name` in the folder (checkOutputPath); with `makesFile`
// false, whether a file made there already may be put in its place.
bool checkTarget(int folder, const std::string& name, const std::string& path, bool makesFile,
                 std::string& error) {
    struct stat st;
    const bool exists = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        error = failure(path, errno);
        return false;
    }
    if (exists && S_ISLNK(st.st_mode)) {
        // A link is judged by what it points to: it is replaced only where a file, or
        // nothing, stands at its end.
        struct stat end;
        if (::fstatat(folder, name.c_str(), &end, 0) == 0) {
            if (!S_ISREG(end.st_mode)) {
                error = path + ": is a link to " + linkText(folder, name) + ", which " +
                        kindOfFile(end.st_mode);
                return false;
            }
            // Such as /dev/stderr: whatever file the descriptor is, the link is no file's.
            std::string endPath = path;
            bool throughDescriptor = false;
            if (followLinks(endPath, &throughDescriptor) && throughDescriptor) {
                error = path + ": is a link to " + linkText(folder, name) +
                        ", which stands for a descriptor of the process, not a file";
                return false;
            }
        } else if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
            error = path + ": cannot tell what the link points to (" + std::strerror(errno) + ")";
            return false;
        }
    } else if (exists && !S_ISREG(st.st_mode)) {
        error = path + ": " + kindOfFile(st.st_mode);
        return false;
    }
    struct statx dir = {};
    const bool haveDir = ::statx(folder, "", AT_EMPTY_PATH, kAsked, &dir) == 0;
    if (haveDir && !checkFolderFlags(dir, path, error)) return false;
    if (::faccessat(folder, ".", W_OK | X_OK, 0) != 0) {
        error = path + ": cannot write in " + folderOf(path) + " (" + std::strerror(errno) + ")";
        return false;
    }
    return checkReplaceable(folder, haveDir ? &dir : nullptr, name, path, exists ? &st : nullptr,
                            makesFile, error);
}

// The folder of `path`, open, once a file may be written at the path (checkOutputPath); `name`
// receives the file's name in it. -1 with error set otherwise.
int checkedFolder(const std::string& path, std::string& name, std::string& error) {
    if (path.empty()) {
        error = "an empty file name";
        return -1;
    }
    const int folder = openFolder(path, error);
    if (folder < 0) return -1;
    name = nameOf(path);
    // A path that can name only a folder is said to be one where one stands; else openFolder
    // said what stands in its way ("x/" where x is a file, or is not there).
    const bool onlyAFolder = name.empty() || name == "." || name == "..";
    if (onlyAFolder) error = path + ": is a folder";
    if (onlyAFolder || !checkTarget(folder, name, path, true, error)) {
        ::close(folder);
        return -1;
    }
    return folder;
}

} // namespace

bool checkOutputPath(const std::string& path, std::string& error) {
    std::string name;
    const int folder = checkedFolder(path, name, error);
    if (folder < 0) return false;
    ::close(folder);
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
    if (hasA || hasB) return hasA && hasB && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    Place at, other;
    return whereItWouldStand(a, at) && whereItWouldStand(b, other) && at == other;
}

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::create(const std::string& path, std::string& error,
                         std::optional<unsigned> permissions) {
    discard();
    std::string name;
    const int folder = checkedFolder(path, name, error);
    if (folder < 0) return false;
    struct stat replaced;
    const bool replacesFile =
        ::fstatat(folder, name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(replaced.st_mode);
    int fd, why;
    {
        // A signal that ends the process finds the new file already in the table.
        const EndingSignalsHeld held;
        // Bits given afterwards may be narrower than the mask's: until then the file is the
        // owner's alone, so that nobody opens it meanwhile and reads what it comes to hold.
        fd = createTemporaryIn(folder, name, replacesFile || permissions ? 0600 : 0666, temporary_);
        why = errno;
        if (fd >= 0) slot_ = rememberPending(folder, temporary_);
    }
    if (fd < 0) {
        ::close(folder);
        error = failure(path, why);
        return false;
    }
    path_ = path;
    name_ = name;
    folder_ = folder;
    fd_ = fd;
    if (replacesFile && !keepOwnerAndMode(fd_, replaced, path_, error)) {
        discard();
        return false;
    }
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
    struct stat st;
    if (ok && ::fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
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
    return commitTogether({this}, error);
}

void PendingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) removeMade(folder_, temporary_, folderOf(path_));
    temporary_.clear();
    letGo();
}

bool PendingFile::targetStillFits(std::string& error) const {
    if (folder_ < 0 || temporary_.empty()) {
        error = failure(path_, EBADF);
        return false;
    }
    return checkTarget(folder_, name_, path_, false, error);
}

void PendingFile::letGo() {
    temporary_.clear();
    // Off the table before the folder is closed: a handler never removes in a folder that a
    // later descriptor of the same number is.
    forgetPending(slot_);
    slot_ = -1;
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
}

namespace {

// One file being put in place with others: whether a file stood at its target, and the name
// beside the target that keeps it until all are in place (a link to it, or the temporary once
// the two are swapped; empty when neither could be had).
struct Placing {
    PendingFile* file;
    bool replaces = false;
    std::string kept;
};

} // namespace

bool commitTogether(const std::vector<PendingFile*>& files, std::string& error) {
    for (PendingFile* file : files)
        if (!file->flush(error)) return false;
    for (PendingFile* file : files) {
        if (!file->targetStillFits(error)) {
            file->discard();
            return false;
        }
    }
    const EndingSignalsHeld held;
    std::vector<Placing> placing;
    for (PendingFile* file : files) {
        Placing p{file, false, {}};
        struct stat st;
        p.replaces = ::fstatat(file->folder_, file->name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // One file alone needs none: a rename that fails leaves the old file in place.
        for (int attempt = 0; p.replaces && files.size() > 1 && attempt < 100; ++attempt) {
            const std::string name = temporaryNameFor(file->name_);
            if (::linkat(file->folder_, file->name_.c_str(), file->folder_, name.c_str(), 0) == 0) {
                p.kept = name;
                break;
            }
            if (errno != EEXIST) break;
        }
        placing.push_back(p);
    }
    // An old file that no link keeps (a file system without them, a file the process may not
    // link) is swapped with its new one, and so stays under the temporary's name; where the
    // file system cannot swap them it is replaced, so it goes last: a failure before it leaves
    // it as it was.
    std::stable_partition(placing.begin(), placing.end(),
                          [](const Placing& p) { return !p.replaces || !p.kept.empty(); });
    std::size_t done = 0;
    int why = 0;
    for (; done < placing.size(); ++done) {
        Placing& p = placing[done];
        PendingFile& f = *p.file;
        if (p.replaces && p.kept.empty() && placing.size() > 1) {
            if (::renameat2(f.folder_, f.temporary_.c_str(), f.folder_, f.name_.c_str(),
                            RENAME_EXCHANGE) == 0) {
                p.kept = f.temporary_;
                continue;
            }
            // Not swapped: renamed, which says why it cannot be put in place, if it cannot. An
            // old file gone meanwhile leaves the new one where none stood.
            if (errno == ENOENT) p.replaces = false;
        }
        if (::renameat(f.folder_, f.temporary_.c_str(), f.folder_, f.name_.c_str()) != 0) {
            why = errno;
            break;
        }
    }
    if (done == placing.size()) {
        for (const Placing& p : placing) {
            if (!p.kept.empty()) removeMade(p.file->folder_, p.kept, folderOf(p.file->path_));
            p.file->letGo();
        }
        return true;
    }
    error = failure(placing[done].file->path_, why);
    // What was put in place goes back, the newest first.
    for (std::size_t i = done; i-- > 0;) {
        const Placing& p = placing[i];
        PendingFile& f = *p.file;
        if (!p.kept.empty()) {
            if (::renameat(f.folder_, p.kept.c_str(), f.folder_, f.name_.c_str()) != 0)
                error += "; " + f.path_ + " could not be put back (" + std::strerror(errno) +
                         "): the old file is " + folderOf(f.path_) + "/" + p.kept;
        } else if (!p.replaces) {
            // Nothing stood there: the new file goes, unless another has come in its place.
            struct stat st;
            if (::fstatat(f.folder_, f.name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_dev == f.device_ && st.st_ino == f.inode_)
                removeMade(f.folder_, f.name_, folderOf(f.path_));
        } else {
            error += "; " + f.path_ + " was replaced and cannot be put back";
        }
        f.letGo();
    }
    for (std::size_t i = done; i < placing.size(); ++i) {
        const Placing& p = placing[i];
        if (!p.kept.empty()) removeMade(p.file->folder_, p.kept, folderOf(p.file->path_));
        p.file->discard();
    }
    return false;
}

std::string temporariesLeft() {
    return left();
}

bool writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    std::string& error) {
    PendingFile file;
    return file.create(path, error) && file.write(bytes, count, error) && file.commit(error);
}

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &was_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &was_, nullptr);
}

void removePendingFiles() {
    for (PendingSlot& slot : pendingSlots)
        if (slot.state.load() == 2) ::unlinkat(slot.folder, slot.name, 0);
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
    // At its hard CPU-time limit the system ends the process by SIGKILL, which cannot be caught,
    // and `ulimit -t` sets the soft limit there too: the soft one goes a second below, so that
    // SIGXCPU comes first.
    rlimit cpu;
    if (::getrlimit(RLIMIT_CPU, &cpu) == 0 && cpu.rlim_max != RLIM_INFINITY && cpu.rlim_max > 1 &&
        cpu.rlim_cur >= cpu.rlim_max) {
        cpu.rlim_cur = cpu.rlim_max - 1;
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    const sigset_t ending = endingSignals();
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        struct sigaction was;
        if (sigismember(&ending, signal) != 1 || ::sigaction(signal, nullptr, &was) != 0 ||
            was.sa_handler == SIG_IGN)
            continue;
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
