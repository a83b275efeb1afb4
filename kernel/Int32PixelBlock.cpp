/*
 * Fills, inverts and blurs blocks of three 32-bit channels. Fill and invert walk the active pixels
 * themselves; the blurs pass int32_t samples to the shared blur templates. For the whole image and
 * for one channel there is a Gaussian and a box form, and the dispatch helpers get the radius to
 * choose by.
 */
#include "kernel/Int32PixelBlock.h"

#include "kernel/BoxBlur.h"

#include <algorithm>

namespace {
using Gauss = blur::GaussSample<int32_t, true, true>;
} // namespace

void cInt32PixelBlock::fill(int a, int b, int c) {
    forEachActivePixel(*this, [&](const cPixelCursor& p) {
        p.put<int32_t>(0, a);
        p.put<int32_t>(1, b);
        p.put<int32_t>(2, c);
    });
}

// Unsigned, then back to the signed sample: 65280 minus the most negative sample wraps the way
// a 32-bit subtraction would, without the overflow of a signed one.
void cInt32PixelBlock::invert(cPixelBlock* d, int mx, int my) {
    // White 65280 becomes 0 and 0 becomes 65280; 65281, just above white, becomes -1, so values
    // out of range are not clamped.
    forEachActivePixelPair(*this, *d, mx, my, [](const cPixelCursor& s, const cPixelCursor& t) {
        for (int c = 0; c < 3; ++c)
            t.put<int32_t>(c, int32_t(uint32_t(65280) - uint32_t(s.get<int32_t>(c))));
    });
}

void cInt32PixelBlock::gaussianBlur(double radius, cPixelBlock* d, int mx, int my) {
    blur::gaussianBlur<int32_t, 3, Gauss>(*this, *d, radius, mx, my, 0, 0);
}

void cInt32PixelBlock::boxBlur(float radius, cPixelBlock* d, int mx, int my) {
    const blur::BoxWindow w = blur::boxWindow(radius, scale, blur::passesForFraction(radius));
    blur::boxBlurStreamed<int32_t, 3>(*this, *d, mx, my, w, 0);
}

void cInt32PixelBlock::blur(double radius, cPixelBlock* d, int mx, int my) {
    blur::dispatchBlur(*this, radius, d, mx, my);
}

void cInt32PixelBlock::blurChannel(double radius, int channel, cPixelBlock* d, int mx, int my) {
    // Only the radius passes through dispatch, as a double for the Gaussian and a float for the
    // box; the lambdas carry the rest.
    blur::dispatch(
        radius, [&](double r) { gaussianBlurChannel(r, channel, d, mx, my); },
        [&](float r) { boxBlurChannel(r, channel, d, mx, my); });
}

void cInt32PixelBlock::gaussianBlurChannel(double radius, int channel, cPixelBlock* d, int mx,
                                           int my) {
    // A pixel has three samples, so any other index returns before a pixel is touched.
    if (channel < 0 || channel > 2) return;
    blur::gaussianBlur<int32_t, 1, Gauss>(*this, *d, radius, mx, my, channel, 0);
}

void cInt32PixelBlock::boxBlurChannel(float radius, int channel, cPixelBlock* d, int mx, int my) {
    if (channel < 0 || channel > 2) return;
    const blur::BoxWindow w =
        blur::channelBoxWindow(radius, scale, blur::passesForFraction(radius));
    blur::boxBlur<int32_t, 1>(*this, *d, mx, my, w, channel);
}
