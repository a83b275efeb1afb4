// Files with sharing rules: a file open for reading may be read by others at the same time;
// a file open for writing excludes every other opening while it is open (advisory locks, so
// they hold between the plug-ins of one host and between processes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class File {
public:
    enum Access { noAccess = 0, writeAccess = 1, readAccess = 2, readWriteAccess = 3 };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Write access creates a missing file empty; reading never creates one, and neither does
    // no access (which only asks for the size). Only regular files are opened, without waiting
    // on a named pipe or device. False when the file is missing, is no regular file, cannot be
    // opened, or another opening excludes this one.
    bool open(const std::string& path, Access access);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // At the current position; -1 on failure.
    int64_t read(void* buffer, std::size_t count);
    int64_t write(const void* bytes, std::size_t count);
    // Cuts the file at the current position.
    bool truncate();
    // -1 when not open.
    int64_t size() const;
    // The errno of the last failed open (EWOULDBLOCK when another opening excluded it).
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Writes all the bytes at the descriptor's position, going on after an interrupted write. False
// with errno set when the system refuses.
bool writeAll(int fd, const void* bytes, std::size_t count);

// What stands at a path whose mode is no regular file, in words ("is a named pipe").
const char* kindOfFile(unsigned mode);

// Opens an existing file for reading. Only a regular file is opened, and opening never waits:
// a named pipe or a device in the file's place is refused rather than waited on. -1 when it is
// not opened, with `why` saying what is wrong ("is a folder", "is a named pipe", or the
// system's reason such as "No such file or directory") and errno set (EISDIR for a folder,
// EINVAL for anything else that is no regular file).
int openRegularFile(const std::string& path, std::string& why);

// How reading a whole file ended.
enum class WholeFile { read, notOpened, unreadable, tooLarge };

// Reads a whole regular file into `bytes`, opened as openRegularFile opens it and going on after
// an interrupted read; `mode`, when given, receives the mode of the file opened. Otherwise `why`
// says what is wrong and errno is kept: notOpened with openRegularFile's reason, unreadable with
// the system's reason for the failed read, tooLarge when the file holds more than maxBytes
// (reading stops there).
WholeFile readRegularFile(const std::string& path, std::size_t maxBytes,
                          std::vector<uint8_t>& bytes, std::string& why, unsigned* mode = nullptr);

// A hidden name for a new file beside the file `name` (".NAME.tmp-XXXXXXXX"), short enough
// whatever the length of `name`, and hard to guess.
std::string temporaryNameFor(const std::string& name);

// Creates a new empty file for reading and writing in the folder open at `folder` (a
// descriptor, so that the file is made in that folder whatever its path comes to name), beside
// the file `name`, under a name that nothing had (exclusive creation, so never through a link
// or over another file), with the permissions `mode` as the process's mask leaves them.
// Answers its descriptor and sets `temporary` to its name in the folder; -1 with errno set when
// no file can be made there.
int createTemporaryIn(int folder, const std::string& name, unsigned mode, std::string& temporary);

// How many more files the process may open now, counted up to `atMost`.
int freeDescriptors(int atMost);

// Replaces the file's content as a whole (PendingFile): a new file beside it is written and
// renamed over it, so a failure leaves the old content. False when it was not replaced, with
// the reason as the last error text.
bool replaceFile(const std::string& path, const void* bytes, std::size_t count);

} // namespace platform
