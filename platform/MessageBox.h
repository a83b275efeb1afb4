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

// The box without a handler: one line on standard error, "TITLE: TEXT", its line breaks made
// blanks and its other control characters escaped (oneLine); answered OK.
int printMessageBox(const std::string& text, const std::string& title);

// A name as one field of a line: a backslash, tab, newline or other control character is
// written as an escape (\\, \t, \n, \r, \ooo), as ls -b writes it, so that no name reads as
// another line or field.
std::string escapeName(const std::string& name);
// A message as one line: its control characters escaped as escapeName escapes them, its
// backslashes left as they are (a message is read, not split into fields). A name in a message
// with a newline in it reads as "\n", so that the message stays one line.
std::string oneLine(const std::string& message);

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
