#include "platform/LockedUpdate.h"

#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The longest this process waits for the shared files' locks, all its waits together: a writer
// that holds one that long is stopped or stuck, and a run that waited so once goes on without
// waiting again.
constexpr std::chrono::milliseconds kLongestWaitInAll = std::chrono::seconds(20);
std::atomic<int64_t> waitedInAll{0}; // milliseconds

// A wait this long is said on standard error, so that nobody takes the run for hung.
constexpr std::chrono::milliseconds kWaitSaidAfter = std::chrono::seconds(1);

// The lock of a shared file, held while this lives. The lock file is made here and nowhere else:
// never through a link, and only a regular file is taken for one.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds longestWait) {
        // Nothing but a file is opened: a device or a pipe in its place is never touched.
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fail(path + ": " + kindOfFile(st.st_mode));
            return;
        }
        fd_ = ::open(path.c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            fail(path + ": " + std::strerror(errno));
        } else if (!S_ISREG(st.st_mode)) {
            fail(path + ": is not a regular file");
        } else {
            // A writer holds the lock for a moment; one that holds it longer is stopped or
            // stuck, and is not waited for without end.
            const auto start = std::chrono::steady_clock::now();
            const auto mayWait =
                std::clamp(kLongestWaitInAll - std::chrono::milliseconds(waitedInAll.load()),
                           std::chrono::milliseconds(0), longestWait);
            bool said = false;
            while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                if (errno == EINTR) continue;
                if (errno != EWOULDBLOCK) {
                    fail(path + ": " + std::strerror(errno));
                    break;
                }
                const auto waited = std::chrono::steady_clock::now() - start;
                if (waited > mayWait) {
                    // Cut short by what the run waited before: said as the run's whole wait.
                    const bool cutShort = mayWait < longestWait;
                    fail(path + ": held by another process for longer than " +
                         std::to_string((cutShort ? kLongestWaitInAll : mayWait).count()) + " ms" +
                         (cutShort ? ", all this run waits for such locks" : ""));
                    break;
                }
                if (!said && waited >= kWaitSaidAfter) {
                    std::fprintf(stderr,
                                 "%s: waiting for the lock %s, which another process holds\n",
                                 program_invocation_short_name, oneLine(path).c_str());
                    said = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            waitedInAll += std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // also releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    void fail(const std::string& why) {
        setLastError(why);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

// Writes the bytes over the path as a whole, as every file is written (PendingFile); with
// `permissions`, the new file has those in place of the replaced file's.
bool writeOver(const std::string& path, const std::string& bytes,
               std::optional<unsigned> permissions) {
    PendingFile file;
    std::string error;
    if (file.create(path, error, permissions) && file.write(bytes.data(), bytes.size(), error) &&
        file.commit(error))
        return true;
    setLastError(error);
    return false;
}

} // namespace

std::string lockFileOf(const std::string& path) {
    return path + ".lock";
}

std::string damagedCopyOf(const std::string& path) {
    return path + ".damaged";
}

bool updateLocked(const std::string& path, std::size_t maxBytes, const Merge& merge,
                  std::chrono::milliseconds longestWait) {
    std::string refused;
    if (!checkOutputPath(path, refused)) {
        setLastError(refused);
        return false;
    }
    const FileLock lock(lockFileOf(path), longestWait);
    if (!lock.held()) return false;

    std::vector<uint8_t> bytes;
    std::string why;
    bool exists = true, tooLarge = false;
    unsigned mode = 0;
    switch (readRegularFile(path, maxBytes, bytes, why, &mode)) {
    case WholeFile::read:
        break;
    case WholeFile::tooLarge:
        tooLarge = true;
        break;
    case WholeFile::notOpened:
        if (errno == ENOENT) {
            exists = false;
            break;
        }
        [[fallthrough]];
    case WholeFile::unreadable:
        // What cannot be read is never replaced by what we know.
        setLastError(path + ": " + why);
        return false;
    }

    const std::string standing(bytes.begin(), bytes.end());
    std::string merged;
    const bool whole = merge(exists && !tooLarge ? &standing : nullptr, merged) && !tooLarge;

    if (!whole) {
        // What did not read is kept aside rather than lost. A file too large to hold is moved
        // aside (for the moment until the new one is in place, there is none).
        const std::string aside = damagedCopyOf(path);
        std::string refused;
        if (tooLarge && !checkOutputPath(aside, refused)) {
            setLastError(refused);
            return false;
        }
        if (tooLarge && ::rename(path.c_str(), aside.c_str()) != 0) {
            setLastError(aside + ": " + std::strerror(errno));
            return false;
        }
        // No more readable than the file it comes from, wherever a link led to that.
        if (!tooLarge && !writeOver(aside, standing, mode & 0777)) return false;
    }
    return writeOver(path, merged, std::nullopt);
}

} // namespace platform
