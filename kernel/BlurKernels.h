// The blur algorithms, written once for every sample type and channel count; the block
// classes instantiate them.
#pragma once

#include "kernel/PixelLoop.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace blur {

template <class T> inline T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> inline void store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Stored indices a cursor placed at image coordinate `start` visits in `count` moves along a
// row (or down a column): the edge-extension rules of the cursor itself.
std::vector<int> walk(const cPixelBlock& b, int start, int count, bool vertical);
// The stored row (or column) a cursor placed at image coordinate v lands on.
int landing(const cPixelBlock& b, int v, bool vertical);

struct BoxWindow {
    int samples; // window length W
    float f;     // 1/W in single precision
    int offset;  // half-width D in image units
    int horizontalPasses;

    // Sums of 32 bits hold every window of 16-bit samples up to 32767 samples long.
    bool sumsFit32Bits() const { return int64_t(samples) * 65535 < (int64_t(1) << 31); }
};

// d = trunc(radius) / step, D = d * step, W = 2d + 1.
BoxWindow boxWindow(float radius, int step, int horizontalPasses);
// The one-channel form: e = radius / step, F = trunc(e * step), W = trunc(2e + 1).
BoxWindow channelBoxWindow(float radius, int step, int horizontalPasses);
// Two horizontal passes when the radius's fraction is below one half, else three.
int passesForFraction(float radius);

// One pass over lines: along rows when !vertical, else down columns (all columns at once,
// which gives each column the same sequence of reads and writes as walking it alone).
template <class T, int N>
void boxPass(const cPixelBlock& in, cPixelBlock& out, const cRect& area, int k, const BoxWindow& w,
             int c0, bool vertical) {
    const int s = in.scale;
    const int D = w.offset;
    const int lineStart = vertical ? area.top : area.left;
    const int lineEnd = vertical ? area.bottom : area.right;
    const int first = lineStart - k * D;
    const int last = lineEnd + k * D;
    const int n = first < last ? (last - first + s - 1) / s : 0;
    if (n <= 0) return;
    const std::vector<int> init = walk(in, lineStart - (k + 1) * D, w.samples, vertical);
    const std::vector<int> trail = walk(in, lineStart - (k + 1) * D, n, vertical);
    std::vector<int> lead = walk(in, lineStart - (k - 1) * D, n + 1, vertical);
    lead.erase(lead.begin());
    const std::vector<int> outPos = walk(out, first, n, vertical);

    // Across the lines: rows for a horizontal pass, columns for a vertical one.
    const int acrossStart = vertical ? area.left : area.top;
    const int acrossEnd = vertical ? area.right : area.bottom;
    std::vector<int> acrossIn, acrossOut;
    for (int v = acrossStart; v < acrossEnd; v += s) {
        acrossIn.push_back(landing(in, v, !vertical));
        acrossOut.push_back(landing(out, v, !vertical));
    }
    if (acrossIn.empty()) return;

    const ptrdiff_t pb = in.planeBytes, pbOut = out.planeBytes;
    const ptrdiff_t alongIn = vertical ? in.rowBytes : in.columnBytes;
    const ptrdiff_t alongOut = vertical ? out.rowBytes : out.columnBytes;
    const ptrdiff_t acrossStrideIn = vertical ? in.columnBytes : in.rowBytes;
    const ptrdiff_t acrossStrideOut = vertical ? out.columnBytes : out.rowBytes;
    const double f = w.f;
    const size_t lines = acrossIn.size();
    std::vector<int64_t> sums(lines * N, 0);

    // Byte offsets, so the loops below only add.
    std::vector<ptrdiff_t> inLine(lines), outLine(lines);
    for (size_t l = 0; l < lines; ++l) {
        inLine[l] = acrossIn[l] * acrossStrideIn + c0 * pb;
        outLine[l] = acrossOut[l] * acrossStrideOut + c0 * pbOut;
    }
    // Rows one at a time; columns all together, so that both walk memory in order. Measured on
    // 900 x 900 RGB16 (six passes, shared machine): 80-100 ms against 108-127 ms column by
    // column.
    const size_t chunk = vertical ? lines : 1;
    for (size_t l0 = 0; l0 < lines; l0 += chunk) {
        const size_t l1 = std::min(lines, l0 + chunk);
        std::fill(sums.begin(), sums.end(), 0);
        auto add = [&](int pos) {
            const uint8_t* base = in.data + pos * alongIn;
            for (size_t l = l0; l < l1; ++l)
                for (int c = 0; c < N; ++c) sums[l * N + c] += load<T>(base + inLine[l] + c * pb);
        };
        auto slide = [&](int leaving, int entering) {
            const uint8_t* from = in.data + leaving * alongIn;
            const uint8_t* to = in.data + entering * alongIn;
            for (size_t l = l0; l < l1; ++l)
                for (int c = 0; c < N; ++c)
                    sums[l * N + c] += int64_t(load<T>(to + inLine[l] + c * pb)) -
                                       int64_t(load<T>(from + inLine[l] + c * pb));
        };
        for (int pos : init) add(pos);
        for (int i = 0; i < n; ++i) {
            uint8_t* base = out.data + outPos[i] * alongOut;
            for (size_t l = l0; l < l1; ++l)
                for (int c = 0; c < N; ++c)
                    store<T>(base + outLine[l] + c * pbOut,
                             T(int64_t(double(sums[l * N + c]) * f)));
            slide(trail[i], lead[i]);
        }
    }
}

// The iterated running-sum box blur: horizontal passes, then three vertical ones, through two
// working clones; the result is copied into the destination's grown active rectangle.
template <class T, int N>
void boxBlur(cPixelBlock& src, cPixelBlock& dst, int mx, int my, const BoxWindow& w, int c0) {
    if (!hasPixels(src) || !hasPixels(dst)) return;
    std::unique_ptr<cPixelBlock> a(src.clone()), b(dst.clone());
    a->lockMemory();
    b->lockMemory();
    cActiveScope scope{&src, &dst, a.get(), b.get()};
    scope.grow(mx, my + 3 * w.offset);
    cPixelBlock* in = a.get();
    cPixelBlock* out = b.get();
    for (int k = w.horizontalPasses - 1; k >= 0; --k) {
        boxPass<T, N>(*in, *out, in->activeRect, k, w, c0, false);
        std::swap(in, out);
    }
    scope.restore();
    scope.grow(mx, my);
    for (int k = 2; k >= 0; --k) {
        boxPass<T, N>(*in, *out, src.activeRect, k, w, c0, true);
        std::swap(in, out);
    }
    const cRect& r = dst.activeRect;
    in->copyRect(&dst, r.left, r.top, r.left, r.top, packRange(r.left, r.right),
                 packRange(r.top, r.bottom));
}

// v(sample) and out(acc) of the Gaussian blur per member.
template <class T, bool HighByte, bool Limit255> struct GaussSample {
    static int64_t v(T s) {
        int64_t x = HighByte ? int64_t(s) >> 8 : int64_t(s);
        return Limit255 && x > 255 ? 255 : x;
    }
    static T out(int64_t acc, int64_t total) {
        return T(HighByte ? acc * 256 / total : acc / total);
    }
};

struct GaussKernel {
    std::vector<int> weights; // w(0..K)
    int total = 0;            // T
    int reach = 0;            // L
};
GaussKernel gaussKernel(double radius, int step);

// One separable pass of the Gaussian over `area`; the taps come from cursors placed L before
// each output and moved one sample per tap.
template <class T, int N, class P>
void gaussPass(const cPixelBlock& in, cPixelBlock& out, const cRect& area, const GaussKernel& g,
               int c0, bool vertical) {
    const int s = in.scale;
    const int taps = 2 * g.reach / s + 1;
    const int alongStart = vertical ? area.top : area.left;
    const int alongEnd = vertical ? area.bottom : area.right;
    std::vector<int> outPos, tapPos;
    for (int v = alongStart; v < alongEnd; v += s) {
        outPos.push_back(landing(out, v, vertical));
        const std::vector<int> t = walk(in, v - g.reach, taps, vertical);
        tapPos.insert(tapPos.end(), t.begin(), t.end());
    }
    std::vector<int> weight(taps);
    for (int t = 0; t < taps; ++t) weight[t] = g.weights[std::abs(-g.reach + t * s)];
    const int acrossStart = vertical ? area.left : area.top;
    const int acrossEnd = vertical ? area.right : area.bottom;
    const ptrdiff_t pb = in.planeBytes, pbOut = out.planeBytes;
    const ptrdiff_t alongIn = vertical ? in.rowBytes : in.columnBytes;
    const ptrdiff_t alongOut = vertical ? out.rowBytes : out.columnBytes;
    const ptrdiff_t acrossIn = vertical ? in.columnBytes : in.rowBytes;
    const ptrdiff_t acrossOut = vertical ? out.columnBytes : out.rowBytes;
    for (int v = acrossStart; v < acrossEnd; v += s) {
        const uint8_t* line = in.data + landing(in, v, !vertical) * acrossIn + c0 * pb;
        uint8_t* target = out.data + landing(out, v, !vertical) * acrossOut + c0 * pbOut;
        for (size_t i = 0; i < outPos.size(); ++i) {
            int64_t acc[N] = {};
            const int* tp = &tapPos[i * taps];
            for (int t = 0; t < taps; ++t) {
                const uint8_t* p = line + tp[t] * alongIn;
                for (int c = 0; c < N; ++c) acc[c] += weight[t] * P::v(load<T>(p + c * pb));
            }
            uint8_t* o = target + outPos[i] * alongOut;
            for (int c = 0; c < N; ++c) store<T>(o + c * pbOut, P::out(acc[c], g.total));
        }
    }
}

// extraRows: the 8-bit RGB member also covers trunc(radius + 1) more rows horizontally.
template <class T, int N, class P>
void gaussianBlur(cPixelBlock& src, cPixelBlock& dst, double radius, int mx, int my, int c0,
                  int extraRows) {
    if (!hasPixels(src) || !hasPixels(dst)) return;
    const GaussKernel g = gaussKernel(radius, src.scale);
    // Reading and writing one block in place would feed outputs back into later taps.
    std::unique_ptr<cPixelBlock> own;
    if (&src == &dst) {
        own.reset(src.clone());
        own->lockMemory();
    }
    const cPixelBlock& reading = own ? *own : src;
    cActiveScope scope{&src, &dst};
    scope.grow(mx, my);
    {
        cActiveScope rows{&src, &dst};
        if (extraRows) rows.grow(0, extraRows);
        gaussPass<T, N, P>(reading, dst, src.activeRect, g, c0, false);
    }
    std::unique_ptr<cPixelBlock> c(dst.clone());
    c->lockMemory();
    gaussPass<T, N, P>(*c, dst, src.activeRect, g, c0, true);
}

// Radii below 0.2 become 0.2; below 2.5 the Gaussian, from 2.5 the box blur.
template <class Gaussian, class Box> void dispatch(double radius, Gaussian gaussian, Box box) {
    if (radius < 0.2 || std::isnan(radius))
        gaussian(0.2);
    else if (radius < 2.5)
        gaussian(radius);
    else
        box(float(radius));
}
void dispatchBlur(cPixelBlock& block, double radius, cPixelBlock* dst, int mx, int my);

} // namespace blur
