/*
 * Blurs 8-bit RGB blocks with a Gaussian, a box blur or a cascade of five-tap levels. The first
 * two run in the shared blur templates, and blur chooses between them by radius. The cascade is
 * computed here: each level filters one axis from one working copy into the other, then the copies
 * swap roles so that its result feeds the next. All horizontal levels finish before the vertical
 * ones start.
 */
#include "kernel/RGBPixelBlock.h"

#include "kernel/BoxBlur.h"

#include <algorithm>
#include <cmath>

void cRGBPixelBlock::gaussianBlur(double radius, cPixelBlock* d, int mx, int my) {
    const int extraRows = int(std::trunc(radius + 1));
    blur::gaussianBlur<uint8_t, 3, blur::GaussSample<uint8_t, false, false>>(*this, *d, radius, mx,
                                                                             my, 0, extraRows);
}

void cRGBPixelBlock::boxBlur(float radius, cPixelBlock* d, int mx, int my) {
    // The pass count depends on the radius here, where the 16-bit block always asks for 3.
    const blur::BoxWindow w = blur::boxWindow(radius, scale, blur::passesForFraction(radius));
    blur::boxBlurStreamed<uint8_t, 3>(*this, *d, mx, my, w, 0);
}

void cRGBPixelBlock::blur(double radius, cPixelBlock* d, int mx, int my) {
    if (radius >= 2.5) {
        boxBlur(float(radius), d, mx, my);
        return;
    }
    // NaN fails every comparison, so it needs its own test to end up at 0.2 with the small and
    // negative radii.
    const double r = radius < 0.2 || std::isnan(radius) ? 0.2 : radius;
    const double f = 1.6 * r;
    // Radius 1 gives f = 1.6, which passes one threshold: v = 1.5 + 0.1 = 1.6. Radius 2.4 gives f
    // = 3.84, passes all three and ends at about 4.04.
    double v = f - 0.1;
    if (f > 1.5) v += 0.1;
    if (f > 1.8) v += 0.1;
    if (f > 2.1) v += 0.1;
    gaussianBlur(v, d, mx, my);
}

namespace {
struct TapWeights {
    int centre, inner, outer, total;
};

// For a last level with m at or below 1 the bell has no finite positive variance; the limit
// from above, the centre alone, is taken.
TapWeights levelWeights(float m) {
    if (m >= 2) return {1650, 1000, 223, 4096};
    int inner = 0, outer = 0;
    if (m > 1) {
        const double v = 2 * (double(m) - 1);
        // For m = 1.5, v is 1, so inner is 367, outer 18 and the total 1770.
        inner = int(std::trunc(1000 * std::exp(-1 / v)));
        outer = int(std::trunc(1000 * std::exp(-4 / v)));
    }
    return {1000, inner, outer, 1000 + 2 * inner + 2 * outer};
}

// One level along rows (or down columns) with tap spacing p in image units, over the input's
// active rectangle grown by c.
void level(const cPixelBlock& in, cPixelBlock& out, bool vertical, int p, int c,
           const TapWeights& w) {
    const cRect& a = in.activeRect;
    const int s = in.scale;
    const int alongStart = (vertical ? a.top : a.left) - c;
    const int alongEnd = (vertical ? a.bottom : a.right) + c;
    const int acrossStart = (vertical ? a.left : a.top) - c;
    const int acrossEnd = (vertical ? a.right : a.bottom) + c;
    std::vector<int> taps, outAlong;
    for (int v = alongStart; v < alongEnd; v += s) {
        // Five entries per output position, from -2p to 2p, so the centre tap sits at i * 5 + 2.
        for (int o : {-2 * p, -p, 0, p, 2 * p}) taps.push_back(blur::landing(in, v + o, vertical));
        outAlong.push_back(blur::landing(out, v, vertical));
    }
    const ptrdiff_t alongIn = vertical ? in.rowBytes : in.columnBytes;
    const ptrdiff_t alongOut = vertical ? out.rowBytes : out.columnBytes;
    const ptrdiff_t acrossIn = vertical ? in.columnBytes : in.rowBytes;
    const ptrdiff_t acrossOut = vertical ? out.columnBytes : out.rowBytes;
    for (int v = acrossStart; v < acrossEnd; v += s) {
        const uint8_t* line = in.data + blur::landing(in, v, !vertical) * acrossIn;
        uint8_t* target = out.data + blur::landing(out, v, !vertical) * acrossOut;
        for (size_t i = 0; i < outAlong.size(); ++i) {
            const int* t = &taps[i * 5];
            uint8_t* o = target + outAlong[i] * alongOut;
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](int k) { return int(line[t[k] * alongIn + ch * in.planeBytes]); };
                // The total equals the sum of the five weights, so the mean of bytes stays within
                // 0..255 without a clamp; its fraction is dropped.
                o[ch * out.planeBytes] = uint8_t(
                    (w.inner * (at(1) + at(3)) + w.outer * (at(0) + at(4)) + w.centre * at(2)) /
                    w.total);
            }
        }
    }
}
} // namespace

void cRGBPixelBlock::multiScaleBlur(float radius, cPixelBlock* d, int mx, int my) {
    if (!hasPixels(*this) || !hasPixels(*d)) return;
    radius = std::min(radius, 65535.0f); // keeps the level count and spacing in range
    // Both start as copies of the image, so pixels that no level has written still hold image data
    // when a later tap reads them.
    std::unique_ptr<cPixelBlock> p(clone()), q(clone());
    p->lockMemory();
    q->lockMemory();
    cActiveScope scope{this, d};
    scope.grow(mx, my);
    cPixelBlock* in = p.get();
    cPixelBlock* out = q.get();
    for (bool vertical : {false, true}) {
        float m = radius;
        // Radius 5 runs m = 5, 2.5 and 1.25 at spacings 1, 2 and 4; the first m below 2 is the
        // last level. At 0.3 or less no level runs and the plain copy is the result.
        for (int spacing = 1; double(m) > 0.3; spacing *= 2) {
            // The vertical levels keep the fixed weights at every level.
            const TapWeights w = vertical ? TapWeights{1650, 1000, 223, 4096} : levelWeights(m);
            level(*in, *out, vertical, spacing, int(std::trunc(3 * m)), w);
            std::swap(in, out);
            m = m >= 2 ? m / 2 : 0;
        }
    }
    // After the last swap, in is the block written most recently.
    in->copyTo(d);
}
