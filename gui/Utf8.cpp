/*
 * Finds character boundaries in UTF-8 by looking for continuation bytes, whose top two bits are
 * 10, and uses them to copy a text into a limited buffer.
 */
#include "gui/Utf8.h"

#include <cstring>

namespace GUI {

namespace {
// A valid character has at most three continuation bytes; longer runs are malformed and are
// cut anywhere.
constexpr std::size_t maxContinuation = 3;

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::size_t nextCharacter(const char* text, std::size_t at, std::size_t length) {
    std::size_t next = at + 1;
    while (next < length && next - at <= maxContinuation && isContinuation(text[next])) ++next;
    return next;
}

// Steps back from the limit to the start of the character that it would split: for the bytes 61 C3
// A9 and limit 2, the cut moves from 2 to 1.
std::size_t cutLength(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < maxContinuation && isContinuation(text[cut])) --cut;
    return isContinuation(text[cut]) ? limit : cut;
}

std::size_t copyCut(char* buffer, std::size_t capacity, const char* text) {
    if (capacity == 0) return 0;
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const std::size_t n = cutLength(text, length, capacity - 1);
    // The test also keeps a null text, whose length counts as 0, away from memcpy.
    if (n > 0) std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return n;
}

} // namespace GUI
