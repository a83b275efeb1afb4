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

std::string escaped(const std::string& text, bool backslashes) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' && backslashes) {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

int printMessageBox(const std::string& text, const std::string& title) {
    // A box's lines become one: its names carry their own newlines escaped (oneLine).
    std::string joined = text;
    for (char& c : joined) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    const std::string line = oneLine(title + ": " + joined);
    std::fprintf(stderr, "%s\n", line.c_str());
    return answerOk;
}

std::string escapeName(const std::string& name) {
    return escaped(name, true);
}

std::string oneLine(const std::string& message) {
    return escaped(message, false);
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
