// A 32-bit pixel surface and the raster operations drawn on it.
#pragma once

#include "platform/Dib.h"
#include "platform/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A colour as callers pass it: red + 256 green + 65536 blue.
using ColourRef = uint32_t;
// A stored pixel: 0x00RRGGBB, the byte order of a 32-bit device-independent bitmap.
using Pixel = uint32_t;

constexpr ColourRef makeColour(int r, int g, int b) {
    return (uint32_t(r) & 0xFF) | (uint32_t(g) & 0xFF) << 8 | (uint32_t(b) & 0xFF) << 16;
}
constexpr Pixel makePixel(int r, int g, int b) {
    return (uint32_t(r) & 0xFF) << 16 | (uint32_t(g) & 0xFF) << 8 | (uint32_t(b) & 0xFF);
}
constexpr Pixel pixelOf(ColourRef c) {
    return makePixel(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}
constexpr int redOf(Pixel p) {
    return int(p >> 16 & 0xFF);
}
constexpr int greenOf(Pixel p) {
    return int(p >> 8 & 0xFF);
}
constexpr int blueOf(Pixel p) {
    return int(p & 0xFF);
}

class Surface {
public:
    // Larger sides are cut to this, so a wild size cannot exhaust memory.
    static constexpr int maxSide = 8192;

    Surface() = default;
    Surface(int width, int height, Pixel fill);

    int width() const { return width_; }
    int height() const { return height_; }
    // Keeps the pixels of the overlap; new pixels get `fill`.
    void resize(int width, int height, Pixel fill);

    // 0 outside the surface.
    Pixel pixel(int x, int y) const;
    // Ignored outside the surface.
    void setPixel(int x, int y, Pixel p);
    const Pixel* row(int y) const { return pixels_.data() + std::size_t(y) * width_; }
    // The pixels, rows of width() pixels, the top row first; null when empty.
    Pixel* data() { return pixels_.empty() ? nullptr : pixels_.data(); }

    // Right and bottom exclusive.
    void fillRect(const Rect& r, Pixel p);
    // One pixel wide, from (x0, y0) towards (x1, y1) without the end point.
    void drawLine(int x0, int y0, int x1, int y1, Pixel p);
    // Pixels whose centres lie inside by the nonzero winding rule.
    void fillPolygon(const Point* points, std::size_t count, Pixel p);
    // Copies width x height pixels of a device-independent bitmap to (x, y). The source
    // rectangle starts at column srcX and row srcYFromBottom counted from the bottom row; its
    // top row lands on row y. Clipped to the bitmap and to the surface.
    void drawDib(int x, int y, int width, int height, int srcX, int srcYFromBottom,
                 const DibImage& image);
    // Copies the whole of `source` with its top-left corner at (x, y), clipped.
    void copyFrom(const Surface& source, int x, int y);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

} // namespace platform
