#include "platform/FileDialog.h"

#include <sys/stat.h>

namespace platform {

namespace {
FileDialogHandler& handler() {
    static FileDialogHandler current;
    return current;
}

// A path that names a folder: it ends with a slash, or a folder (or a link to one) stands there.
bool namesFolder(const std::string& path) {
    struct stat st;
    return path.back() == '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}
} // namespace

std::optional<std::string> showFileDialog(const FileDialogRequest& request) {
    if (!handler()) return std::nullopt;
    std::optional<std::string> path = handler()(request);
    if (!path || path->empty()) return std::nullopt;
    const std::size_t slash = path->find_last_of('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // A folder is passed on as it is, for the caller to say so: with the ending it would be a
    // hidden file inside it, or a file beside it.
    if (!request.defaultExtension.empty() && path->find('.', name) == std::string::npos &&
        !namesFolder(*path))
        *path += "." + request.defaultExtension;
    if (request.maxPath != 0 && path->size() > request.maxPath) return std::nullopt;
    return path;
}

FileDialogHandler setFileDialogHandler(FileDialogHandler h) {
    return std::exchange(handler(), std::move(h));
}

std::vector<std::pair<std::string, std::string>> parseFileFilter(const char* list,
                                                                 std::size_t size) {
    std::vector<std::pair<std::string, std::string>> out;
    if (list == nullptr) return out;
    std::size_t at = 0;
    const auto next = [&](std::string& text) {
        const std::size_t start = at;
        while (at < size && list[at] != '\0') ++at;
        text.assign(list + start, at - start);
        const bool terminated = at < size;
        if (terminated) ++at;
        return terminated;
    };
    while (at < size) {
        std::string description, pattern;
        if (!next(description) || description.empty()) break;
        if (!next(pattern)) break;
        out.emplace_back(description, pattern);
    }
    return out;
}

} // namespace platform
