// Conversions between the toolkit's UTF-8 texts and the window system's UTF-16 texts.
#pragma once

#include <string>

namespace platform {

// Malformed input becomes U+FFFD, one per bad byte (or per lone surrogate); nothing is dropped
// silently.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);
std::u32string utf16ToUtf32(const std::u16string& text);

// The character at text[i] (i < size), i moved past it: a byte that begins no well-formed
// sequence is U+FFFD, i moved by one.
char32_t decodeUtf8(const std::string& text, std::size_t& i);
// Appends the character (at most U+10FFFF) as one unit, or as a surrogate pair beyond U+FFFF.
void appendUtf16(std::u16string& out, char32_t c);

} // namespace platform
