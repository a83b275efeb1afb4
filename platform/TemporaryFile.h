// Every file this program writes replaces its target as a whole: the content goes to a new
// file beside the target, which is renamed over it only once it is written, so a failed or
// cut-short write keeps whatever file was there, and a link in the target's place is replaced,
// never written through. Only a regular file or a link to one (or to nothing) is ever
// replaced: a device, a named pipe, a socket or a folder at the path, or at the end of a link
// there, is refused and left as it is.
#pragma once

#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Whether a file may be written at `path`: nothing stands there, or a regular file, or a link
// to one or to nothing, and the folder it goes in exists. False with one line in `error`
// ("PATH: is a device", "PATH: is a link to /dev/null, which is a device") otherwise.
bool checkOutputPath(const std::string& path, std::string& error);

// Whether two paths name one file: the same file on disk (links followed, hard links alike),
// or, for a file not there yet, the same name in the same folder however the paths spell it
// ("a.png", "./a.png", "x/../a.png", the absolute path, a link that points there).
bool sameFile(const std::string& a, const std::string& b);

// The new content of one file: a temporary beside the target that only commit puts in place.
// A replaced file keeps its permission bits (and, where the process may, its owner and
// group); a new one gets 0666 less the process's mask. Until it is committed the temporary is
// removed when the object goes, and by removePendingFiles when the process ends on a signal.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Checks the target (checkOutputPath) and makes the temporary, with `permissions` (when
    // given) in place of the replaced file's bits or the mask's. The temporary is no more
    // readable at any moment than the file it becomes. False with one line in error ("PATH:
    // reason") when the target is refused or no file can be made beside it.
    bool create(const std::string& path, std::string& error,
                std::optional<unsigned> permissions = std::nullopt);
    const std::string& path() const { return path_; }

    // A descriptor or a stream of its own over the temporary, for the caller to write and
    // close before commit; -1 or null with error set when none can be had.
    int openDescriptor(std::string& error);
    std::FILE* openStream(std::string& error);
    // Writes all the bytes at the current position. False with error set.
    bool write(const void* bytes, std::size_t count, std::string& error);

    // Flushes the content to the disk and closes the temporary; nothing more can be written.
    // False with error set when that fails; the temporary is then removed.
    bool flush(std::string& error);
    // Flushes (when not done yet) and renames the temporary over the target. False with error
    // set when that fails; the temporary is then removed and the target stays. The outputs of
    // one run are all flushed before any is committed, so that a late failure replaces none.
    bool commit(std::string& error);
    // Removes the temporary; the target stays as it was.
    void discard();

private:
    std::string path_, temporary_;
    int fd_ = -1;
    int slot_ = -1; // in the table of files removed on a signal
};

// Puts the files in place together: each target is checked again (checkOutputPath), so that
// whatever came to stand there meanwhile is found before any is replaced, and all are renamed
// while the ending signals are held, so that a signal cannot leave some new and others old.
// False with error set at the first that fails.
bool commitTogether(const std::vector<PendingFile*>& files, std::string& error);

// Writes the bytes over the file at path as a whole (PendingFile). False with one line in error
// when the target is refused or the write fails; the old file then stays.
bool writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    std::string& error);

// Holds back the signals after which the process removes its temporaries (SIGINT, SIGTERM and
// SIGHUP) while it lives, so that a file made meanwhile is known to the handler before it runs.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t was_;
};

// Removes the temporaries of every uncommitted PendingFile of this module. Safe to call from a
// signal handler.
void removePendingFiles();
// removePendingFiles, then each function added with addSignalCleanup: what goes before the
// process ends on a signal, or ends at once for another reason (a lost display). Safe to call
// from a signal handler.
void removeAllPendingFiles();

// For a program: on SIGINT, SIGTERM and SIGHUP the temporaries are removed (removePendingFiles,
// then each function added with addSignalCleanup) and the process ends with the signal's own
// status; a signal ignored when the program started stays ignored. SIGXFSZ is ignored, so that
// a write beyond the file size limit fails with its reason as a full disk does, and SIGPIPE is
// caught and does nothing, so that a message whose reader has gone is lost, not the run.
void installSignalCleanup();
// A further function the handler calls (safe in a signal handler), such as a loaded module's
// removePendingFiles; false when the table of them is full. removeSignalCleanup takes it off.
bool addSignalCleanup(void (*cleanup)());
void removeSignalCleanup(void (*cleanup)());

} // namespace platform
