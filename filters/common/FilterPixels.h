// The shared shape of a filter's algorithm: the protect curve and the pixel loop.
#pragma once

#include "filters/common/FilterDefinition.h"
#include "kernel/PixelBlock.h"
#include "kernel/PixelCursor.h"
#include "kernel/ToneCurve.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// P: reset; ramp(0, 100 - shadows / a - highlights / b); add(shadows * c + d);
// parabola((1024 - P(1024)) / e); clamp.
void buildProtectCurve(cToneCurve& curve, int shadows, int highlights, const cProtectConstants& k);

// A locked clone of the source, box-blurred from it with the whole radius and no margin: the
// blurred view that blurring filters read beside the source.
std::unique_ptr<cPixelBlock> blurredClone(cPixelBlock& source, int radius);

inline int clampWorking(int v) {
    return v < 0 ? 0 : (v > 2047 ? 2047 : v);
}

// The three samples of a 16-bit RGB pixel under a cursor.
struct cRGB {
    int r, g, b;
};

inline cRGB readRGB(const cPixelCursor& c) {
    return cRGB{c.get<uint16_t>(0), c.get<uint16_t>(1), c.get<uint16_t>(2)};
}

// The filter pixel loop over 16-bit RGB blocks: every stored pixel of the source's data
// rectangle, bounds inclusive, so the cursors' edge behaviour visits the last column and row
// twice and the second visit's result stays. For each pixel f(x, y, source, auxiliary, out)
// gets the image coordinates, the source samples and the samples of each auxiliary block
// under cursors that move in step, and fills out; each result is clamped to 0..2047 and
// written to the destination.
template <std::size_t N, class F>
void filterPixels(const cPixelBlock& source, cPixelBlock& destination,
                  const std::array<const cPixelBlock*, N>& auxiliary, F f) {
    const cRect& d = source.dataRect;
    const int step = source.scale;
    if (source.data == nullptr || destination.data == nullptr || step < 1) return;
    for (int y = d.top; y <= d.bottom; y += step) {
        cPixelCursor s, o;
        std::array<cPixelCursor, N> a;
        source.cursor(s, d.left, y);
        destination.cursor(o, d.left, y);
        for (std::size_t i = 0; i < N; ++i) auxiliary[i]->cursor(a[i], d.left, y);
        for (int x = d.left; x <= d.right; x += step) {
            std::array<cRGB, N> aux;
            for (std::size_t i = 0; i < N; ++i) aux[i] = readRGB(a[i]);
            int out[3];
            f(x, y, readRGB(s), aux, out);
            o.put<uint16_t>(0, static_cast<uint16_t>(clampWorking(out[0])));
            o.put<uint16_t>(1, static_cast<uint16_t>(clampWorking(out[1])));
            o.put<uint16_t>(2, static_cast<uint16_t>(clampWorking(out[2])));
            s.right();
            o.right();
            for (auto& c : a) c.right();
        }
    }
}

// The loop without auxiliary blocks: f(x, y, source, out).
template <class F> void filterPixels(const cPixelBlock& source, cPixelBlock& destination, F f) {
    filterPixels<0>(source, destination, {},
                    [&](int x, int y, const cRGB& in, const std::array<cRGB, 0>&, int out[3]) {
                        f(x, y, in, out);
                    });
}
