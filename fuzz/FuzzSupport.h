// What the fuzz targets share: quiet message boxes, a scratch folder in memory, the registry
// pointed at it, and an in-memory file with a path, for readers that take a file name.
#pragma once

#include "platform/MessageBox.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// Boxes are answered at once and shown nowhere.
inline void quietBoxes() {
    platform::setMessageBoxHandler([](const void*, const std::string&, const std::string&,
                                      unsigned) { return int(platform::answerOk); });
}

// A folder of this process in memory where there is one (/dev/shm), else in the temporary
// folder; the registry's files live there.
inline const std::string& scratchFolder() {
    // Removed when the process ends, so that runs do not pile up in shared memory.
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder{[] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tintora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        ::setenv("TINTORA_REGISTRY_DIR", pattern.c_str(), 1);
        return pattern;
    }()};
    return folder.path;
}

// One file in memory, rewritten for each input; path() names it for a reader.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("fuzz-input", 0)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& path() const { return path_; }
    void write(const uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += std::size_t(n);
        }
    }

private:
    int fd_;
    std::string path_;
};

// Most pixels the image readers are asked for here: small enough that what a reader accepts
// is decoded in a moment.
constexpr uint64_t kMaxPixels = 1 << 22;

// Hands the input, as a file in memory, to a reader that takes a file name:
// read(path, error).
template <class Read> int readAsFile(const uint8_t* data, std::size_t size, Read read) {
    static MemoryFile file;
    file.write(data, size);
    std::string error;
    read(file.path(), error);
    return 0;
}

} // namespace fuzzsupport
