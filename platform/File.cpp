#include "platform/File.h"

#include "platform/MessageBox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

bool lockFile(int fd, int how) {
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool writeAll(int fd, const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

File::~File() {
    close();
}

bool File::open(const std::string& path, Access access) {
    if (isOpen()) return true;
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    switch (access) {
    case writeAccess:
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
        flags |= O_PATH;
        lock = 0;
    }
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        error_ = errno;
        setLastErrorFromErrno();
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
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at >= 0 && ::ftruncate(fd_, at) == 0;
}

int64_t File::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string writeTemporaryBeside(const std::string& path, const void* bytes, std::size_t count,
                                 unsigned mode) {
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        setLastErrorFromErrno();
        return std::string();
    }
    bool ok = writeAll(fd, bytes, count) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        setLastErrorFromErrno();
        ::unlink(temp.c_str());
        return std::string();
    }
    return temp;
}

bool replaceFile(const std::string& path, const void* bytes, std::size_t count) {
    // Held while the new content goes in, so that no other opening sees it half done.
    int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    mode_t mode = 0644;
    if (old >= 0) {
        struct stat st;
        if (!lockFile(old, LOCK_EX) || ::fstat(old, &st) != 0 || !S_ISREG(st.st_mode)) {
            setLastError("the file is in use: " + path);
            ::close(old);
            return false;
        }
        mode = st.st_mode & 07777;
    }
    const std::string temp = writeTemporaryBeside(path, bytes, count, mode);
    const bool ok = !temp.empty() && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok && !temp.empty()) {
        setLastErrorFromErrno();
        ::unlink(temp.c_str());
    }
    if (old >= 0) ::close(old);
    return ok;
}

} // namespace platform
