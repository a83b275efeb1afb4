/*
 * Keeps two process-wide records, the files named for this run and the answers a plug-in
 * registers, and decides whether a path lands on a listed file. keptFiles takes hold of the files
 * that exist as it builds its list, and findRunFile later compares a path with such entries by
 * name and by inode. A setter overwrites its record in place, so a reference taken earlier from
 * the getter shows the new content.
 */
#include "platform/RunFiles.h"

#include "platform/LockedUpdate.h"
#include "platform/Registry.h"
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

// Owns the descriptor, which the destructor closes; a copy would close it a second time, so
// copying is deleted.
struct HeldFile {
    int descriptor;
    dev_t device;
    ino_t inode;

    HeldFile(int descriptor, const struct stat& st)
        : descriptor(descriptor), device(st.st_dev), inode(st.st_ino) {}
    ~HeldFile() { ::close(descriptor); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
};

namespace {

std::vector<RunFile>& named() {
    static std::vector<RunFile> files;
    return files;
}

PluginAnswers& registered() {
    static PluginAnswers answers;
    return answers;
}

// Held by a descriptor that reads nothing (a pipe or device in the file's place does not block
// it): a file system gives the number of a freed inode to the next new file, which must not
// pass for the file noted.
RunFile noted(const std::string& path, const std::string& what) {
    RunFile file{path, what};
    // An empty path, or a file that cannot be opened or examined, still yields an entry, with a
    // null `noted`; findRunFile then has only the path to go by.
    if (path.empty()) return file;
    const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0) return file;
    struct stat st;
    if (::fstat(descriptor, &st) != 0) {
        ::close(descriptor);
        return file;
    }
    // Until make_shared succeeds nothing owns the descriptor, so a failed allocation has to close
    // it here.
    try {
        file.noted = std::make_shared<const HeldFile>(descriptor, st);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    return file;
}

} // namespace

void setRunFiles(std::vector<RunFile> files) {
    named() = std::move(files);
}

const std::vector<RunFile>& runFiles() {
    return named();
}

const RunFile* findRunFile(const std::string& path, const std::vector<RunFile>& files) {
    struct stat st;
    const bool stands = ::stat(path.c_str(), &st) == 0;
    for (const RunFile& file : files) {
        if (file.path.empty()) continue;
        if (sameFile(path, file.path)) return &file;
        // Reached when the paths do not match, as for another hard link. Both numbers must agree,
        // since an inode number is unique only within its device.
        if (stands && file.noted && st.st_dev == file.noted->device &&
            st.st_ino == file.noted->inode)
            return &file;
    }
    return nullptr;
}

std::vector<RunFile> keptFiles(const std::string& modulePath, const std::string& stateFile) {
    std::vector<RunFile> files;
    if (!modulePath.empty()) files.push_back(noted(modulePath, "the plug-in"));
    if (!stateFile.empty()) {
        files.push_back(noted(stateFile, "the plug-in's state file"));
        files.push_back(noted(lockFileOf(stateFile), "the lock of the state file"));
        files.push_back(noted(damagedCopyOf(stateFile), "the copy of a damaged state file"));
    }
    for (const registry::Root root : {registry::Root::currentUser, registry::Root::localMachine}) {
        const std::string store = registry::treeFile(root);
        files.push_back(noted(store, "the settings store"));
        files.push_back(noted(lockFileOf(store), "the lock of the settings store"));
        files.push_back(noted(damagedCopyOf(store), "the copy of a damaged settings store"));
    }
    return files;
}

void setPluginAnswers(const PluginAnswers& answers) {
    registered() = answers;
}

const PluginAnswers& pluginAnswers() {
    return registered();
}

} // namespace platform
