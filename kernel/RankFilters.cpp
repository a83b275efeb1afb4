// The median and rank filters of the 32-bit block (8.8 fixed point, one channel at a time) and
// of the 8-bit RGB block (channel 0), over the sliding histogram.
#include "kernel/Int32PixelBlock.h"
#include "kernel/RGBPixelBlock.h"
#include "kernel/RankWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Radii beyond the 16-bit coordinates reach no further pixels, and keep a window's sample count
// within the histogram's 32-bit counters.
constexpr int kMaxRadius = 32767;

int windowRadius(int radius) {
    return std::clamp(radius, 0, kMaxRadius);
}

// The 32-bit block's histogram: 2^precision bins, a sample's bin its value shifted right by
// 16 - precision. Samples outside 0..65535 count in the first or the last bin.
struct Int32Bins {
    int shift, last, channel;

    Int32Bins(int precision, int channel)
        : shift(16 - std::clamp(precision, 6, 9)), last((1 << (16 - shift)) - 1), channel(channel) {
    }
    int count() const { return last + 1; }
    int operator()(const uint8_t* pixel) const {
        int32_t v;
        std::memcpy(&v, pixel + channel * 4, 4);
        return std::clamp(v >> shift, 0, last);
    }
    int32_t value(int bin) const { return int32_t(bin) << shift; }
};

bool nearMedian(int64_t v, int64_t m, int threshold) {
    return std::abs(v - m) < int64_t(threshold) * 256;
}

// The frame of both 32-bit filters: the window of radius / step a side, the median rank and
// the further ranks (limited to the window's samples) tracked; visit(h, S, D) at each output.
template <class Visit>
void slideInt32Window(cPixelBlock& src, cPixelBlock* d, int radius, const Int32Bins& bins,
                      std::initializer_list<int> ranks, int mx, int my, Visit visit) {
    if (src.scale < 1) return;
    const int a = windowRadius(radius) / src.scale;
    const int64_t side = 2 * a + 1;
    const int64_t samples = side * side;
    std::vector<int64_t> targets{(samples + 1) / 2};
    for (int rank : ranks) targets.push_back(std::clamp<int64_t>(rank, 1, samples));
    cRankHistogram h(bins.count(), targets);
    slideRankWindow(src, *d, mx, my, a, int(side), h, bins,
                    [&](const cPixelCursor& s, const cPixelCursor& t) { visit(h, s, t); });
}
} // namespace

void cInt32PixelBlock::median(int radius, int threshold, int channel, int precision, cPixelBlock* d,
                              int mx, int my) {
    if (scale >= 1 && radius / scale > 0)
        medianChannel(radius, threshold, channel, precision, d, mx, my);
}

void cInt32PixelBlock::rankFilter(int radius, int threshold, int rankC, int rankD,
                                  int channelOrMask, int precision, cPixelBlock* d, int mx,
                                  int my) {
    if (scale >= 1 && radius / scale > 0)
        rankFilterChannel(radius, threshold, rankC, rankD, channelOrMask, precision, d, mx, my);
}

void cInt32PixelBlock::medianChannel(int radius, int threshold, int channel, int precision,
                                     cPixelBlock* d, int mx, int my) {
    if (channel < 0 || channel > 2) return;
    const Int32Bins bins(precision, channel);
    slideInt32Window(*this, d, radius, bins, {}, mx, my,
                     [&](const cRankHistogram& h, const cPixelCursor& s, const cPixelCursor& t) {
                         const int32_t m = bins.value(h.bin(0));
                         const int32_t v = s.get<int32_t>(channel);
                         t.put<int32_t>(channel, nearMedian(v, m, threshold) ? m : v);
                     });
}

void cInt32PixelBlock::rankFilterChannel(int radius, int threshold, int rankC, int rankD,
                                         int channelOrMask, int precision, cPixelBlock* d, int mx,
                                         int my) {
    const bool mask = channelOrMask < 0;
    const int channel = mask ? 0 : channelOrMask;
    if (channel > 2) return;
    const int64_t maskLevels = -int64_t(channelOrMask);
    const Int32Bins bins(precision, channel);
    slideInt32Window(*this, d, radius, bins, {rankC, rankD}, mx, my,
                     [&](const cRankHistogram& h, const cPixelCursor& s, const cPixelCursor& t) {
                         const int32_t m = bins.value(h.bin(0));
                         const int32_t hi = bins.value(h.bin(1));
                         const int32_t lo = bins.value(h.bin(2));
                         const int32_t v = s.get<int32_t>(channel);
                         const bool outside = v <= lo || v >= hi;
                         t.put<int32_t>(channel, outside && nearMedian(v, m, threshold) ? m : v);
                         if (mask)
                             t.put<int32_t>(0, std::abs(hi - lo) / 256 >= maskLevels ? 65535 : 0);
                     });
}

void cRGBPixelBlock::median(int radius, int, int, cPixelBlock* d, int mx, int my) {
    if (scale < 1) return;
    const int r = windowRadius(radius);
    const int64_t k = r / scale;
    const int64_t side = 2 * int64_t(r) / scale + 1;
    // Below the step the rank 2k^2 is 0, which no sample has: the window's smallest value is
    // taken there instead (with a one-sample window, the pixel's own).
    cRankHistogram h(256, {std::clamp<int64_t>(2 * k * k, 1, side * side)});
    slideRankWindow(
        *this, *d, mx, my, int(k), int(side), h, [](const uint8_t* pixel) { return int(*pixel); },
        [&](const cPixelCursor&, const cPixelCursor& t) { t.put<uint8_t>(0, uint8_t(h.bin(0))); });
}
