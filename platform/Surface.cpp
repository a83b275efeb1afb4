/*
 * Keeps a grid of pixels in one vector, top row first, and draws rectangles, lines, polygons,
 * bitmaps and other surfaces into it. The pixel at (x, y) sits at index y * width_ + x, so the two
 * sides and the length of the vector must always change together. Each drawing operation clips to
 * the surface by itself, and callers may pass coordinates outside it. Drawing replaces pixels;
 * nothing is blended.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
// Negative sides become 0, which also keeps the conversion to size_t in the constructor from
// turning them into huge counts.
int clampSide(int v) {
    return std::clamp(v, 0, Surface::maxSide);
}
} // namespace

// The vector is sized from the members, not the parameters, so width_ and height_ must stay
// declared before pixels_.
Surface::Surface(int width, int height, Pixel fill)
    : width_(clampSide(width)), height_(clampSide(height)),
      pixels_(std::size_t(width_) * std::size_t(height_), fill) {}

void Surface::resize(int width, int height, Pixel fill) {
    width = clampSide(width);
    height = clampSide(height);
    // Compared after clamping; when the size stays the same, `fill` is not used at all.
    if (width == width_ && height == height_) return;
    // A new width moves the index of every pixel below the top row, so the overlap is copied into
    // a fresh surface instead of resizing the vector in place.
    Surface grown(width, height, fill);
    grown.copyFrom(*this, 0, 0);
    *this = std::move(grown);
}

Pixel Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[std::size_t(y) * width_ + x];
}

void Surface::setPixel(int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * width_ + x] = p;
}

void Surface::fillRect(const Rect& r, Pixel p) {
    const int left = std::max(r.left, 0), right = std::min(r.right, width_);
    const int top = std::max(r.top, 0), bottom = std::min(r.bottom, height_);
    for (int y = top; y < bottom; ++y) {
        Pixel* row = pixels_.data() + std::size_t(y) * width_;
        // The max turns a reversed range into an empty one: a rectangle from -5 to -2 gives left 0
        // and right -2, and nothing is filled.
        std::fill(row + left, row + std::max(left, right), p);
    }
}

void Surface::drawLine(int x0, int y0, int x1, int y1, Pixel p) {
    // Leaves early when both ends lie beyond the same edge, which saves walking a line that cannot
    // touch the surface.
    if (std::max(x0, x1) < 0 || std::max(y0, y1) < 0 || std::min(x0, x1) >= width_ ||
        std::min(y0, y1) >= height_)
        return;
    // Bresenham; the last point is left out so that joined lines do not overlap.
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = -std::llabs(int64_t(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The error term joins both axes, with dy held negative. 64 bits are needed because the
    // difference of two ints may not fit an int.
    int64_t err = dx + dy;
    int64_t x = x0, y = y0;
    while (x != x1 || y != y1) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            setPixel(int(x), int(y), p);
        else if ((sx > 0 ? x >= width_ : x < 0) || (sy > 0 ? y >= height_ : y < 0))
            break; // moving away from the surface: nothing more to draw
        // Both tests use the same e2, so one round can step in x and y together. From (0, 0) to
        // (3, 1), err starts at 2 and the points drawn are (0, 0), (1, 0) and (2, 1).
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Works row by row: finds where the edges cross the line through the pixel centres, sorts the
// crossings by x, and fills the stretches whose winding sum is not zero.
void Surface::fillPolygon(const Point* points, std::size_t count, Pixel p) {
    if (points == nullptr || count < 3) return;
    int64_t minY = points[0].y, maxY = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        minY = std::min<int64_t>(minY, points[i].y);
        maxY = std::max<int64_t>(maxY, points[i].y);
    }
    minY = std::max<int64_t>(minY, 0);
    maxY = std::min<int64_t>(maxY, height_);
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> crossings;
    for (int64_t y = minY; y < maxY; ++y) {
        const double cy = double(y) + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const Point& a = points[i];
            // The modulo joins the last point to the first, so callers need not repeat the first
            // point.
            const Point& b = points[(i + 1) % count];
            // A horizontal edge has no single crossing with a row and would divide by zero below.
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const double top = down ? a.y : b.y, bottom = down ? b.y : a.y;
            if (cy < top || cy >= bottom) continue;
            const double x =
                a.x + (cy - a.y) * double(int64_t(b.x) - a.x) / double(int64_t(b.y) - a.y);
            crossings.push_back({x, down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        // Stops one short because each crossing opens a stretch that ends at the next.
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].winding;
            if (winding == 0) continue;
            // Pixels whose centre x + 0.5 lies in [from, to).
            const double from = std::ceil(crossings[i].x - 0.5);
            // An edge at 2 and one at 5 give ceil(1.5) = 2 and ceil(4.5) = 5, so pixels 2, 3 and 4
            // are filled. Polygons sharing an edge therefore do not overlap there.
            const double to = std::ceil(crossings[i + 1].x - 0.5);
            // Clamped while still a double, since converting a value outside the range of int is
            // undefined.
            const int left = int(std::clamp(from, 0.0, double(width_)));
            const int right = int(std::clamp(to, 0.0, double(width_)));
            Pixel* row = pixels_.data() + std::size_t(y) * width_;
            if (left < right) std::fill(row + left, row + right, p);
        }
    }
}

void Surface::drawDib(int x, int y, int width, int height, int srcX, int srcYFromBottom,
                      const DibImage& image) {
    const DibHeader& h = image.header;
    // Only uncompressed bitmaps are drawn; other kinds, like the depths not listed below, leave
    // the surface unchanged.
    if (image.bits == nullptr || h.compression != 0 || width <= 0 || height <= 0) return;
    const int bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return;
    const int64_t srcWidth = h.width, srcHeight = std::llabs(int64_t(h.height));
    const int64_t rowSize = dibRowSize(srcWidth, bpp);
    if (srcWidth <= 0 || rowSize == 0) return;
    // A positive height means that the bottom row is stored first, a negative one that the top row
    // is.
    const bool bottomUp = h.height > 0;

    auto indexed = [&](int index) -> Pixel {
        // An index beyond the colour table draws black instead of reading past its end.
        if (index >= image.colourCount || image.colourTable == nullptr) return 0;
        // Table entries take four bytes each, in the order blue, green, red and one unused.
        const uint8_t* e = image.colourTable + 4 * index;
        return makePixel(e[2], e[1], e[0]);
    };
    for (int64_t j = 0; j < height; ++j) {
        const int64_t destY = int64_t(y) + j;
        // Rows are counted up from the bottom while j runs down: with height 3 and srcYFromBottom
        // 0, j = 0 reads row 2 and j = 2 reads row 0.
        const int64_t fromBottom = int64_t(srcYFromBottom) + (height - 1 - j);
        if (destY < 0 || destY >= height_ || fromBottom < 0 || fromBottom >= srcHeight) continue;
        // In a top-down bitmap of 10 rows, row 2 from the bottom is stored as row 7.
        const int64_t stored = bottomUp ? fromBottom : srcHeight - 1 - fromBottom;
        const uint8_t* row = image.bits + stored * rowSize;
        Pixel* out = pixels_.data() + std::size_t(destY) * width_;
        for (int64_t i = 0; i < width; ++i) {
            const int64_t destX = int64_t(x) + i, sx = int64_t(srcX) + i;
            if (destX < 0 || destX >= width_ || sx < 0 || sx >= srcWidth) continue;
            Pixel p = 0;
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by
                // 5.
                p = indexed(row[sx >> 3] >> (7 - (sx & 7)) & 1);
                break;
            case 4:
                // Even columns use the high four bits, odd ones the low four: column 5 is the low
                // half of byte 2.
                p = indexed(row[sx >> 1] >> ((sx & 1) ? 0 : 4) & 0xF);
                break;
            case 8:
                p = indexed(row[sx]);
                break;
            case 24:
                p = makePixel(row[3 * sx + 2], row[3 * sx + 1], row[3 * sx]);
                break;
            default:
                // The fourth byte of each pixel is ignored, so it has no effect as transparency.
                p = makePixel(row[4 * sx + 2], row[4 * sx + 1], row[4 * sx]);
                break;
            }
            out[destX] = p;
        }
    }
}

void Surface::copyFrom(const Surface& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        const int dy = y + sy;
        // resize relies on this clipping when a side shrinks.
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < source.width_; ++sx) {
            const int dx = x + sx;
            if (dx >= 0 && dx < width_) pixels_[std::size_t(dy) * width_ + dx] = source.row(sy)[sx];
        }
    }
}

} // namespace platform
