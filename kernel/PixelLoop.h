// The pixel loops of the kernel and the filters, each named for the area it covers. Empty or
// unlocked blocks are left at once.
#pragma once

#include "kernel/PixelBlock.h"
#include "kernel/WorkingScale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Restores the active rectangles of the given blocks when it goes; a block named twice is
// grown once.
class cActiveScope {
public:
    explicit cActiveScope(std::initializer_list<cPixelBlock*> blocks) {
        for (cPixelBlock* b : blocks)
            if (b && std::find(blocks_, blocks_ + count_, b) == blocks_ + count_) {
                blocks_[count_] = b;
                saved_[count_++] = b->activeRect;
            }
    }
    ~cActiveScope() { restore(); }
    cActiveScope(const cActiveScope&) = delete;
    cActiveScope& operator=(const cActiveScope&) = delete;

    void grow(int mx, int my) {
        for (int i = 0; i < count_; ++i) blocks_[i]->expandActive(mx, my);
    }
    void restore() {
        for (int i = 0; i < count_; ++i) blocks_[i]->activeRect = saved_[i];
    }

private:
    cPixelBlock* blocks_[4] = {};
    cRect saved_[4];
    int count_ = 0;
};

inline bool hasPixels(const cPixelBlock& b) {
    return b.data && b.scale >= 1 && b.columns() > 0 && b.rows() > 0;
}

// f(cursor) for every stored pixel of the block's active rectangle.
template <class F> void forEachActivePixel(const cPixelBlock& b, F f) {
    if (!hasPixels(b)) return;
    const cRect& a = b.activeRect;
    for (int y = a.top; y < a.bottom; y += b.scale) {
        cPixelCursor c;
        b.cursor(c, a.left, y);
        for (int x = a.left; x < a.right; x += b.scale) {
            f(c);
            c.right();
        }
    }
}

// f(source cursor, destination cursor), or f(x, y, source cursor, destination cursor) with the
// image position of the source cursor, over the source's active rectangle grown by the margins,
// the destination's grown alike.
template <class F>
void forEachActivePixelPair(cPixelBlock& src, cPixelBlock& dst, int mx, int my, F f) {
    if (!hasPixels(src) || !hasPixels(dst)) return;
    cActiveScope scope{&src, &dst};
    scope.grow(mx, my);
    const cRect& a = src.activeRect;
    for (int y = a.top; y < a.bottom; y += src.scale) {
        cPixelCursor s, d;
        src.cursor(s, a.left, y);
        dst.cursor(d, dst.activeRect.left, y);
        for (int x = a.left; x < a.right; x += src.scale) {
            if constexpr (std::is_invocable_v<F&, int, int, const cPixelCursor&,
                                              const cPixelCursor&>)
                f(x, y, s, d);
            else
                f(s, d);
            s.right();
            d.right();
        }
    }
}

// f(first byte of the row, stored columns) for every stored row of the data rectangle, once.
template <class F> void forEachDataRow(cPixelBlock& b, F f) {
    if (!hasPixels(b)) return;
    const int columns = b.columns();
    for (int j = 0; j < b.rows(); ++j) f(b.data + ptrdiff_t(j) * b.rowBytes, columns);
}

// The three samples of a 16-bit RGB pixel under a cursor.
struct cRGB {
    int r, g, b;
};

inline cRGB readRGB(const cPixelCursor& c) {
    return cRGB{c.get<uint16_t>(0), c.get<uint16_t>(1), c.get<uint16_t>(2)};
}

namespace pixelloop {

// Blocks whose pixels lie three packed 16-bit samples apart on one geometry: their rows can be
// walked with plain pointers.
inline bool packedAlike(const cPixelBlock& a, const cPixelBlock& b) {
    return b.data && b.planeBytes == 2 && b.columnBytes == 6 && b.scale == a.scale &&
           b.dataRect == a.dataRect;
}

inline cRGB packedRGB(const uint8_t* p) {
    uint16_t s[3];
    std::memcpy(s, p, sizeof s);
    return cRGB{s[0], s[1], s[2]};
}

inline void putWorking(uint8_t* p, const int out[3]) {
    const uint16_t s[3] = {uint16_t(clampWorking(out[0])), uint16_t(clampWorking(out[1])),
                           uint16_t(clampWorking(out[2]))};
    std::memcpy(p, s, sizeof s);
}

} // namespace pixelloop

namespace pixelloop {

// The filters' loop over `area` of 16-bit RGB working blocks, its right and bottom bounds
// included where they are the data rectangle's: see forEachDataPixelInclusive.
template <std::size_t N, class F>
void inclusive(const cRect& area, const cPixelBlock& source, cPixelBlock& destination,
               const std::array<const cPixelBlock*, N>& auxiliary, F f) {
    const int step = source.scale;
    if (source.data == nullptr || destination.data == nullptr || step < 1) return;
    const cRect& d = source.dataRect;
    const cRect& a = area;
    const int right = a.right >= d.right ? a.right : a.right - 1;
    const int bottom = a.bottom >= d.bottom ? a.bottom : a.bottom - 1;
    bool packed = packedAlike(source, source) && packedAlike(source, destination) &&
                  a.left >= d.left && a.top >= d.top && a.left < d.right && a.top < d.bottom;
    for (const cPixelBlock* b : auxiliary) packed = packed && packedAlike(source, *b);
    std::array<cRGB, N> aux;
    int out[3];
    for (int y = a.top; y <= bottom; y += step) {
        if (packed) {
            // Inside the data rectangle a cursor moves one pixel per step; only the position
            // one past the last column stays on it.
            cPixelCursor s;
            source.cursor(s, a.left, y);
            const uint8_t* in = source.data + ptrdiff_t(s.y) * source.rowBytes;
            uint8_t* o = destination.data + ptrdiff_t(s.y) * destination.rowBytes;
            const uint8_t* auxRows[N ? N : 1];
            for (std::size_t i = 0; i < N; ++i)
                auxRows[i] = auxiliary[i]->data + ptrdiff_t(s.y) * auxiliary[i]->rowBytes;
            const int last = source.columns() - 1;
            int column = s.x;
            for (int x = a.left; x <= right; x += step) {
                const ptrdiff_t at = ptrdiff_t(column) * 6;
                for (std::size_t i = 0; i < N; ++i) aux[i] = packedRGB(auxRows[i] + at);
                f(x, y, packedRGB(in + at), aux, out);
                putWorking(o + at, out);
                if (column < last) ++column;
            }
            continue;
        }
        cPixelCursor s, o;
        std::array<cPixelCursor, N> c;
        source.cursor(s, a.left, y);
        destination.cursor(o, a.left, y);
        for (std::size_t i = 0; i < N; ++i) auxiliary[i]->cursor(c[i], a.left, y);
        for (int x = a.left; x <= right; x += step) {
            for (std::size_t i = 0; i < N; ++i) aux[i] = readRGB(c[i]);
            f(x, y, readRGB(s), aux, out);
            o.put<uint16_t>(0, static_cast<uint16_t>(clampWorking(out[0])));
            o.put<uint16_t>(1, static_cast<uint16_t>(clampWorking(out[1])));
            o.put<uint16_t>(2, static_cast<uint16_t>(clampWorking(out[2])));
            s.right();
            o.right();
            for (auto& cursor : c) cursor.right();
        }
    }
}

// The loop without auxiliary blocks: f(x, y, source, out).
template <class F>
void inclusive(const cRect& area, const cPixelBlock& source, cPixelBlock& destination, F f) {
    inclusive<0>(area, source, destination, {},
                 [&f](int x, int y, const cRGB& in, const std::array<cRGB, 0>&, int out[3]) {
                     f(x, y, in, out);
                 });
}

} // namespace pixelloop

// The filter pattern's pixel loop over 16-bit RGB working blocks: every stored pixel of the
// source's data rectangle, bounds inclusive, so that the cursors' edge behaviour visits the
// last column and row twice and the second visit's result stays. For each pixel
// f(x, y, source, auxiliary, out) gets the image coordinates, the source samples and the
// samples of each auxiliary block, and fills out; each result is clamped to 0..2047 and
// written to the destination. Without auxiliary blocks: f(x, y, source, out).
template <std::size_t N, class F>
void forEachDataPixelInclusive(const cPixelBlock& source, cPixelBlock& destination,
                               const std::array<const cPixelBlock*, N>& auxiliary, F f) {
    pixelloop::inclusive(source.dataRect, source, destination, auxiliary, f);
}

template <class F>
void forEachDataPixelInclusive(const cPixelBlock& source, cPixelBlock& destination, F f) {
    pixelloop::inclusive(source.dataRect, source, destination, f);
}

// The same loop over the destination's active rectangle: bounds inclusive only where they are
// the data rectangle's, so that a result reaching the data rectangle's edge is computed there
// as by the loop above, and nothing beyond the active rectangle is read or written otherwise.
template <std::size_t N, class F>
void forEachActivePixelInclusive(const cPixelBlock& source, cPixelBlock& destination,
                                 const std::array<const cPixelBlock*, N>& auxiliary, F f) {
    pixelloop::inclusive(destination.activeRect, source, destination, auxiliary, f);
}

template <class F>
void forEachActivePixelInclusive(const cPixelBlock& source, cPixelBlock& destination, F f) {
    pixelloop::inclusive(destination.activeRect, source, destination, f);
}
