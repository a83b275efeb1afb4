// Files that several processes share and change in part at the same time (the settings store, a
// plug-in's state file). A writer takes the file's lock, reads the file as it stands, puts only
// its own changes into what it read, and renames a new file over it: every writer's changes are
// kept. Readers take no lock: a rename is atomic, so they read the whole old or the whole new
// file, never a busy writer's half.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Makes the new content (into `merged`) from the file's text as it stands, or from nothing
// (null) when there is no file. False when that text did not read as a whole: the file is then
// kept aside before it is replaced.
using Merge = std::function<bool(const std::string* standing, std::string& merged)>;

// Under the exclusive lock of PATH.lock (made beside the file, never through a link, and waited
// for up to longestWait, and up to 20 s for all the locks of the process together; a wait of a
// second is said on standard error, naming the lock): reads the file as it stands, lets merge make
// the new content, writes it to a temporary beside the file and renames that over the file, which
// keeps its permissions. A file that exists but cannot be read (no regular file, no access) is left
// alone. A file that merge finds damaged, or that holds more than maxBytes (merge then gets
// nothing), is first kept as PATH.damaged, and left as it is when it cannot be kept. Answers
// whether the new content is in place; when not, lastErrorText says why ("PATH: reason").
bool updateLocked(const std::string& path, std::size_t maxBytes, const Merge& merge,
                  std::chrono::milliseconds longestWait = std::chrono::seconds(20));

// The lock file of a shared file: PATH.lock.
std::string lockFileOf(const std::string& path);
// Where a damaged shared file is kept aside: PATH.damaged.
std::string damagedCopyOf(const std::string& path);

} // namespace platform
