#include "platform/RunFiles.h"

#include "platform/TemporaryFile.h"

#include <utility>

namespace platform {

namespace {

std::vector<RunFile>& named() {
    static std::vector<RunFile> files;
    return files;
}

} // namespace

void setRunFiles(std::vector<RunFile> files) {
    named() = std::move(files);
}

const std::vector<RunFile>& runFiles() {
    return named();
}

const RunFile* findRunFile(const std::string& path, const std::vector<RunFile>& files) {
    for (const RunFile& file : files)
        if (!file.path.empty() && sameFile(path, file.path)) return &file;
    return nullptr;
}

} // namespace platform
