#include "BlockHelpers.h"
#include "KernelTest.h"

#include "kernel/Int32PixelBlock.h"
#include "kernel/RGBPixelBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using RankFilter = KernelTest;

// 8.8 samples spread over 0..65535; channel 2 also has samples outside that range, which
// count in the first or the last bin.
int64_t fixedPoint(int i, int j, int c) {
    const int64_t v = (i * 7919 + j * 10007 + c * 31337 + i * j * 613) % 65536;
    if (c == 2 && (i + j) % 5 == 0) return (i + j) % 2 ? -3000 - v : 65536 + v;
    return v;
}

int64_t eightBit(int i, int j, int c) {
    return (i * 53 + j * 97 + c * 71 + i * j * 7) % 256;
}

enum class Op { kMedian, kMedianChannel, kRank, kRGBMedian };

struct RankCase {
    Op op;
    int width, height, scale, border, mx, my;
    int radius, threshold, channel, precision;
    int rankC = 0, rankD = 0; // rank filter only; its channel may be a negative mask threshold
};

// The bins of the window of the i-th output of the row at image y, sorted: `side` columns of
// `side` samples, the first column being the one that a cursor placed at (left - back,
// y - back) reaches after i moves right, each column walked down from there.
template <class BinOf>
std::vector<int> windowBins(const cPixelBlock& b, int left, int i, int y, int back, int side,
                            BinOf binOf) {
    cPixelCursor column;
    b.cursor(column, left - back, y - back);
    for (int k = 0; k < i; ++k) column.right();
    std::vector<int> bins;
    for (int cx = 0; cx < side; ++cx, column.right()) {
        cPixelCursor c = column;
        for (int cy = 0; cy < side; ++cy, c.down()) bins.push_back(binOf(c));
    }
    std::sort(bins.begin(), bins.end());
    return bins;
}

// The destination as the filter must leave it, written from the definitions: every output
// sorts its window.
BlockPtr reference(const RankCase& p, const cPixelBlock& src, const cPixelBlock& dst) {
    BlockPtr out(dst.clone());
    out->lockMemory();
    const int s = src.scale;
    if ((p.op == Op::kMedian || p.op == Op::kRank) && p.radius / s <= 0) return out;
    const cRect& a = src.activeRect;
    const cRect r(std::max(src.dataRect.left, int16_t(a.left - p.mx)),
                  std::min(src.dataRect.right, int16_t(a.right + p.mx)),
                  std::max(src.dataRect.top, int16_t(a.top - p.my)),
                  std::min(src.dataRect.bottom, int16_t(a.bottom + p.my)));
    const bool rgb = p.op == Op::kRGBMedian;
    const bool mask = p.op == Op::kRank && p.channel < 0;
    const int channel = mask ? 0 : p.channel;
    const int precision = std::clamp(p.precision, 6, 9);
    const int shift = 16 - precision;
    const int radius = std::max(p.radius, 0);
    const int back = radius / s;
    const int side = rgb ? 2 * radius / s + 1 : 2 * back + 1;
    const int samples = side * side;
    auto binOf = [&](const cPixelCursor& c) {
        if (rgb) return int(c.get<uint8_t>(0));
        return std::clamp(c.get<int32_t>(channel) >> shift, 0, (1 << precision) - 1);
    };
    auto rankValue = [&](const std::vector<int>& bins, int rank) {
        return bins[size_t(std::clamp(rank, 1, samples) - 1)] << shift;
    };
    for (int y = r.top; y < r.bottom; y += s)
        for (int x = r.left, i = 0; x < r.right; x += s, ++i) {
            const std::vector<int> bins = windowBins(src, r.left, i, y, back, side, binOf);
            cPixelCursor in, o;
            src.cursor(in, x, y);
            out->cursor(o, x, y);
            if (rgb) {
                o.put<uint8_t>(0, uint8_t(bins[size_t(std::max(2 * back * back, 1) - 1)]));
                continue;
            }
            const int64_t v = in.get<int32_t>(channel);
            const int64_t m = rankValue(bins, (samples + 1) / 2);
            bool replace = std::abs(v - m) < int64_t(p.threshold) * 256;
            if (p.op == Op::kRank) {
                const int64_t hi = rankValue(bins, p.rankC), lo = rankValue(bins, p.rankD);
                replace = replace && (v <= lo || v >= hi);
                o.put<int32_t>(channel, int32_t(replace ? m : v));
                if (mask) o.put<int32_t>(0, std::abs(hi - lo) / 256 >= -p.channel ? 65535 : 0);
            } else {
                o.put<int32_t>(channel, int32_t(replace ? m : v));
            }
        }
    return out;
}

void run(const RankCase& p, cPixelBlock& src, cPixelBlock* dst) {
    auto* wide = dynamic_cast<cInt32PixelBlock*>(&src);
    switch (p.op) {
    case Op::kMedian:
        src.median(p.radius, p.threshold, p.channel, p.precision, dst, p.mx, p.my);
        break;
    case Op::kMedianChannel:
        wide->medianChannel(p.radius, p.threshold, p.channel, p.precision, dst, p.mx, p.my);
        break;
    case Op::kRank:
        src.rankFilter(p.radius, p.threshold, p.rankC, p.rankD, p.channel, p.precision, dst, p.mx,
                       p.my);
        break;
    case Op::kRGBMedian:
        static_cast<cRGBPixelBlock&>(src).median(p.radius, 0, 0, dst, p.mx, p.my);
        break;
    }
}

class RankAgainstReference : public KernelTest, public ::testing::WithParamInterface<RankCase> {};

TEST_P(RankAgainstReference, EveryStoredSampleAgrees) {
    const RankCase& p = GetParam();
    const int mode = p.op == Op::kRGBMedian ? 3 : 17;
    auto pixels = mode == 3 ? eightBit : fixedPoint;
    const cRect active(p.border, p.width - p.border, p.border, p.height - p.border);
    auto source = [&] {
        BlockPtr b = makeBlock(mode, p.width, p.height, pixels, p.scale);
        b->activeRect = active;
        return b;
    };
    BlockPtr src = source();
    BlockPtr dst = makeBlock(
        mode, p.width, p.height, [](int i, int j, int c) { return 7 + i + j + c; }, p.scale);
    dst->activeRect = active;
    const BlockPtr expected = reference(p, *src, *dst);

    run(p, *src, dst.get());
    EXPECT_TRUE(sameSamples(*dst, *expected));
    EXPECT_TRUE(sameSamples(*src, *source())) << "the source is read only";
    EXPECT_EQ(src->activeRect, active);
    EXPECT_EQ(dst->activeRect, active);

    // In place, every window is the source's as it was.
    BlockPtr self = source();
    const BlockPtr expectedInPlace = reference(p, *self, *self);
    run(p, *self, self.get());
    EXPECT_TRUE(sameSamples(*self, *expectedInPlace)) << "in place";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RankAgainstReference,
    ::testing::Values(
        // The 32-bit median: odd sizes, borders, margins, steps, precisions, thresholds.
        RankCase{Op::kMedian, 9, 7, 1, 0, 0, 0, 1, 100, 0, 8},
        RankCase{Op::kMedian, 11, 9, 1, 2, 1, 3, 2, 40, 1, 6},
        RankCase{Op::kMedian, 13, 10, 1, 3, 0, 0, 3, 300, 2, 9},
        RankCase{Op::kMedian, 8, 6, 1, 0, 0, 0, 7, 300, 1, 7}, // window wider than the block
        RankCase{Op::kMedian, 14, 12, 2, 2, 2, 2, 4, 300, 0, 8},
        RankCase{Op::kMedian, 17, 13, 3, 3, 3, 6, 7, 120, 2, 8},
        RankCase{Op::kMedian, 12, 12, 2, 0, 0, 0, 1, 300, 0, 8}, // radius below the step
        RankCase{Op::kMedian, 9, 7, 1, 0, 0, 0, 2, 0, 1, 8},     // threshold 0
        RankCase{Op::kMedian, 9, 7, 1, 0, 0, 0, 1, 300, 0, 3},   // precision below 6
        RankCase{Op::kMedian, 9, 7, 1, 0, 0, 0, 1, 300, 2, 12},  // precision above 9
        RankCase{Op::kMedian, 1, 1, 1, 0, 2, 2, 3, 300, 0, 8},   // one pixel
        RankCase{Op::kMedianChannel, 9, 7, 1, 0, 0, 0, 0, 300, 1, 6},
        RankCase{Op::kMedianChannel, 10, 9, 3, 0, 0, 0, 2, 300, 0, 8},
        // The rank filter, with ranks inside and outside the window, and the mask.
        RankCase{Op::kRank, 9, 7, 1, 0, 0, 0, 1, 300, 0, 8, 7, 3},
        RankCase{Op::kRank, 11, 9, 1, 2, 2, 1, 2, 150, 1, 9, 20, 6},
        RankCase{Op::kRank, 15, 13, 2, 2, 0, 2, 4, 300, 2, 7, 20, 5},
        RankCase{Op::kRank, 13, 11, 3, 0, 0, 0, 6, 200, 0, 8, 9, 1},
        RankCase{Op::kRank, 9, 7, 1, 0, 0, 0, 1, 300, 1, 8, 0, -4},    // ranks below 1
        RankCase{Op::kRank, 9, 7, 1, 0, 0, 0, 1, 300, 2, 8, 1000, 99}, // ranks above 9
        RankCase{Op::kRank, 9, 7, 1, 1, 1, 1, 1, 300, -1, 8, 7, 3},    // mask, M = 1
        RankCase{Op::kRank, 11, 9, 1, 0, 0, 0, 2, 300, -40, 6, 20, 6}, // mask, M = 40
        RankCase{Op::kRank, 1, 1, 1, 0, 2, 2, 2, 300, -1, 8, 25, 1},
        // The 8-bit RGB median of channel 0.
        RankCase{Op::kRGBMedian, 9, 7, 1, 0, 0, 0, 1, 0, 0, 0},
        RankCase{Op::kRGBMedian, 11, 9, 1, 2, 1, 2, 2, 0, 0, 0},
        RankCase{Op::kRGBMedian, 13, 11, 1, 0, 0, 0, 5, 0, 0, 0},
        RankCase{Op::kRGBMedian, 14, 12, 2, 2, 2, 2, 4, 0, 0, 0},
        RankCase{Op::kRGBMedian, 15, 13, 2, 0, 0, 0, 3, 0, 0, 0}, // radius not a step multiple
        RankCase{Op::kRGBMedian, 16, 13, 3, 3, 3, 3, 7, 0, 0, 0},
        RankCase{Op::kRGBMedian, 12, 10, 2, 0, 0, 0, 1, 0, 0, 0}, // below the step: 2 x 2 minimum
        RankCase{Op::kRGBMedian, 9, 7, 1, 0, 0, 0, 0, 0, 0, 0},   // radius 0: a copy
        RankCase{Op::kRGBMedian, 9, 7, 1, 0, 0, 0, -3, 0, 0, 0},  // negative radius: a copy
        RankCase{Op::kRGBMedian, 1, 1, 1, 0, 2, 2, 4, 0, 0, 0}));

TEST_F(RankFilter, WorkedValues) {
    // Precision 8 clears the low byte of a uniform area: 0x1234 becomes 0x1200.
    BlockPtr flat = uniformBlock(17, 6, 5, 0x1234);
    BlockPtr out = uniformBlock(17, 6, 5, 0);
    flat->median(2, 1, 1, 8, out.get());
    EXPECT_EQ(sampleAt(*out, 3, 2, 1), 0x1200);
    EXPECT_EQ(sampleAt(*out, 0, 0, 1), 0x1200);
    EXPECT_EQ(sampleAt(*out, 3, 2, 0), 0) << "other channels are left as they are";

    // A threshold of 0 copies the chosen channel.
    BlockPtr src = makeBlock(17, 7, 5, fixedPoint);
    BlockPtr copy = uniformBlock(17, 7, 5, -1);
    src->median(1, 0, 0, 8, copy.get());
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(sampleAt(*copy, i, j, 0), fixedPoint(i, j, 0));
            EXPECT_EQ(sampleAt(*copy, i, j, 1), -1);
        }

    // A radius below the step leaves the destination untouched.
    BlockPtr coarse = makeBlock(17, 8, 8, fixedPoint, 2);
    BlockPtr untouched = uniformBlock(17, 8, 8, -1, 2);
    coarse->median(1, 300, 0, 8, untouched.get());
    coarse->rankFilter(1, 300, 5, 5, -1, 8, untouched.get());
    EXPECT_EQ(sampleAt(*untouched, 2, 2, 0), -1);

    // 8-bit, radius 1 at step 1: the second-smallest value of the 3 x 3 window.
    BlockPtr rgb =
        makeBlock(3, 3, 3, [](int i, int j, int c) { return c ? 9 : 90 - 10 * (3 * j + i); });
    BlockPtr second = uniformBlock(3, 3, 3, 1);
    EXPECT_EQ(raisedMessage([&] { rgb->median(1, 0, 0, 8, second.get()); }),
              "Operation not supported")
        << "the 32-bit median is not the 8-bit block's";
    static_cast<cRGBPixelBlock*>(rgb.get())->median(1, 0, 0, second.get(), 0, 0);
    EXPECT_EQ(sampleAt(*second, 1, 1, 0), 20); // 10, 20, ..., 90
    EXPECT_EQ(sampleAt(*second, 1, 1, 1), 1) << "channels 1 and 2 are not written";
}

TEST_F(RankFilter, EdgeSamplesRepeatBeyondTheDataRectangle) {
    // Radius 2: the top-left window counts the corner (2 + 1)^2 = 9 times, which reaches the
    // 8-bit target rank 8; one pixel to the right it counts it 6 times, which does not.
    BlockPtr b = makeBlock(3, 7, 7, [](int i, int j, int) { return i + j == 0 ? 10 : 200; });
    BlockPtr d = uniformBlock(3, 7, 7, 0);
    static_cast<cRGBPixelBlock*>(b.get())->median(2, 0, 0, d.get(), 0, 0);
    EXPECT_EQ(sampleAt(*d, 0, 0, 0), 10);
    EXPECT_EQ(sampleAt(*d, 1, 0, 0), 200);
    EXPECT_EQ(sampleAt(*d, 0, 1, 0), 200);

    // The mask with M = 1 marks where rank c and rank d lie 256 or more apart: around the
    // one dark pixel of a flat area, the lowest value (rank 1) differs from the highest (9).
    BlockPtr w =
        makeBlock(17, 7, 7, [](int i, int j, int) { return i == 3 && j == 3 ? 0 : 40000; });
    BlockPtr m = uniformBlock(17, 7, 7, 5);
    w->rankFilter(1, 300, 9, 1, -1, 8, m.get());
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const bool near = std::abs(i - 3) <= 1 && std::abs(j - 3) <= 1;
            EXPECT_EQ(sampleAt(*m, i, j, 0), near ? 65535 : 0) << i << "," << j;
            EXPECT_EQ(sampleAt(*m, i, j, 1), 5);
        }
}

TEST_F(RankFilter, ChannelsOutsideTheBlockAndEmptyRectanglesWriteNothing) {
    BlockPtr w = makeBlock(17, 6, 5, fixedPoint);
    BlockPtr d = uniformBlock(17, 6, 5, -1);
    auto* wide = static_cast<cInt32PixelBlock*>(w.get());
    wide->median(2, 300, 3, 8, d.get());
    wide->median(2, 300, -1, 8, d.get());
    wide->rankFilter(2, 300, 5, 5, 3, 8, d.get());
    EXPECT_EQ(sampleAt(*d, 2, 2, 0), -1);
    EXPECT_EQ(sampleAt(*d, 2, 2, 2), -1);

    BlockPtr rgb = makeBlock(3, 6, 5, eightBit);
    BlockPtr rd = uniformBlock(3, 6, 5, 1);
    for (cPixelBlock* b : {w.get(), rgb.get()}) b->activeRect = cRect(3, 3, 1, 4);
    wide->median(2, 300, 0, 8, d.get());
    wide->rankFilter(2, 300, 1, 9, -1, 8, d.get());
    static_cast<cRGBPixelBlock*>(rgb.get())->median(3, 0, 0, rd.get(), 0, 0);
    EXPECT_EQ(sampleAt(*d, 3, 2, 0), -1);
    EXPECT_EQ(sampleAt(*rd, 3, 2, 0), 1);

    // Empty and unlocked blocks are left at once.
    BlockPtr none(createPixelBlockOfSize(0, 0, 4, 12, 0, 1, 17, 0, 0, 0));
    none->lockMemory();
    BlockPtr unlocked(createPixelBlockOfSize(6, 5, 4, 12, 0, 1, 17, 0, 0, 0));
    none->median(1, 300, 0, 8, d.get());
    unlocked->median(1, 300, 0, 8, d.get());
    w->activeRect = w->dataRect;
    w->median(1, 300, 0, 8, none.get());
    EXPECT_EQ(sampleAt(*d, 0, 0, 0), -1);
}
} // namespace
