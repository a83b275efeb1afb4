// Message boxes and the text of the last error. Without a handler a box is printed as one
// line on standard error and answered OK; tests and the window-system script install a
// handler that records boxes and answers them.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Buttons and icon of a box, or-ed together.
enum MessageBoxFlags : unsigned {
    boxOk = 0x00,
    boxOkCancel = 0x01,
    boxIconError = 0x10,
    boxIconWarning = 0x30,
    boxIconInformation = 0x40,
};

// Button codes a box answers with.
enum MessageBoxAnswer : int {
    answerOk = 1,
    answerCancel = 2,
};

// owner: the owning window, or null for a box without owner.
using MessageBoxHandler = std::function<int(const void* owner, const std::string& text,
                                            const std::string& title, unsigned flags)>;

// Shows a box and answers the code of the button that closed it.
int messageBox(const void* owner, const char* text, const char* title, unsigned flags);

// The box without a handler: one line on standard error, answered OK.
int printMessageBox(const std::string& text, const std::string& title);

// Installs the handler for every later box (an empty one restores the default) and answers
// the one it replaces.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// The text of the last failure that a platform service recorded on this thread; without one,
// the text of the C library's errno.
std::string lastErrorText();
void setLastError(const std::string& text);
// Records the text of errno's current value.
void setLastErrorFromErrno();

} // namespace platform
