/*
 * Checks the box, Gaussian and multi-scale blurs of pixel blocks against slower reference code,
 * against each other and against numbers worked out by hand. The box blur is compared with a plain
 * rewrite of its definition, and the streamed form with the one that goes through working copies,
 * over whole blocks so that a stray write shows too. The remaining tests fix rounding losses, the
 * choice of blur by radius, in-place use and the channels left alone. Blocks must be locked before
 * their samples are read or written, hence the lockMemory after each clone.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "kernel/BlurKernels.h"
#include "kernel/BoxBlur.h"
#include "kernel/Int32PixelBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
using Blur = KernelTest;

// A fixed, uneven picture on the working scale.
int64_t pattern(int i, int j, int c) {
    // Stays within 0 to 2047; pixel (1, 1) of channel 1 gives 577 + 1031 + 389 + 13 = 2010.
    return (i * 577 + j * 1031 + c * 389 + i * j * 13) % 2048;
}

// The box blur of the 16-bit RGB block written straight from its definition: every output
// sample sums its whole window afresh through a cursor placed at its first sample.
void referenceBoxBlur(cPixelBlock& src, cPixelBlock& dst, float radius, int mx, int my) {
    const int s = src.scale;
    // The radius is cut to whole pixels and then to whole steps: 20 at step 3 gives d = 6, a reach
    // D of 18 pixels and a window W of 13 samples.
    const int d = int(std::trunc(radius)) / s, D = d * s, W = 2 * d + 1;
    const float f = 1.0f / float(W);
    // The passes swap between these two copies, so the source's samples stay as they were and the
    // destination is written once, at the end.
    BlockPtr a(src.clone()), b(dst.clone());
    a->lockMemory();
    b->lockMemory();
    const cRect savedSrc = src.activeRect, savedDst = dst.activeRect;
    // Each call starts again from the saved rectangles, so the second growth replaces the first
    // instead of adding to it.
    auto growAll = [&](int gx, int gy) {
        src.activeRect = savedSrc;
        dst.activeRect = savedDst;
        a->activeRect = savedSrc;
        b->activeRect = savedDst;
        for (cPixelBlock* blk : {&src, &dst, a.get(), b.get()}) blk->expandActive(gx, gy);
    };
    // Sums W samples one step apart, centred on (x, y), along a row or a column. The product with
    // the float reciprocal is truncated, not rounded, so a reciprocal slightly below 1/W costs a
    // uniform area one level per pass.
    auto windowSum = [&](cPixelBlock& in, int x, int y, bool vertical, int c) {
        cPixelCursor w;
        in.cursor(w, vertical ? x : x - D, vertical ? y - D : y);
        int64_t sum = 0;
        for (int t = 0; t < W; ++t, vertical ? w.down() : w.right()) sum += w.get<uint16_t>(c);
        return uint16_t(int64_t(double(sum) * double(f)));
    };
    cPixelBlock* in = a.get();
    cPixelBlock* out = b.get();
    // The horizontal passes also cover 3 * D rows above and below, because the first vertical pass
    // writes 2 * D beyond the area and reads D further still.
    growAll(mx, my + 3 * D);
    // Each pass writes k * D columns beyond the area on both sides, which is what the next pass
    // needs to read: 2 * D, then D, then none. The swap follows every pass, so `in` names the
    // block written last.
    for (int k = 2; k >= 0; --k, std::swap(in, out)) {
        const cRect r = in->activeRect;
        for (int y = r.top; y < r.bottom; y += s) {
            cPixelCursor o;
            out->cursor(o, r.left - k * D, y);
            for (int x = r.left - k * D; x < r.right + k * D; x += s, o.right())
                for (int c = 0; c < 3; ++c) o.put<uint16_t>(c, windowSum(*in, x, y, false, c));
        }
    }
    // The extra rows are filled by now, so the rectangles shrink back to the margins alone.
    growAll(mx, my);
    for (int k = 2; k >= 0; --k, std::swap(in, out)) {
        const cRect r = src.activeRect;
        for (int x = r.left; x < r.right; x += s) {
            cPixelCursor o;
            out->cursor(o, x, r.top - k * D);
            for (int y = r.top - k * D; y < r.bottom + k * D; y += s, o.down())
                for (int c = 0; c < 3; ++c) o.put<uint16_t>(c, windowSum(*in, x, y, true, c));
        }
    }
    // The result reaches the destination as a rectangle copy at the same coordinates.
    const cRect r = dst.activeRect;
    // Each range is packed with its start in the low 16 bits and its end in the high ones. The
    // uint16_t cast keeps the sign bits of a negative start out of the end.
    in->copyRect(&dst, r.left, r.top, r.left, r.top, uint16_t(r.left) | uint32_t(r.right) << 16,
                 uint16_t(r.top) | uint32_t(r.bottom) << 16);
    src.activeRect = savedSrc;
    dst.activeRect = savedDst;
}

// One box blur: the active rectangle is the block less `border` on every side, and mx and my are
// the margins by which the blur grows it.
struct BoxCase {
    int width, height, scale, border, mx, my;
    float radius;
};

class BoxBlurAgainstReference : public KernelTest, public ::testing::WithParamInterface<BoxCase> {};

// Both targets begin as clones of the source, so a sample outside the blurred area must still hold
// its source value in each. The loops run over the whole block for that reason.
TEST_P(BoxBlurAgainstReference, EveryStoredSampleAgrees) {
    const BoxCase& p = GetParam();
    BlockPtr src = makeBlock(11, p.width, p.height, pattern, p.scale);
    src->activeRect = cRect(p.border, p.width - p.border, p.border, p.height - p.border);
    BlockPtr fast(src->clone()), slow(src->clone());
    fast->lockMemory();
    slow->lockMemory();
    src->boxBlur(p.radius, fast.get(), p.mx, p.my);
    referenceBoxBlur(*src, *slow, p.radius, p.mx, p.my);
    for (int j = 0; j < src->rows(); ++j)
        for (int i = 0; i < src->columns(); ++i)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(sampleAt(*fast, i, j, c), sampleAt(*slow, i, j, c))
                    << "at " << i << "," << j << " channel " << c;
                ASSERT_EQ(sampleAt(*src, i, j, c), pattern(i, j, c)) << "source changed";
            }
    // The blur may widen the active rectangles while it works but has to put them back. cRect
    // takes left, right, top, bottom.
    EXPECT_EQ(src->activeRect, cRect(p.border, p.width - p.border, p.border, p.height - p.border));
    EXPECT_EQ(fast->activeRect, src->activeRect);
}

// Radius 0.5 truncates to a window of one sample; radius 30 on a 9 x 5 block gives 61 samples, far
// wider than the block. At step 3, radius 7 gives d = 2 and five samples.
INSTANTIATE_TEST_SUITE_P(
    OddBlocks, BoxBlurAgainstReference,
    ::testing::Values(BoxCase{13, 9, 1, 0, 0, 0, 0.5f}, BoxCase{13, 9, 1, 0, 0, 0, 1.0f},
                      BoxCase{13, 9, 1, 0, 0, 0, 3.0f}, BoxCase{17, 11, 1, 0, 0, 0, 5.7f},
                      BoxCase{21, 7, 1, 0, 0, 0, 12.0f}, BoxCase{15, 19, 1, 3, 0, 0, 2.0f},
                      BoxCase{15, 19, 1, 3, 2, 1, 4.0f}, BoxCase{27, 21, 3, 0, 0, 0, 20.0f},
                      BoxCase{25, 15, 2, 2, 0, 0, 3.0f}, BoxCase{33, 27, 3, 3, 3, 3, 7.0f},
                      BoxCase{9, 5, 1, 0, 0, 0, 30.0f}));

// The streamed blur against the blur through working copies, on blocks of every member, odd
// sizes, steps, active rectangles, margins and radii, into another block and in place. Where
// the streaming declines, it must have written nothing.
template <class T, int N, class Acc> void compareStreamed(int mode, uint32_t seed) {
    // A fixed generator, so a failing round comes back with the same seed. The low 8 bits are
    // dropped because they repeat after short periods; next(n) gives 0 to n - 1 and needs n above
    // zero.
    uint32_t state = seed;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % uint32_t(n));
    };
    int streamed = 0, cases = 0;
    for (int round = 0; round < 150; ++round) {
        // next(3) / 2 is 0, 0 or 1, so about a third of the rounds use step 2.
        const int width = 1 + next(40), height = 1 + next(30), step = 1 + next(3) / 2;
        BlockPtr src = makeBlock(
            mode, width, height,
            [&](int i, int j, int c) {
                return (pattern(i, j, c) * 37 + next(1000)) % 256 * (N == 4 ? 1 : 8);
            },
            step);
        if (src->columns() < 1 || src->rows() < 1) continue;
        // The rectangle holds at least one pixel and stays inside: with width 10 and l = 7, the
        // right edge is 8, 9 or 10.
        const int l = next(width), t = next(height);
        src->activeRect = cRect(l, l + 1 + next(width - l), t, t + 1 + next(height - t));
        const float radius = float(next(15)) + (next(2) ? 0.5f : 0.0f);
        // Three-channel 16-bit blocks get three passes whatever the radius; for the others the
        // radius decides.
        const blur::BoxWindow w = blur::boxWindow(
            radius, step, sizeof(T) == 2 && N == 3 ? 3 : blur::passesForFraction(radius));
        const int mx = next(4), my = next(4);
        const bool inPlace = next(4) == 0;
        BlockPtr fast(src->clone()), slow(src->clone()), source(src->clone());
        fast->lockMemory();
        slow->lockMemory();
        source->lockMemory();
        // In place, each blur reads and writes its own clone. Otherwise the two read separate
        // copies, so neither can disturb the other's input.
        cPixelBlock& fastSource = inPlace ? *fast : *src;
        cPixelBlock& slowSource = inPlace ? *slow : *source;
        ++cases;
        // When the streaming declines, `slow` is left an untouched clone, and the comparison below
        // then shows that `fast` was not written either.
        const bool ran = blur::StreamedBoxBlur<T, N, Acc>(fastSource, *fast, w, 0).run(mx, my);
        if (ran) {
            ++streamed;
            blur::boxBlur<T, N>(slowSource, *slow, mx, my, w, 0);
        }
        for (int j = 0; j < src->rows(); ++j)
            for (int i = 0; i < src->columns(); ++i)
                for (int c = 0; c < N; ++c)
                    ASSERT_EQ(sampleAt(*fast, i, j, c), sampleAt(*slow, i, j, c))
                        << "mode " << mode << " round " << round << " at " << i << "," << j
                        << (ran ? "" : " (declined)");
        EXPECT_EQ(fast->activeRect, src->activeRect);
    }
    // Without this a streaming that declined every case would pass, since two untouched clones
    // agree.
    EXPECT_GT(streamed, cases / 2) << "mode " << mode;
}

// The second argument is the seed. Mode 13 runs with both accumulator widths, each on its own
// sequence of blocks.
TEST_F(Blur, StreamedBoxBlurAgreesWithTheBlurThroughCopies) {
    compareStreamed<uint16_t, 3, int32_t>(11, 1);
    compareStreamed<uint8_t, 3, int32_t>(3, 2);
    compareStreamed<uint8_t, 4, int32_t>(4, 3);
    compareStreamed<uint16_t, 4, int32_t>(13, 6);
    compareStreamed<uint16_t, 4, int64_t>(13, 4);
    compareStreamed<int32_t, 3, int64_t>(17, 5);
}

// 20 / 3 gives 6 whole steps, so the offset is 18 and the window 2 * 6 + 1 = 13. Radius 2.9 is
// less than one step and leaves the single centre sample with weight 1.
TEST(BoxWindow, RadiusTwentyAtStepThree) {
    const blur::BoxWindow w = blur::boxWindow(20.0f, 3, 3);
    EXPECT_EQ(w.offset, 18);
    EXPECT_EQ(w.samples, 13);
    EXPECT_EQ(w.f, 1.0f / 13.0f);
    const blur::BoxWindow below = blur::boxWindow(2.9f, 3, 3);
    EXPECT_EQ(below.samples, 1);
    EXPECT_EQ(below.f, 1.0f);
}

struct UniformCase {
    float radius;
    int64_t after;
};

// 1/25 as a float lies just below the true value, so 25 * 2047 times it is about 2046.99995 and
// truncates to 2046; six passes end at 2041. 1/23 rounds upwards and loses nothing. The corners
// must match the centre, so the block's edges may not darken the result.
TEST_F(Blur, UniformAreaLosesOnePerPassWhereTheReciprocalFallsShort) {
    // W = 23 keeps its value; W = 25 drops by one in each of the six passes.
    for (const UniformCase& u : {UniformCase{11.0f, 2047}, UniformCase{12.0f, 2041}}) {
        BlockPtr b = uniformBlock(11, 31, 29, 2047);
        BlockPtr d(b->emptyCopy());
        d->lockMemory();
        b->boxBlur(u.radius, d.get());
        EXPECT_EQ(sampleAt(*d, 15, 14, 1), u.after) << "radius " << u.radius;
        EXPECT_EQ(sampleAt(*d, 0, 0, 0), u.after) << "radius " << u.radius;
        EXPECT_EQ(sampleAt(*d, 30, 28, 2), u.after) << "radius " << u.radius;
    }
}

TEST_F(Blur, BoxBlurInPlaceEqualsIntoACopy) {
    BlockPtr a = makeBlock(11, 19, 13, pattern);
    BlockPtr copy(a->clone());
    copy->lockMemory();
    a->boxBlur(4.0f, copy.get());
    // The in-place blur has to come second, because it overwrites the source of the first.
    a->boxBlur(4.0f, a.get());
    for (int j = 0; j < 13; ++j)
        for (int i = 0; i < 19; ++i) ASSERT_EQ(sampleAt(*a, i, j, 0), sampleAt(*copy, i, j, 0));
}

TEST_F(Blur, EmptyOrUnlockedBlocksAreLeftAtOnce) {
    // Created directly, without the lockMemory of makeBlock, so the source has no samples to read
    // and the target must keep its 3.
    BlockPtr unlocked(createPixelBlockOfSize(8, 8, 2, 6, 0, 1, 11, 0, 0, 0));
    BlockPtr target = uniformBlock(11, 8, 8, 3);
    unlocked->boxBlur(3.0f, target.get());
    unlocked->gaussianBlur(1.0, target.get());
    EXPECT_EQ(sampleAt(*target, 4, 4, 0), 3);
}

// The weights run from the centre outwards, and the total counts the centre once and the others
// twice: 255 + 2 * 20 = 295, and 255 + 2 * (154 + 34 + 2) = 635.
TEST(GaussKernel, WeightsAndTotals) {
    struct Case {
        double radius;
        std::vector<int> half;
        int total;
    };
    for (const Case& c : {Case{0.2, {255, 20}, 295}, Case{1.0, {255, 154, 34, 2}, 635},
                          Case{2.4, {255, 207, 110, 39, 9, 1}, 987}}) {
        const blur::GaussKernel g = blur::gaussKernel(c.radius, 1);
        EXPECT_EQ(g.weights, c.half) << "radius " << c.radius;
        EXPECT_EQ(g.total, c.total) << "radius " << c.radius;
    }
    // A step above K leaves the centre alone.
    const blur::GaussKernel wide = blur::gaussKernel(1.0, 4);
    EXPECT_EQ(wide.total, 255);
    EXPECT_EQ(wide.reach, 0);
}

TEST_F(Blur, GaussianAtAStepAboveTheKernelClearsTheLowByte) {
    struct Case {
        int mode;
        int64_t in, out;
    };
    // 51277 = 200 * 256 + 77 comes out as 51200. In mode 17 the high part is also limited to 255,
    // so 76877 gives 65280.
    for (const Case& c : {Case{11, 200 * 256 + 77, 200 * 256}, Case{13, 200 * 256 + 77, 200 * 256},
                          Case{11, 65535, 255 * 256}, Case{17, 300 * 256 + 77, 255 * 256}}) {
        BlockPtr b = uniformBlock(c.mode, 8, 8, c.in, 4);
        BlockPtr d = uniformBlock(c.mode, 8, 8, 0, 4);
        b->gaussianBlur(1.0, d.get());
        EXPECT_EQ(sampleAt(*d, 1, 1, 0), c.out) << "mode " << c.mode;
    }
    // An 8-bit sample has no low byte to lose and comes through unchanged.
    BlockPtr rgb = uniformBlock(3, 8, 8, 201, 4);
    BlockPtr out = uniformBlock(3, 8, 8, 0, 4);
    rgb->gaussianBlur(1.0, out.get());
    EXPECT_EQ(sampleAt(*out, 1, 1, 2), 201);
}

TEST_F(Blur, GaussianOfTheInt32BlockDoesNotOverflowItsAccumulator) {
    // At radius 2.4 the weights total 987, and 987 times INT32_MIN is about -2.1e12, far outside
    // 32 bits.
    BlockPtr b = uniformBlock(17, 9, 9, INT32_MIN);
    BlockPtr d = uniformBlock(17, 9, 9, 0);
    b->gaussianBlur(2.4, d.get());
    EXPECT_EQ(sampleAt(*d, 4, 4, 0), INT32_MIN);
}

TEST_F(Blur, GaussianInPlaceEqualsIntoACopy) {
    BlockPtr a = makeBlock(11, 11, 9, [](int i, int j, int c) { return pattern(i, j, c) * 16; });
    BlockPtr copy = uniformBlock(11, 11, 9, 0);
    a->gaussianBlur(1.0, copy.get());
    a->gaussianBlur(1.0, a.get());
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 11; ++i) ASSERT_EQ(sampleAt(*a, i, j, 1), sampleAt(*copy, i, j, 1));
}

// Equal results from the dispatcher and from the operation it must choose.
TEST_F(Blur, DispatchersChooseByRadius) {
    BlockPtr src = makeBlock(11, 15, 11, [](int i, int j, int c) { return pattern(i, j, c) * 16; });
    // Runs both calls into zeroed targets of their own and compares channel 0.
    auto same = [&](auto viaDispatcher, auto direct) {
        BlockPtr a = uniformBlock(11, 15, 11, 0), b = uniformBlock(11, 15, 11, 0);
        viaDispatcher(a.get());
        direct(b.get());
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 15; ++i)
                if (sampleAt(*a, i, j, 0) != sampleAt(*b, i, j, 0)) return false;
        return true;
    };
    // The change from Gaussian to box comes at exactly 2.5, and a radius below 0.2 is raised to
    // 0.2.
    EXPECT_TRUE(same([&](cPixelBlock* d) { src->blur(2.5, d); },
                     [&](cPixelBlock* d) { src->boxBlur(2.5f, d); }));
    EXPECT_TRUE(same([&](cPixelBlock* d) { src->blur(2.4999, d); },
                     [&](cPixelBlock* d) { src->gaussianBlur(2.4999, d); }));
    EXPECT_TRUE(same([&](cPixelBlock* d) { src->blur(0.1, d); },
                     [&](cPixelBlock* d) { src->gaussianBlur(0.2, d); }));

    BlockPtr rgb = makeBlock(3, 15, 11, [](int i, int j, int c) { return pattern(i, j, c) / 8; });
    // For 8-bit blocks the dispatcher passes on a changed radius: 1.0 becomes 1.6 and 2.4 becomes
    // 4.04, while 0.05 is first raised to 0.2 and then becomes 0.22.
    auto same8 = [&](double viaRadius, double gaussRadius) {
        BlockPtr a = uniformBlock(3, 15, 11, 0), b = uniformBlock(3, 15, 11, 0);
        rgb->blur(viaRadius, a.get());
        rgb->gaussianBlur(gaussRadius, b.get());
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 15; ++i)
                if (sampleAt(*a, i, j, 1) != sampleAt(*b, i, j, 1)) return false;
        return true;
    };
    EXPECT_TRUE(same8(1.0, 1.6));
    EXPECT_TRUE(same8(2.4, 1.6 * 2.4 - 0.1 + 0.1 + 0.1 + 0.1));
    EXPECT_TRUE(same8(0.05, 1.6 * 0.2 - 0.1));
}

TEST_F(Blur, OneChannelFormsTouchOnlyTheirChannel) {
    BlockPtr b = makeBlock(17, 13, 9, [](int i, int j, int c) { return pattern(i, j, c) * 32; });
    auto* w = static_cast<cInt32PixelBlock*>(b.get());
    // The source holds no negative sample, so -1 marks a channel that was not written.
    BlockPtr box = uniformBlock(17, 13, 9, -1), gauss = uniformBlock(17, 13, 9, -1);
    w->boxBlurChannel(3.0f, 1, box.get(), 0, 0);
    w->gaussianBlurChannel(1.0, 2, gauss.get(), 0, 0);
    EXPECT_EQ(sampleAt(*box, 5, 5, 0), -1);
    EXPECT_EQ(sampleAt(*box, 5, 5, 2), -1);
    EXPECT_NE(sampleAt(*box, 5, 5, 1), -1);
    EXPECT_EQ(sampleAt(*gauss, 5, 5, 1), -1);
    EXPECT_NE(sampleAt(*gauss, 5, 5, 2), -1);

    // A uniform channel with a window of at most 23 samples keeps its value.
    BlockPtr flat = uniformBlock(17, 13, 9, 40000);
    BlockPtr out = uniformBlock(17, 13, 9, 0);
    // Channel 0 must keep 40000, and channel 1 of the target must keep its 0.
    static_cast<cInt32PixelBlock*>(flat.get())->blurChannel(4.0, 0, out.get());
    EXPECT_EQ(sampleAt(*out, 6, 4, 0), 40000);
    EXPECT_EQ(sampleAt(*out, 6, 4, 1), 0);
}

TEST_F(Blur, MultiScaleBlur) {
    BlockPtr src = makeBlock(3, 17, 13, [](int i, int j, int c) { return pattern(i, j, c) / 8; });
    BlockPtr copy = uniformBlock(3, 17, 13, 0);
    src->multiScaleBlur(0.25f, copy.get());
    EXPECT_EQ(sampleAt(*copy, 7, 5, 1), pattern(7, 5, 1) / 8) << "no level: a copy";

    BlockPtr flat = uniformBlock(3, 17, 13, 180);
    BlockPtr out = uniformBlock(3, 17, 13, 0);
    flat->multiScaleBlur(5.0f, out.get());
    EXPECT_EQ(sampleAt(*out, 8, 6, 0), 180);
    EXPECT_EQ(sampleAt(*out, 0, 0, 2), 180);

    // On an uneven picture the large radius must change the target but leave the source alone.
    BlockPtr blurred = uniformBlock(3, 17, 13, 0);
    src->multiScaleBlur(5.0f, blurred.get());
    EXPECT_NE(sampleAt(*blurred, 8, 6, 0), pattern(8, 6, 0) / 8);
    EXPECT_EQ(sampleAt(*src, 8, 6, 0), pattern(8, 6, 0) / 8);
}
} // namespace
