// Every file this program writes replaces its target as a whole: the content goes to a new
// file beside the target, which is renamed over it only once it is written, so a failed or
// cut-short write keeps whatever file was there, and a link in the target's place is replaced,
// never written through. Only a regular file or a link to one (or to nothing) is ever
// replaced: a device, a named pipe, a socket or a folder at the path, or at the end of a link
// there, is refused and left as it is. The new file is made, renamed and removed in the folder
// the target's path named when it was made, held open, so that a link to the folder that is
// pointed elsewhere meanwhile neither strands it nor sends it elsewhere.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Whether a file may be written at `path`: nothing stands there, or a regular file, or a link
// to one or to nothing, and the folder it goes in exists and takes a new file; and what stands
// there may be replaced: it is neither immutable nor append-only nor a mount point, its folder
// is neither immutable nor append-only, and a folder that only lets owners replace their files
// (sticky) holds no other user's file there. False with one line in `error` ("PATH: is a
// device", "PATH: is a link to /dev/null, which is a device", "PATH: is immutable") otherwise.
bool checkOutputPath(const std::string& path, std::string& error);

// Whether two paths name one file: the same file on disk (links followed, hard links alike),
// or, for a file not there yet, the same name in the same folder however the paths spell it
// ("a.png", "./a.png", "x/../a.png", the absolute path, a link that points there).
bool sameFile(const std::string& a, const std::string& b);

// The new content of one file: a temporary beside the target that only commit puts in place.
// A replaced file keeps its permission bits and group (and, where the process may, its owner;
// the set-id bits only with both); a new one gets 0666 less the process's mask. Until it is
// committed the temporary is removed when the object goes, and by removePendingFiles when the
// process ends on a signal.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Checks the target (checkOutputPath) and makes the temporary, with `permissions` (when
    // given) in place of the replaced file's bits or the mask's. The temporary is no more
    // readable at any moment than the file it becomes. False with one line in error ("PATH:
    // reason") when the target is refused, no file can be made beside it, or the replaced
    // file's permission bits, or a group that may do more than others, cannot be given to it.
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
    // Flushes (when not done yet) and renames the temporary over the target (commitTogether
    // with this file alone).
    bool commit(std::string& error);
    // Removes the temporary; the target stays as it was.
    void discard();

private:
    friend bool commitTogether(const std::vector<PendingFile*>& files, std::string& error);
    // Whether the target may still be replaced (checkOutputPath, in the folder held).
    bool targetStillFits(std::string& error) const;
    // Lets go of the temporary (put in place, or removed) and of its folder.
    void letGo();

    std::string path_, name_, temporary_; // the target's path, its name and the temporary's
    int folder_ = -1;                     // the folder of both, open
    int fd_ = -1;
    int slot_ = -1; // in the table of files removed on a signal
    dev_t device_ = 0;
    ino_t inode_ = 0; // the temporary's, once flushed
};

// Puts the files in place together: each target is checked again (checkOutputPath), so that
// whatever came to stand there meanwhile is found before any is replaced, and all are renamed
// while the ending signals are held, so that a signal cannot leave some new and others old.
// Each old target is kept (a hard link beside it, or where none can be made, under the
// temporary's name, the two swapped) until every rename has succeeded: when one fails, each one
// replaced before it is put back, the temporaries and the links are removed, and error says
// which file failed and why (and what could not be put back, if anything).
bool commitTogether(const std::vector<PendingFile*>& files, std::string& error);

// Which temporaries this module could not remove, and why, for the line that tells of a
// failure ("; DIR/.out.png.tmp-x stays: DIR refuses its removal (Operation not permitted)");
// empty when none.
std::string temporariesLeft();

// Writes the bytes over the file at path as a whole (PendingFile). False with one line in error
// when the target is refused or the write fails; the old file then stays.
bool writeWholeFile(const std::string& path, const void* bytes, std::size_t count,
                    std::string& error);

// Holds back the signals after which the process removes its temporaries (every signal that
// would end it and that it handles: installSignalCleanup) while it lives, so that a file made
// meanwhile is known to the handler before it runs.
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

// For a program: on every signal whose default action ends the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals ...) the temporaries are
// removed (removePendingFiles, then each function added with addSignalCleanup) and the process
// ends as the signal ends it, with its own status; a signal ignored when the program started
// stays ignored. Not SIGKILL, which cannot be caught, nor those of a fault of the program
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), after which nothing it
// holds can be trusted. SIGXFSZ is ignored, so that a write beyond the file size limit fails
// with its reason as a full disk does, and SIGPIPE is caught and does nothing, so that a
// message whose reader has gone is lost, not the run. A soft CPU-time limit set at the hard one
// goes a second below it, so that SIGXCPU comes before the hard limit's SIGKILL.
void installSignalCleanup();
// A further function the handler calls (safe in a signal handler), such as a loaded module's
// removePendingFiles; false when the table of them is full. removeSignalCleanup takes it off.
bool addSignalCleanup(void (*cleanup)());
void removeSignalCleanup(void (*cleanup)());

} // namespace platform
