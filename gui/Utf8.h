// Cutting UTF-8 texts without splitting a character.
#pragma once

#include <cstddef>

namespace GUI {

// The offset of the character after the one that starts at `at` (at < length).
std::size_t nextCharacter(const char* text, std::size_t at, std::size_t length);
// The largest length of at most `limit` bytes that ends at a character boundary.
std::size_t cutLength(const char* text, std::size_t length, std::size_t limit);
// Copies at most `capacity` - 1 bytes of `text`, cut at a character boundary, and a terminator;
// answers the bytes copied. A null text copies as the empty text.
std::size_t copyCut(char* buffer, std::size_t capacity, const char* text);

} // namespace GUI
