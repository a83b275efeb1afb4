/*
 * Opens, locks, reads and writes files through descriptors. File::open and openRegularFile open
 * without blocking and pass the descriptor to keepRegular, which closes whatever is no regular
 * file. File then takes an advisory lock, shared for reading and exclusive for writing, and holds
 * it until the descriptor is closed. replaceFile takes the same exclusive lock on the old file
 * while writeWholeFile puts the new content in place. Failure reasons travel in errno, which
 * keepRegular and readRegularFile preserve across their cleanup.
 */
#include "platform/File.h"

#include "platform/MessageBox.h"
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// LOCK_NB makes a lock held elsewhere fail at once instead of waiting; a call interrupted by a
// signal is tried again.
bool lockFile(int fd, int how) {
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Keeps an opened descriptor only when it is a regular file; the file then reads and writes
// blocking as usual. False (descriptor closed, errno and why set) otherwise.
bool keepRegular(int fd, bool pathOnly, std::string& why) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        // close may overwrite errno, which callers read after this returns.
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindOfFile(st.st_mode);
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A path-only descriptor allows no change of its flags, and reads nothing that could block.
    if (!pathOnly) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Eight letters and digits that are hard to guess.
std::string randomSuffix() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    unsigned char bytes[8];
    // GRND_NONBLOCK refuses rather than waits while the system's random source is not ready; the
    // fallback then mixes process id, time and a counter, which changes the mix for calls within
    // one second.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761u ^
                            static_cast<unsigned long>(std::time(nullptr)) ^ ++counter * 40503u;
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            b = static_cast<unsigned char>(mix >> 33);
        }
    }
    std::string suffix;
    // sizeof counts the terminating 0, so the modulus is 36: byte 200 gives index 20, the letter
    // u.
    for (unsigned char b : bytes) suffix += alphabet[b % (sizeof alphabet - 1)];
    return suffix;
}

} // namespace

bool writeAll(int fd, const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so one is supplied for the caller.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* kindOfFile(unsigned mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

int openRegularFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    return keepRegular(fd, false, why) ? fd : -1;
}

WholeFile readRegularFile(const std::string& path, std::size_t maxBytes,
                          std::vector<uint8_t>& bytes, std::string& why, unsigned* mode) {
    bytes.clear();
    const int fd = openRegularFile(path, why);
    if (fd < 0) return WholeFile::notOpened;
    struct stat st;
    if (mode != nullptr) *mode = ::fstat(fd, &st) == 0 ? st.st_mode : 0;
    WholeFile result = WholeFile::read;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            result = WholeFile::unreadable;
            break;
        }
        if (n == 0) break;
        // The subtraction cannot wrap, as bytes never holds more than maxBytes. With a limit of
        // 100000, a first chunk of 65536 leaves room for 34464; a file of exactly the limit
        // passes, since its next read returns 0.
        if (std::size_t(n) > maxBytes - bytes.size()) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
            result = WholeFile::tooLarge;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

std::string temporaryNameFor(const std::string& name) {
    // At most 1 + 200 + 5 + 8 = 214 bytes, below the usual limit of 255 for a file name.
    return "." + name.substr(0, 200) + ".tmp-" + randomSuffix();
}

int createTemporaryIn(int folder, const std::string& name, unsigned mode, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string made = temporaryNameFor(name);
        const int fd =
            ::openat(folder, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode));
        if (fd >= 0) {
            temporary = made;
            return fd;
        }
        // Only a name already taken is worth another try with a new suffix.
        if (errno != EEXIST) break;
    }
    temporary.clear();
    return -1;
}

int freeDescriptors(int atMost) {
    std::vector<int> held;
    // Duplicates descriptor 2 until that fails or atMost is reached, holding all copies at once so
    // that each takes up a new descriptor.
    for (int fd; int(held.size()) < atMost && (fd = ::fcntl(2, F_DUPFD_CLOEXEC, 0)) >= 0;)
        held.push_back(fd);
    for (const int fd : held) ::close(fd);
    return int(held.size());
}

File::~File() {
    close();
}

bool File::open(const std::string& path, Access access) {
    if (isOpen()) return true;
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    switch (access) {
    case writeAccess:
        // Without O_TRUNC the old content stays until it is overwritten or cut by truncate, so an
        // opening refused by the lock leaves an existing file's content alone.
        flags |= O_WRONLY | O_CREAT;
        break;
    case readAccess:
        flags |= O_RDONLY;
        lock = LOCK_SH;
        break;
    case readWriteAccess:
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        // O_PATH gives a descriptor that fstat accepts but read and write refuse, which is enough
        // for size; no lock is taken.
        flags |= O_PATH;
        lock = 0;
    }
    // Never waits on a named pipe or device: whatever opens is checked to be a file.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
    std::string why;
    if (fd < 0 || !keepRegular(fd, access == noAccess, why)) {
        error_ = errno;
        // An empty why means that open itself failed, so errno still holds its reason.
        if (why.empty()) {
            setLastErrorFromErrno();
        } else {
            setLastError(path + ": " + why);
        }
        return false;
    }
    if (lock != 0 && !lockFile(fd, lock)) {
        error_ = EWOULDBLOCK;
        setLastError("the file is in use: " + path);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    error_ = 0;
    return true;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_); // also releases the lock
    fd_ = -1;
}

int64_t File::read(void* buffer, std::size_t count) {
    if (fd_ < 0) return -1;
    std::size_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setLastErrorFromErrno();
            return -1;
        }
        // At the end of the file the count returned is less than asked, down to 0.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t File::write(const void* bytes, std::size_t count) {
    if (fd_ < 0) return -1;
    if (!writeAll(fd_, bytes, count)) {
        setLastErrorFromErrno();
        return -1;
    }
    return static_cast<int64_t>(count);
}

bool File::truncate() {
    if (fd_ < 0) return false;
    // After writing 40 bytes from the start of a file of 100, the position is 40 and the last 60
    // bytes go.
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at >= 0 && ::ftruncate(fd_, at) == 0;
}

int64_t File::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool replaceFile(const std::string& path, const void* bytes, std::size_t count) {
    std::string error;
    if (!checkOutputPath(path, error)) {
        setLastError(error);
        return false;
    }
    // An opening for writing excludes this one; held while the new content goes in, so that no
    // other opening sees it half done. Only a file is opened for it, never what else may come
    // to stand there.
    struct stat st;
    const int old =
        ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
            ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY)
            : -1;
    if (old >= 0 && !lockFile(old, LOCK_EX)) {
        error = "the file is in use: " + path;
    } else if (writeWholeFile(path, bytes, count, error)) {
        error.clear();
    } else if (error.empty()) {
        error = path + ": not written";
    }
    // Closed only after the write, as closing gives up the lock.
    if (old >= 0) ::close(old);
    if (error.empty()) return true;
    setLastError(error);
    return false;
}

} // namespace platform
