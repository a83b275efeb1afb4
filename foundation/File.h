// The plug-in's own files: a file by path and mode, the plug-in's folder, and a whole file
// beside the plug-in (the per-filter state file).
#pragma once

#include "platform/File.h"
#include "platform/LockedUpdate.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class cFile {
public:
    enum Mode { modeWrite = 1, modeRead = 2, modeReadWrite = 3 };
    // Longer paths are not opened.
    static constexpr std::size_t maxPathLength = 260;

    // Keeps the path and the mode; nothing is opened yet.
    cFile(const std::string& path, int mode);
    virtual ~cFile();
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Mode 1 opens for writing (a missing file is created empty), mode 2 for reading (shared
    // with other readers; a missing file is not created), mode 3 for both; neither 1 nor 3
    // shares the file. True at once when already open; false for a path longer than 260
    // characters or when the system refuses.
    virtual bool open();
    virtual void close();
    // At the current position: the count written or read, or -1 when the mode does not allow
    // it, the file is not open, or the system refuses.
    virtual int64_t write(const void* bytes, std::size_t count);
    virtual int64_t read(void* buffer, std::size_t count);
    // Cuts the file at the current position (modes 1 and 3).
    bool truncate();
    // Replaces the whole file at the path with the bytes, without opening it here: a new file
    // beside it is renamed over it, so a failure keeps the old content (modes 1 and 3, and any
    // path the system takes; false when nothing was replaced, platform::lastErrorText then
    // saying why).
    bool replace(const void* bytes, std::size_t count);
    int64_t size() const;
    // The system's error of the last failed open (ENAMETOOLONG for an overlong path).
    int openError() const { return openError_; }

    bool isOpen() const { return handle_.isOpen(); }
    bool canRead() const { return isOpen() && (mode_ == modeRead || mode_ == modeReadWrite); }
    bool canWrite() const { return isOpen() && (mode_ == modeWrite || mode_ == modeReadWrite); }
    const std::string& path() const { return path_; }
    int mode() const { return mode_; }

private:
    std::string path_;
    int mode_;
    int openError_ = 0;
    platform::File handle_;
};

class cModulePath {
public:
    virtual ~cModulePath() = default;

    // The plug-in module's file path, or with a name the path of that name in the module's
    // folder. Empty when there is none.
    std::string path(const char* name = nullptr) const;
    // The name beside the file at modulePath: empty when modulePath has no folder (a "/" at
    // index 0 or 1 does not count as one).
    static std::string pathBeside(const std::string& modulePath, const char* name);
    // The folder part of a path: up to its last "/", without it.
    static std::string folderOf(const std::string& path);
};

// Tells that a file the plug-in shares with other runs (its state file, the settings store) was
// not written, and why: `what` says what was lost ("The state file was not written."), `why`
// the reason as the failure gave it, the file's path put before it when it does not name the
// file. A message box, which is one line on standard error where no window shows it; the run
// goes on as it would. Said once in a run for each file, unless a person just asked for the
// write in the window `owner`.
void tellNotWritten(const void* owner, const std::string& what, const std::string& path,
                    const std::string& why);

// One named file beside the plug-in, read and written whole, and changed in part while other
// runs may change it too.
class cConfigFile {
public:
    explicit cConfigFile(const std::string& name) : name_(name) {}
    virtual ~cConfigFile() = default;

    // The whole file. A missing file reads as the empty text (and is not created). Nothing
    // when the path cannot be built or the file exists but cannot be read: its content is
    // then unknown and must not be overwritten. Takes no lock: writers rename whole files into
    // place, so this reads the whole old or the whole new file, however busy they are.
    std::optional<std::string> read() const;
    // Replaces the file with the text as a whole; a failure leaves the old content.
    // False when nothing was written.
    bool write(const std::string& text) const;
    // Makes the file's new content from its text as it stands, under the file's lock, so that
    // what other runs wrote meanwhile can be kept (platform::updateLocked: a file that cannot
    // be read is left alone, a damaged one is kept as "<name>.damaged"). False when nothing was
    // written.
    bool update(const platform::Merge& merge) const;

    const std::string& name() const { return name_; }
    // The file's path; empty when it cannot be built or is longer than files may have.
    std::string path() const;

private:
    std::string name_;
};
