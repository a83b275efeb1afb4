// The pixel loops of the kernel and the filters, each named for the area it covers. Empty or
// unlocked blocks are left at once.
#pragma once

#include "kernel/PixelBlock.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/WorkingScale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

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

// Both blocks hold pixels and the area has some: an empty area has no last column or row for
// the inclusive bounds to come back to, and is not visited at all.
inline bool pixelsIn(const cPixelBlock& source, const cPixelBlock& destination, const cRect& area) {
    return hasPixels(source) && hasPixels(destination) && !area.isEmpty();
}

inline uint16_t* samplesAt(const cPixelBlock& b, int row, int column) {
    return reinterpret_cast<uint16_t*>(b.data + ptrdiff_t(row) * b.rowBytes +
                                       ptrdiff_t(column) * b.columnBytes);
}

// The filters' loop over `area` of 16-bit RGB working blocks, its right and bottom bounds
// included where they are the data rectangle's (see forEachDataPixelInclusive), a row at a
// time: row(x, y, count, source, auxiliary, results) gets `count` pixels from image column x
// on, a step apart, as three packed samples each in the source and in every auxiliary block,
// and fills three results per pixel. Where the positions pass the last column they land on it
// again, in a call of their own, and the last result written stays.
template <std::size_t N, class Row>
void inclusiveRows(const cRect& area, const cPixelBlock& source, cPixelBlock& destination,
                   const std::array<const cPixelBlock*, N>& auxiliary, Row row) {
    const int step = source.scale;
    const cRect& d = source.dataRect;
    const cRect& a = area;
    if (!pixelsIn(source, destination, a)) return;
    const int right = a.right >= d.right ? a.right : a.right - 1;
    const int bottom = a.bottom >= d.bottom ? a.bottom : a.bottom - 1;
    if (right < a.left) return;
    const int positions = (right - a.left) / step + 1;
    bool packed = packedAlike(source, source) && packedAlike(source, destination);
    for (const cPixelBlock* b : auxiliary) packed = packed && packedAlike(source, *b);
    std::vector<int32_t> results(std::size_t(positions) * 3);
    std::array<const uint16_t*, N> auxRow;
    // Blocks of other layouts: each row gathered into packed samples through cursors first.
    std::vector<uint16_t> gathered;
    for (int y = a.top; y <= bottom; y += step) {
        cPixelCursor s;
        source.cursor(s, a.left, y);
        if (packed && s.columnsBefore == 0 && s.columnsAfter == 0) {
            const int last = s.x + s.columnsLeft - 1;
            const int run = std::min(positions, last - s.x + 1);
            // The positions up to the last column, then those that stay on it.
            for (int i = 0; i < positions; i = std::max(i + 1, run)) {
                const int column = std::min(s.x + i, last), count = i < run ? run : 1;
                for (std::size_t k = 0; k < N; ++k)
                    auxRow[k] = samplesAt(*auxiliary[k], s.y, column);
                row(a.left + i * step, y, count, samplesAt(source, s.y, column), auxRow,
                    results.data());
                storeWorking(results.data(), samplesAt(destination, s.y, column),
                             std::size_t(count) * 3);
            }
            continue;
        }
        std::array<cPixelCursor, N> c;
        for (std::size_t k = 0; k < N; ++k) auxiliary[k]->cursor(c[k], a.left, y);
        if (gathered.empty()) gathered.resize(std::size_t(positions) * 3 * (N + 1));
        uint16_t* in = gathered.data();
        for (int i = 0; i < positions; ++i) {
            for (int ch = 0; ch < 3; ++ch) in[3 * i + ch] = s.get<uint16_t>(ch);
            s.right();
            for (std::size_t k = 0; k < N; ++k) {
                uint16_t* p = in + std::size_t(positions) * 3 * (k + 1) + 3 * std::size_t(i);
                for (int ch = 0; ch < 3; ++ch) p[ch] = c[k].template get<uint16_t>(ch);
                c[k].right();
            }
        }
        for (std::size_t k = 0; k < N; ++k) auxRow[k] = in + std::size_t(positions) * 3 * (k + 1);
        row(a.left, y, positions, in, auxRow, results.data());
        cPixelCursor o;
        destination.cursor(o, a.left, y);
        for (int i = 0; i < positions; ++i, o.right())
            for (int ch = 0; ch < 3; ++ch)
                o.put<uint16_t>(ch, uint16_t(clampWorking(results[3 * std::size_t(i) + ch])));
    }
}

// A row function that hands each pixel of the row to f(x, y, source, auxiliary, out).
template <std::size_t N, class F> auto pixelByPixel(int step, F& f) {
    return [step, &f](int x, int y, int count, const uint16_t* in,
                      const std::array<const uint16_t*, N>& auxRow, int32_t* out) {
        std::array<cRGB, N> aux;
        for (int i = 0; i < count; ++i, x += step, in += 3, out += 3) {
            for (std::size_t k = 0; k < N; ++k) {
                const uint16_t* p = auxRow[k] + 3 * i;
                aux[k] = cRGB{p[0], p[1], p[2]};
            }
            f(x, y, cRGB{in[0], in[1], in[2]}, aux, out);
        }
    };
}

// The same loop a pixel at a time: f(x, y, source, auxiliary, out).
template <std::size_t N, class F>
void inclusive(const cRect& area, const cPixelBlock& source, cPixelBlock& destination,
               const std::array<const cPixelBlock*, N>& auxiliary, F f) {
    inclusiveRows<N>(area, source, destination, auxiliary, pixelByPixel<N>(source.scale, f));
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

// The same loop a row at a time, for algorithms that work through a row themselves:
// row(x, y, count, source, auxiliary, results) as pixelloop::inclusiveRows describes it.
template <std::size_t N, class Row>
void forEachActiveRowInclusive(const cPixelBlock& source, cPixelBlock& destination,
                               const std::array<const cPixelBlock*, N>& auxiliary, Row row) {
    pixelloop::inclusiveRows<N>(destination.activeRect, source, destination, auxiliary, row);
}

// The same row loop for a pointwise algorithm that reads the source box-blurred beside it: the
// source's active rectangle, which must be the destination's, blurred with `radius` and no
// margin, as boxBlur into a copy of the source gives it. The blurred rows come to the loop as
// the blur makes them, without a block of their own; the one auxiliary row of
// row(x, y, count, source, auxiliary, results) is the blurred one.
template <class Row>
void forEachActiveRowBlurred(cPixelBlock& source, cPixelBlock& destination, float radius, Row row) {
    const cRect& d = source.dataRect;
    const cRect a = destination.activeRect;
    const int step = source.scale;
    if (!pixelloop::pixelsIn(source, destination, a)) return;
    auto* blurrable = source.mode == cRGB16PixelBlock::kMode && source.activeRect == a &&
                              pixelloop::packedAlike(source, source) &&
                              pixelloop::packedAlike(source, destination)
                          ? static_cast<cRGB16PixelBlock*>(&source)
                          : nullptr;
    if (blurrable) {
        // The blur hands over only rows and columns that follow one another from the active
        // rectangle's first on: positions one past the data rectangle's last (the loop's
        // inclusive bounds) land on its last column or row again.
        const int firstRow = (a.top - d.top) / step;
        const int first = (a.left - d.left) / step;
        const int columns = (a.right - a.left) / step;
        const bool lastColumnAgain = a.right >= d.right, lastRowAgain = a.bottom >= d.bottom;
        std::vector<int32_t> results(std::size_t(columns) * 3);
        // Kept only where the last row is visited twice: at the data rectangle's bottom.
        std::vector<uint16_t> lastRow(lastRowAgain ? std::size_t(columns) * 3 : 0);
        int lastStored = -1;
        auto oneRow = [&](int stored, int y, const uint16_t* blurred) {
            std::array<const uint16_t*, 1> aux{blurred};
            row(a.left, y, columns, pixelloop::samplesAt(source, stored, first), aux,
                results.data());
            storeWorking(results.data(), pixelloop::samplesAt(destination, stored, first),
                         std::size_t(columns) * 3);
            if (!lastColumnAgain) return;
            const int last = first + columns - 1;
            aux[0] = blurred + std::size_t(columns - 1) * 3;
            row(a.right, y, 1, pixelloop::samplesAt(source, stored, last), aux, results.data());
            storeWorking(results.data(), pixelloop::samplesAt(destination, stored, last), 3);
        };
        if (blurrable->boxBlurRows(radius, [&](int stored, const uint16_t* blurred) {
                oneRow(stored, a.top + (stored - firstRow) * step, blurred);
                if (lastRowAgain) std::copy(blurred, blurred + lastRow.size(), lastRow.begin());
                lastStored = stored;
            })) {
            if (lastRowAgain && lastStored >= 0) oneRow(lastStored, a.bottom, lastRow.data());
            return;
        }
    }
    std::unique_ptr<cPixelBlock> blurred(source.emptyCopy());
    blurred->lockMemory();
    source.boxBlur(radius, blurred.get());
    forEachActiveRowInclusive<1>(source, destination, {blurred.get()}, row);
}

// The same a pixel at a time: f(x, y, source, auxiliary, out), the one auxiliary the blurred.
template <class F>
void forEachActivePixelBlurred(cPixelBlock& source, cPixelBlock& destination, float radius, F f) {
    forEachActiveRowBlurred(source, destination, radius,
                            pixelloop::pixelByPixel<1>(source.scale, f));
}
