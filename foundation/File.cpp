/*
 * Gives file access under a fixed mode, finds paths beside the loaded module and keeps
 * configuration text there. cFile forwards to a platform handle once the mode permits the
 * operation. cConfigFile takes its path from cModulePath and goes straight to the platform's
 * whole-file helpers, without a cFile. An empty path means no usable location, and its reads and
 * updates then fail.
 */
#include "foundation/File.h"

#include "foundation/ModuleHandle.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace {
// Larger files are not state files of ours and are not read into memory.
constexpr std::size_t kMaxConfigSize = 64 << 20;
} // namespace

// --- cFile ---

cFile::cFile(const std::string& path, int mode) : path_(path), mode_(mode) {}

cFile::~cFile() {
    close();
}

bool cFile::open() {
    // An open file counts as success without being reopened, and openError_ keeps its earlier
    // value.
    if (isOpen()) return true;
    if (path_.size() > maxPathLength) {
        openError_ = ENAMETOOLONG;
        return false;
    }
    // The mode is compared for equality, not as bit flags; a value matching none asks for
    // noAccess.
    platform::File::Access access = platform::File::noAccess;
    if (mode_ == modeWrite) access = platform::File::writeAccess;
    if (mode_ == modeRead) access = platform::File::readAccess;
    if (mode_ == modeReadWrite) access = platform::File::readWriteAccess;
    bool opened = handle_.open(path_, access);
    openError_ = opened ? 0 : handle_.error();
    return opened;
}

void cFile::close() {
    handle_.close();
}

int64_t cFile::write(const void* bytes, std::size_t count) {
    return canWrite() ? handle_.write(bytes, count) : -1;
}

int64_t cFile::read(void* buffer, std::size_t count) {
    return canRead() ? handle_.read(buffer, count) : -1;
}

bool cFile::truncate() {
    return canWrite() && handle_.truncate();
}

bool cFile::replace(const void* bytes, std::size_t count) {
    // Any path the system takes: replacing opens nothing here, and a path it refuses is told.
    if (mode_ != modeWrite && mode_ != modeReadWrite) {
        platform::setLastError(path_ + ": " + std::strerror(EBADF));
        return false;
    }
    return platform::replaceFile(path_, bytes, count);
}

int64_t cFile::size() const {
    return handle_.size();
}

// --- cModulePath ---

std::string cModulePath::folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    // A file directly under the root gives an empty folder, just like a path without a slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string cModulePath::pathBeside(const std::string& modulePath, const char* name) {
    if (modulePath.empty()) return std::string();
    if (name == nullptr) return modulePath;
    std::string::size_type slash = modulePath.rfind('/');
    // The last slash must be at index 2 or later: "/opt/m.so" has it at 4 and gives "/opt/" plus
    // the name, while "/m.so" gives an empty path.
    if (slash == std::string::npos || slash < 2) return std::string();
    return modulePath.substr(0, slash) + "/" + name;
}

std::string cModulePath::path(const char* name) const {
    return pathBeside(platform::modulePath(getModuleHandle()), name);
}

void tellNotWritten(const void* owner, const std::string& what, const std::string& path,
                    const std::string& why) {
    static std::set<std::string> told;
    // The path is recorded even when there is an owner, so a later call without one stays silent;
    // calls with an owner show the box each time.
    if (!told.insert(path).second && owner == nullptr) return;
    // The name's control characters are shown escaped, and so are all the reason's, which may
    // name it or its folder: the box's own line break is then the only one.
    std::string reason = platform::oneLine(why);
    // The search uses the unescaped reason, since escaping could change the path's characters and
    // hide a match.
    if (why.find(path) == std::string::npos) reason = platform::oneLine(path) + ": " + reason;
    const std::string text = what + "\n" + reason;
    platform::messageBox(owner, text.c_str(), "Error", platform::boxOk | platform::boxIconError);
}

// --- cConfigFile ---

std::string cConfigFile::path() const {
    std::string path = cModulePath().path(name_.c_str());
    return path.size() <= cFile::maxPathLength ? path : std::string();
}

std::optional<std::string> cConfigFile::read() const {
    const std::string at = path();
    if (at.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    std::string why;
    const platform::WholeFile got = platform::readRegularFile(at, kMaxConfigSize, bytes, why);
    if (got == platform::WholeFile::read) return std::string(bytes.begin(), bytes.end());
    // A missing file reads as empty text, which leaves nullopt for other failures; errno must be
    // tested before another call can change it.
    if (got == platform::WholeFile::notOpened && errno == ENOENT) return std::string();
    return std::nullopt;
}

bool cConfigFile::write(const std::string& text) const {
    // The merge ignores the current text and replaces it whole.
    return update([&](const std::string*, std::string& merged) {
        merged = text;
        return true;
    });
}

bool cConfigFile::update(const platform::Merge& merge) const {
    const std::string at = path();
    return !at.empty() && platform::updateLocked(at, kMaxConfigSize, merge);
}
