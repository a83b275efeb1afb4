#include "platform/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

MessageBoxHandler& handler() {
    static MessageBoxHandler current;
    return current;
}

// A plain buffer, never destroyed: the settings store's own static objects still write their
// last failure when the process ends, after a string of this thread would be gone.
thread_local char lastError[8192];

} // namespace

int printMessageBox(const std::string& text, const std::string& title) {
    std::string line = title + ": " + text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return answerOk;
}

int messageBox(const void* owner, const char* text, const char* title, unsigned flags) {
    std::string t = text != nullptr ? text : "";
    std::string c = title != nullptr ? title : "";
    if (handler()) return handler()(owner, t, c, flags);
    return printMessageBox(t, c);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h) {
    return std::exchange(handler(), std::move(h));
}

std::string lastErrorText() {
    if (lastError[0] != '\0') return lastError;
    return std::strerror(errno);
}

void setLastError(const std::string& text) {
    std::snprintf(lastError, sizeof lastError, "%s", text.c_str());
}

void setLastErrorFromErrno() {
    setLastError(std::strerror(errno));
}

} // namespace platform
