#include "platform/MessageBox.h"

#include "platform/Utf.h"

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

void appendOctal(std::string& out, unsigned char byte) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    out += octal;
}

std::string escaped(const std::string& text, bool backslashes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A byte of no well-formed UTF-8 character, or one of the C1 controls (a terminal of
            // 8-bit controls, or one that reads them in UTF-8, takes U+009B for an escape): each
            // byte escaped. Other characters stay as they are.
            std::size_t next = i;
            const char32_t character = decodeUtf8(text, next);
            const bool malformed = character == 0xFFFD && next == i + 1;
            if (malformed || character < 0xA0) {
                for (; i < next; ++i) appendOctal(out, static_cast<unsigned char>(text[i]));
            } else {
                out.append(text, i, next - i);
            }
            i = next - 1;
        } else if (c == '\\' && backslashes) {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            appendOctal(out, byte);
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
