#include "gui/FileWindow.h"

#include "foundation/File.h"
#include "gui/Cursor.h"
#include "gui/Window.h"
#include "platform/FileDialog.h"

#include <cstring>

namespace GUI {

namespace {

constexpr unsigned hideReadOnlyPathMustExist = 0x804;
constexpr std::size_t pathCapacity = 255; // a buffer of 256 bytes

// The bytes of a filter list: strings up to the empty one where a description would start.
std::size_t filterSize(const char* filter) {
    if (filter == nullptr) return 0;
    std::size_t at = 0;
    for (int k = 0;; ++k) {
        const std::size_t length = std::strlen(filter + at);
        if (length == 0 && k % 2 == 0) return at + 1;
        at += length + 1;
    }
}

cFile* runFileDialog(platform::FileDialogKind kind, const char* filter,
                     const char* defaultExtension, cWindow* parent, int mode) {
    platform::FileDialogRequest request;
    request.kind = kind;
    request.owner = parent != nullptr ? parent->hwnd : getCurrentWindowHandle();
    request.filters = platform::parseFileFilter(filter, filterSize(filter));
    request.defaultExtension = defaultExtension != nullptr ? defaultExtension : "";
    request.flags = hideReadOnlyPathMustExist;
    // A path to save under goes to the file as it is: the system takes it or says why, where a
    // path dropped for its length would lose the preset without a word.
    request.maxPath = kind == platform::FileDialogKind::save ? 0 : pathCapacity;
    const cSavedCursor savedCursor;
    const std::optional<std::string> path = platform::showFileDialog(request);
    return path ? new cFile(*path, mode) : nullptr;
}

} // namespace

cFile* cOpenWindow::show() {
    return runFileDialog(platform::FileDialogKind::open, filter, defaultExtension, parent,
                         cFile::modeRead);
}

cFile* cSaveWindow::show() {
    return runFileDialog(platform::FileDialogKind::save, filter, defaultExtension, parent,
                         cFile::modeWrite);
}

} // namespace GUI
