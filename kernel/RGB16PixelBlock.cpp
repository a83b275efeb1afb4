/*
 * Fills, inverts, shifts and blurs RGB pixels of 16 bits per sample. The point operations loop
 * over the active rectangle and cut each result to 16 bits instead of saturating it. The blurs do
 * no arithmetic here: they choose the sample type, window and pass count and hand the block to the
 * blur templates, boxBlurRows passing its rows to a callback.
 */
#include "kernel/RGB16PixelBlock.h"

#include "kernel/BoxBlur.h"

#include <algorithm>

void cRGB16PixelBlock::fill(int a, int b, int c) {
    forEachActivePixel(*this, [&](const cPixelCursor& p) {
        p.put<uint16_t>(0, uint16_t(a));
        p.put<uint16_t>(1, uint16_t(b));
        p.put<uint16_t>(2, uint16_t(c));
    });
}

void cRGB16PixelBlock::invert(cPixelBlock* d, int mx, int my) {
    forEachActivePixelPair(*this, *d, mx, my, [](const cPixelCursor& s, const cPixelCursor& t) {
        // Samples above 65280 wrap: 65300 gives -20, stored as 65516.
        for (int c = 0; c < 3; ++c) t.put<uint16_t>(c, uint16_t(65280 - s.get<uint16_t>(c)));
    });
}

// Samples are unsigned 16-bit: bits shifted past 16 are lost, zeros come in from the left.
void cRGB16PixelBlock::shiftLeft(int n) {
    // A negative shift count is undefined in C++, and 16 already clears every sample.
    n = std::clamp(n, 0, 16);
    forEachActivePixel(*this, [n](const cPixelCursor& p) {
        for (int c = 0; c < 3; ++c) p.put<uint16_t>(c, uint16_t(uint32_t(p.get<uint16_t>(c)) << n));
    });
}

void cRGB16PixelBlock::shiftRight(int n) {
    n = std::clamp(n, 0, 16);
    forEachActivePixel(*this, [n](const cPixelCursor& p) {
        for (int c = 0; c < 3; ++c) p.put<uint16_t>(c, uint16_t(p.get<uint16_t>(c) >> n));
    });
}

void cRGB16PixelBlock::gaussianBlur(double radius, cPixelBlock* d, int mx, int my) {
    blur::gaussianBlur<uint16_t, 3, blur::GaussSample<uint16_t, true, true>>(*this, *d, radius, mx,
                                                                             my, 0, 0);
}

void cRGB16PixelBlock::boxBlur(float radius, cPixelBlock* d, int mx, int my) {
    blur::boxBlurStreamed<uint16_t, 3>(*this, *d, mx, my, blur::boxWindow(radius, scale, 3), 0);
}

bool cRGB16PixelBlock::boxBlurRows(float radius,
                                   const std::function<void(int, const uint16_t*)>& rows) {
    // Three samples side by side take 6 bytes; any other pixel spacing is refused.
    if (!hasPixels(*this) || columnBytes != 6) return false;
    const blur::BoxWindow w = blur::boxWindow(radius, scale, 3);
    // The sums below are int32_t, so a window that could overflow them is turned down before any
    // row goes out.
    if (!w.sumsFit32Bits()) return false;
    return blur::StreamedBoxBlur<uint16_t, 3, int32_t>(*this, *this, w, 0).run(0, 0, rows);
}

void cRGB16PixelBlock::blur(double radius, cPixelBlock* d, int mx, int my) {
    blur::dispatchBlur(*this, radius, d, mx, my);
}
