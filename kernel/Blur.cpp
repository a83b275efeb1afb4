/*
 * Works out the positions, window sizes and weights that the pass templates run on. Positions are
 * taken from real cursor moves, so the edge rules stay in the cursor alone. The Gaussian table and
 * its total are integers built for one step, and dispatchBlur passes a radius to the block's own
 * gaussianBlur or boxBlur.
 */
#include "kernel/BlurKernels.h"

#include <algorithm>
#include <cmath>

namespace blur {

std::vector<int> walk(const cPixelBlock& b, int start, int count, bool vertical) {
    std::vector<int> out;
    out.reserve(std::max(count, 0));
    cPixelCursor c;
    if (vertical)
        b.cursor(c, b.dataRect.left, start);
    else
        b.cursor(c, start, b.dataRect.top);
    for (int i = 0; i < count; ++i) {
        // Recorded before the move, so the first entry is where the cursor was placed, the same
        // index landing gives.
        out.push_back(vertical ? c.y : c.x);
        if (vertical)
            c.down();
        else
            c.right();
    }
    return out;
}

int landing(const cPixelBlock& b, int v, bool vertical) {
    cPixelCursor c;
    if (vertical) return b.cursor(c, b.dataRect.left, v).y;
    return b.cursor(c, v, b.dataRect.top).x;
}

namespace {
// Radii are whole pixels at most 16-bit coordinates apart; anything else is no radius.
float saneRadius(float radius) {
    // NaN fails the comparison and becomes 0; the cap keeps the later conversions to int in range.
    return radius >= 0 ? std::min(radius, 65535.0f) : 0.0f;
}
} // namespace

BoxWindow boxWindow(float radius, int step, int horizontalPasses) {
    // Truncated before dividing: radius 7.9 at step 2 gives d = 3, w = 7 and offset 6.
    const int d = int(std::trunc(saneRadius(radius))) / step;
    const int w = 2 * d + 1;
    return {w, 1.0f / float(w), d * step, horizontalPasses};
}

BoxWindow channelBoxWindow(float radius, int step, int horizontalPasses) {
    // Keeps the fraction, so w can be even: radius 5 at step 2 gives e = 2.5, offset 5 and w = 6,
    // where boxWindow gives 4 and 5.
    const float e = saneRadius(radius) / float(step);
    const int offset = int(std::trunc(e * float(step)));
    const int w = std::max(1, int(std::trunc(2.0f * e + 1.0f)));
    return {w, 1.0f / float(w), offset, horizontalPasses};
}

int passesForFraction(float radius) {
    return radius - std::trunc(radius) < 0.5f ? 2 : 3;
}

GaussKernel gaussKernel(double radius, int step) {
    GaussKernel g;
    g.weights.push_back(255);
    // The table has room for offsets up to 600 on each side.
    if (radius > 0) {
        for (int i = 1; i <= 600; ++i) {
            // The radius acts as the variance, not the deviation. Radius 2 gives 255, 198, 93, 26,
            // 4, and the zero at offset 5 ends the table.
            const uint8_t w = uint8_t(std::trunc(255.0 * std::exp(-double(i) * i / (2 * radius))));
            if (w == 0) break;
            g.weights.push_back(w);
        }
    }
    const int k = int(g.weights.size()) - 1;
    g.total = g.weights[0];
    // Counts just the offsets gaussPass taps, or the result would not be normalised. For radius 2
    // at step 2: 255 + 2 * (93 + 4) = 449, with reach 4.
    for (int i = step; i <= k && g.weights[i] != 0; i += step) g.total += 2 * g.weights[i];
    g.reach = k - k % step;
    return g;
}

void dispatchBlur(cPixelBlock& block, double radius, cPixelBlock* dst, int mx, int my) {
    dispatch(
        radius, [&](double r) { block.gaussianBlur(r, dst, mx, my); },
        [&](float r) { block.boxBlur(r, dst, mx, my); });
}

} // namespace blur
