#include "platform/RunFiles.h"

#include "platform/LockedUpdate.h"
#include "platform/Registry.h"
#include "platform/TemporaryFile.h"

#include <sys/stat.h>

#include <utility>

namespace platform {

namespace {

std::vector<RunFile>& named() {
    static std::vector<RunFile> files;
    return files;
}

PluginAnswers& registered() {
    static PluginAnswers answers;
    return answers;
}

RunFile noted(const std::string& path, const std::string& what) {
    RunFile file{path, what};
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        file.noted = true;
        file.device = st.st_dev;
        file.inode = st.st_ino;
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
        if (stands && file.noted && st.st_dev == file.device && st.st_ino == file.inode)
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
    }
    for (const registry::Root root : {registry::Root::currentUser, registry::Root::localMachine}) {
        const std::string store = registry::treeFile(root);
        files.push_back(noted(store, "the settings store"));
        files.push_back(noted(lockFileOf(store), "the lock of the settings store"));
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
