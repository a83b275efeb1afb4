// What else than a file may stand at a path, made in a test's own folder: a null device (where
// the process may make one), a socket, and the mode of whatever stands there; and what a
// privileged process may do to a file or folder so that it cannot be replaced: its inode flags
// (as chattr sets them) and a mount over it.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testsupport {

// The mode of what stands at path, links not followed; 0 when nothing does.
inline mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// A null device of the test's own at path, so that nothing of the machine's is at stake:
// false where the process may not make one.
inline bool makeNullDevice(const std::string& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

// A socket bound at path while this lives; bound() is false when none could be.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof address.sun_path) return;
        std::strcpy(address.sun_path, path.c_str());
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

// Inode flags added to a file or folder while this lives (FS_IMMUTABLE_FL, FS_APPEND_FL, as
// chattr +i and +a set them); set() is false where the process or the file system may not.
class InodeFlags {
public:
    InodeFlags(const std::string& path, int flags) : path_(path), flags_(flags) {
        set_ = change(flags_, 0);
    }
    ~InodeFlags() {
        if (set_) change(0, flags_);
    }
    InodeFlags(const InodeFlags&) = delete;
    InodeFlags& operator=(const InodeFlags&) = delete;

    bool set() const { return set_; }

private:
    bool change(int add, int remove) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = (flags | add) & ~remove;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return done;
    }

    std::string path_;
    int flags_;
    bool set_ = false;
};

// A file system mounted at a path while this lives: `source` bound over it (a file over a
// file, as `mount --bind` does), or with an empty source a small tmpfs with `options`.
// mounted() is false where the process may not mount.
class Mount {
public:
    Mount(const std::string& source, const std::string& at, const std::string& options = "")
        : at_(at) {
        mounted_ = source.empty()
                       ? ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0
                       : ::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~Mount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

} // namespace testsupport
