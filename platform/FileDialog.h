// The open and save file dialogs of the window system. Headless, a handler answers them (the
// script driver in tests); without one every file dialog is cancelled.
#pragma once

#include "platform/Window.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class FileDialogKind { open, save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    WindowHandle owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // description, pattern
    std::string defaultExtension;                             // without the dot; may be empty
    unsigned flags = 0;
    std::size_t maxPath = 0; // the caller's path buffer holds this many bytes; 0: no limit
};

// The chosen path, or nothing when the dialog was cancelled. A chosen file name without an
// extension gets the default extension; a path that names a folder (ending with a slash, or
// where a folder stands) is answered as it is. A path longer than maxPath fails as cancelled.
std::optional<std::string> showFileDialog(const FileDialogRequest& request);

using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;
// Installs the handler for every later dialog (an empty one cancels them all); answers the
// one it replaces.
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// Reads a filter list in the system's format: description and pattern, each 0-terminated,
// pairs ending with an empty text. Stops at `size` bytes whatever the contents.
std::vector<std::pair<std::string, std::string>> parseFileFilter(const char* list,
                                                                 std::size_t size);

} // namespace platform
