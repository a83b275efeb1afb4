// Text read off shown pixels: the ink of a text as the window system's default font draws it,
// and the ink of one colour in a region of pixels, each cut to the box around it, so that a
// test can tell that a region shows that text and nothing else.
#pragma once

#include "platform/Font.h"
#include "platform/Surface.h"
#include "platform/Utf.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct Ink {
    int width = 0, height = 0;
    std::vector<bool> set; // rows top first

    bool operator==(const Ink& o) const {
        return width == o.width && height == o.height && set == o.set;
    }
};

// Rows of '#' and '.', for the failure messages.
inline std::ostream& operator<<(std::ostream& out, const Ink& ink) {
    out << ink.width << " x " << ink.height << "\n";
    for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x)
            out << (ink.set[std::size_t(y * ink.width + x)] ? '#' : '.');
        out << "\n";
    }
    return out;
}

// The pixels of `colour` in the rectangle [left, right) x [top, bottom) of pixels `width` wide
// (0x00RRGGBB, rows top first).
inline Ink inkIn(const std::vector<uint32_t>& pixels, int width, int left, int top, int right,
                 int bottom, uint32_t colour) {
    const auto inked = [&](int x, int y) {
        return (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF) ==
               (colour & 0xFFFFFF);
    };
    int x0 = right, y0 = bottom, x1 = left, y1 = top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (inked(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    Ink ink;
    if (x1 <= x0 || y1 <= y0) return ink;
    ink.width = x1 - x0;
    ink.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink.set.push_back(inked(x, y));
    return ink;
}

// The text as the default font (the one dialogs draw with) inks it.
inline Ink inkOfText(const std::u16string& text) {
    const platform::FontRef font = platform::Font::create("", platform::Font::defaultHeight, 400);
    const std::u32string chars = platform::utf16ToUtf32(text);
    const int width = font->measure(chars).width + 8, height = font->cellHeight() + 8;
    platform::Surface surface(width, height, platform::makePixel(255, 255, 255));
    font->draw(surface, 4, 4, chars, platform::makePixel(0, 0, 0));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(surface.pixel(x, y));
    return inkIn(pixels, width, 0, 0, width, height, 0);
}

} // namespace testsupport
