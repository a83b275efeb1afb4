/*
 * Checks the pixel operations of the 8-bit RGB block against slow references that work one output
 * pixel at a time. An Operation pairs the call under test with such a formula, and referenceResult
 * runs the formula over the source's grown active rectangle into a clone of the destination. The
 * parameterized test then compares the stored samples, first into a separate block and then in
 * place. Random operations agree only because reference and operation start from the same seed and
 * draw in the same row order. Later tests cover empty rectangles, fill, scale-down, hand-computed
 * values, noise limits and the errors raised for unsupported calls.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "kernel/RGBPixelBlock.h"
#include "kernel/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
using RGBOperations = KernelTest;
using Pixel = std::array<int, 3>;

// An uneven 8-bit picture with dark and bright corners.
int64_t picture(int i, int j, int c) {
    // The three channels are 71 apart before the remainder, so swapped channels show up: (0, 0)
    // holds 0, 71, 142. At (1, 1) channel 0 is 53 + 97 + 7 = 157.
    return (i * 53 + j * 97 + c * 71 + i * j * 7) % 256;
}

// The pixel a cursor placed at image position (x, y) reaches.
Pixel at(const cPixelBlock& b, int x, int y) {
    // The references also ask for positions past the edge, such as x + 1 in the last column, and
    // rely on the cursor to bring them back to a stored pixel.
    cPixelCursor p;
    b.cursor(p, x, y);
    return {p.get<uint8_t>(0), p.get<uint8_t>(1), p.get<uint8_t>(2)};
}

// Takes 64 bits so that a sum is clamped before it is narrowed: -5 gives 0 and 300 gives 255.
int clamp8(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, 255));
}

// Channel 2 counts twice and the shift rounds down: (10, 20, 30) gives 90 >> 2 = 22. Three samples
// of 255 give 255, so the result needs no clamp.
int gray(const Pixel& p) {
    return (p[0] + p[1] + 2 * p[2]) >> 2;
}

// Fixes the clock the noise and the diffusion seed from.
class FixedClock {
public:
    // The object must live across both the reference and the operation. Its destructor removes the
    // variable and does not restore an earlier value.
    explicit FixedClock(const char* seconds) { setenv("TINTORA_FIXED_TIME", seconds, 1); }
    ~FixedClock() { unsetenv("TINTORA_FIXED_TIME"); }
};

// An operation with its result at each output position (x, y), written from its definition.
// `prepare` runs before the reference's loop: it reseeds the generator as the operation does
// (the reference then draws in the same order, row by row) or makes a block that the reference
// reads, kept for the length of the loop.
struct Operation {
    // Becomes part of the test name, so it must differ between the operations of one suite.
    std::string name;
    // The call under test. The test also passes the same block as src and dst.
    std::function<void(cPixelBlock& src, cPixelBlock* dst, int mx, int my)> apply;
    // Called once per output position, left to right within a row and rows from the top, so a
    // formula may draw random numbers as it goes. Its values must already lie in 0..255, since
    // they are stored through a cast to a byte.
    std::function<Pixel(const cPixelBlock& src, int x, int y)> expect;
    std::function<BlockPtr(const cPixelBlock& src, int mx, int my)> prepare =
        [](const cPixelBlock&, int, int) { return BlockPtr(); };
};

struct Geometry {
    // Sizes, border and margins are in image pixels, and scale is the image distance between
    // stored pixels. The border insets the active rectangle on all four sides; mx and my are the
    // margins handed to the operation.
    int width, height, scale, border, mx, my;
};

// The source's active rectangle grown by the margins, as far as its data rectangle allows.
cRect grown(const cPixelBlock& b, int mx, int my) {
    const cRect& a = b.activeRect;
    const cRect& d = b.dataRect;
    // cRect takes left, right, top, bottom. The inner min and max keep a negative margin from
    // shrinking the rectangle. For a 9x8 block with border 2 and margins 1 and 3, the active 2..7
    // by 2..6 grows to 1..8 by 0..8, the vertical side being cut at the data rectangle.
    return cRect(std::max<int>(d.left, std::min<int>(a.left, a.left - mx)),
                 std::min<int>(d.right, std::max<int>(a.right, a.right + mx)),
                 std::max<int>(d.top, std::min<int>(a.top, a.top - my)),
                 std::min<int>(d.bottom, std::max<int>(a.bottom, a.bottom + my)));
}

// The destination the operation must leave: the destination as it was, with every output
// position of the grown active rectangle written.
BlockPtr referenceResult(const Operation& op, const cPixelBlock& src, const cPixelBlock& dst,
                         int mx, int my) {
    // Writing into a clone keeps the reads correct when src and dst are the same block: src still
    // holds the old pixels throughout the loop.
    BlockPtr expected(dst.clone());
    expected->lockMemory();
    // Runs once, before the first expect call, so a seed set here covers the whole loop. Holding
    // the returned block keeps alive what the formula reads through a plain pointer.
    const BlockPtr kept = op.prepare(src, mx, my);
    const cRect r = grown(src, mx, my);
    // Positions advance by the source's step from the grown corner, which need not be a multiple
    // of that step. The loop order is also the order of the random draws and must match the
    // operation's.
    for (int y = r.top; y < r.bottom; y += src.scale)
        for (int x = r.left; x < r.right; x += src.scale) {
            const Pixel p = op.expect(src, x, y);
            cPixelCursor o;
            expected->cursor(o, x, y);
            for (int c = 0; c < 3; ++c) o.put<uint8_t>(c, uint8_t(p[c]));
        }
    return expected;
}

class RGBOperationAgainstReference
    : public KernelTest,
      public ::testing::WithParamInterface<std::tuple<Operation, Geometry>> {};

// Both expected blocks are computed before the matching apply call. For the in-place run this is
// essential, because apply overwrites the very pixels the reference reads.
TEST_P(RGBOperationAgainstReference, EveryStoredSampleAgrees) {
    const Operation& op = std::get<0>(GetParam());
    const Geometry& g = std::get<1>(GetParam());
    // Must equal the 1000 that seededFromTheClock uses, or the random references would draw
    // another sequence.
    const FixedClock clock("1000");
    const cRect active(g.border, g.width - g.border, g.border, g.height - g.border);
    // Builds the same block afresh on each call, which gives an untouched copy to compare the
    // source with and a new start for the in-place run.
    auto source = [&] {
        BlockPtr b = makeBlock(3, g.width, g.height, picture, g.scale);
        b->activeRect = active;
        return b;
    };
    BlockPtr src = source();
    // The destination's ramp differs from the source picture, so a pixel the operation skips, or
    // writes outside the grown rectangle, shows up in the comparison.
    BlockPtr dst = makeBlock(
        3, g.width, g.height, [](int i, int j, int) { return 200 - i - j; }, g.scale);
    dst->activeRect = active;
    const BlockPtr expected = referenceResult(op, *src, *dst, g.mx, g.my);

    op.apply(*src, dst.get(), g.mx, g.my);
    EXPECT_TRUE(sameSamples(*dst, *expected));
    EXPECT_TRUE(sameSamples(*src, *source())) << "the source is read only";
    EXPECT_EQ(src->activeRect, active);
    EXPECT_EQ(dst->activeRect, active);

    // In place, reads never see pixels already written.
    BlockPtr self = source();
    const BlockPtr expectedInPlace = referenceResult(op, *self, *self, g.mx, g.my);
    op.apply(*self, self.get(), g.mx, g.my);
    EXPECT_TRUE(sameSamples(*self, *expectedInPlace)) << "in place";
    EXPECT_EQ(self->activeRect, active);
}

// In the step 3 case the margins are not multiples of the step: the active 3..10 grows to 1..12,
// so the loop visits x = 1, 4, 7, 10 and not the stored pixels' own origins.
const Geometry kGeometries[] = {
    {7, 5, 1, 0, 0, 0},   // odd sizes, the whole block
    {9, 8, 1, 2, 1, 3},   // a border, margins reaching past it at the top and bottom
    {13, 11, 3, 3, 2, 4}, // a step of 3
    {10, 12, 2, 2, 2, 0}, // a step of 2
    {1, 1, 1, 0, 2, 2},   // one pixel
};

// GoogleTest accepts only letters, digits and underscores here and needs unique names, so a minus
// sign becomes m, as in emphasize2_m80_7x5_step1_border0. Margins are left out: two geometries
// that differ only in them would collide.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Operation, Geometry>>& info) {
    const Geometry& g = std::get<1>(info.param);
    std::string name = std::get<0>(info.param).name + "_" + std::to_string(g.width) + "x" +
                       std::to_string(g.height) + "_step" + std::to_string(g.scale) + "_border" +
                       std::to_string(g.border);
    std::replace(name.begin(), name.end(), '-', 'm');
    return name;
}

// ---- point operations ------------------------------------------------------------------------

// The generator as the operation seeds it from the clock (fixed at 1000 by the test), the
// plain noise adding the active rectangle's top-left corner.
std::function<BlockPtr(const cPixelBlock&, int, int)> seededFromTheClock(bool activeCorner) {
    return [activeCorner](const cPixelBlock& s, int, int) {
        // The corner is that of the active rectangle before the margins grow it: a border of 2
        // gives seed 1000 + 2 + 2 = 1004.
        Random::seed(1000 + (activeCorner ? s.activeRect.left + s.activeRect.top : 0));
        return BlockPtr();
    };
}

// One offset goes to all three channels, but each is clamped on its own.
Pixel offsetBy(const Pixel& p, int64_t v) {
    return {clamp8(p[0] + v), clamp8(p[1] + v), clamp8(p[2] + v)};
}

Operation emphasize(int k, int strength) {
    return {"emphasize" + std::to_string(k) + "_" + std::to_string(strength),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) {
                s.emphasizeChannel(k, strength, d, mx, my);
            },
            [=](const cPixelBlock& s, int x, int y) {
                const Pixel p = at(s, x, y);
                // Turns a percentage into 128ths, dropping the fraction: 100 gives 128, 37 gives
                // 47 and -80 gives -102.
                const int64_t m = int64_t(std::trunc(strength * 1.28));
                // A channel number outside 0..2 takes the nearest valid one, so the case with 7
                // emphasizes channel 2.
                const int kk = std::clamp(k, 0, 2);
                // The shift rounds toward minus infinity, unlike a division: a difference of -1
                // with m = 47 gives -1, not 0.
                const int64_t e = (int64_t(p[kk] - (p[1] + p[2]) / 2) * m) >> 7;
                return offsetBy(p, e);
            }};
}

Operation noise(int amount) {
    return {"noise" + std::to_string(amount),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.addNoise(amount, d, mx, my); },
            [=](const cPixelBlock& s, int x, int y) {
                const Pixel p = at(s, x, y);
                int v = 0;
                // Amount 0 draws nothing, which also avoids a remainder by zero. Otherwise there
                // is one draw per pixel: amount 20 gives -40..39, and at step 2 the division by
                // the root of 2 truncates this to -28..27.
                if (amount != 0)
                    v = int((Random::draw() % (4 * amount) - 2 * amount) / std::sqrt(s.scale));
                return offsetBy(p, v);
            },
            seededFromTheClock(true)};
}

Operation gaussianNoise(int amount) {
    return {"gaussianNoise" + std::to_string(amount),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) {
                s.addGaussianNoise(amount, d, mx, my);
            },
            [=](const cPixelBlock& s, int x, int y) {
                const Pixel p = at(s, x, y);
                int v = 0;
                if (amount != 0) {
                    // Three draws of 0..2 * amount - 1 are summed around zero, which favours small
                    // offsets. Amount 15 gives -45..42. All three draws belong to the same pixel,
                    // so their number per pixel must stay in step with the operation.
                    int n = -3 * amount;
                    for (int k = 0; k < 3; ++k) n += Random::draw() % (2 * amount);
                    v = int(n / std::sqrt(s.scale));
                }
                return offsetBy(p, v);
            },
            seededFromTheClock(false)};
}

// The parameters reach the special branches: a channel number out of range, a negative strength,
// noise of amount 0, and noise(300), whose offsets of -600..599 at step 1 can push any sample to
// either limit.
const Operation kPointOperations[] = {
    {"invert", [](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.invert(d, mx, my); },
     [](const cPixelBlock& s, int x, int y) {
         const Pixel p = at(s, x, y);
         return Pixel{255 - p[0], 255 - p[1], 255 - p[2]};
     }},
    {"toGray", [](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.toGray(d, mx, my); },
     [](const cPixelBlock& s, int x, int y) {
         const int g = gray(at(s, x, y));
         return Pixel{g, g, g};
     }},
    emphasize(0, 100),
    emphasize(1, 37),
    emphasize(2, -80),
    emphasize(7, 250),
    noise(0),
    noise(20),
    noise(300),
    gaussianNoise(0),
    gaussianNoise(15),
};

// Pairs the 11 operations with the 5 geometries, giving 55 tests.
INSTANTIATE_TEST_SUITE_P(Point, RGBOperationAgainstReference,
                         ::testing::Combine(::testing::ValuesIn(kPointOperations),
                                            ::testing::ValuesIn(kGeometries)),
                         caseName);

// ---- neighbourhood operations ----------------------------------------------------------------

int edge(const Pixel& a, const Pixel& r, const Pixel& u, const Pixel& q, int c) {
    // Sums the differences along the two diagonals of a 2x2 square, where a is the pixel, r its
    // right neighbour, u the one below and q the one diagonally opposite. The sum reaches 510, so
    // callers clamp it.
    return std::abs(a[c] - q[c]) + std::abs(r[c] - u[c]);
}

// The emboss offset from its definition: t grows by 0.25 while both coordinates are 0.
void offsetOf(float distance, float angle, int& dx, int& dy) {
    // Distance 0.5 at angle 0 passes 0.5 and 0.75, which truncate to 0, and stops at 1 with (1,
    // 0). Distance 0.2 at angle 4.0 stops at 1.45 with (0, -1). The loop ends only for a finite
    // distance and angle.
    for (float t = distance;; t += 0.25f) {
        dx = int(std::trunc(t * std::cos(double(angle))));
        dy = int(std::trunc(t * std::sin(double(angle))));
        if (dx || dy) return;
    }
}

enum class Relief { kColour, kGray, kRelief };

Operation embossing(Relief kind, float distance, float angle, int amount) {
    // Indexed by the value of Relief, so the names must keep the order of the enumerators.
    const char* names[] = {"emboss", "embossGray", "relief"};
    return {names[int(kind)] + std::to_string(int(distance * 100)) + "_" +
                std::to_string(int(angle * 100)) + "_" + std::to_string(amount),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) {
                if (kind == Relief::kColour) s.emboss(distance, angle, amount, d, mx, my);
                if (kind == Relief::kGray) s.embossGray(distance, angle, amount, d, mx, my);
                if (kind == Relief::kRelief) s.relief(distance, angle, amount, d, mx, my);
            },
            [=](const cPixelBlock& s, int x, int y) {
                int dx, dy;
                offsetOf(distance, angle, dx, dy);
                // The offset counts stored pixels, hence the factor of the step: (1, 0) at step 3
                // reads three image pixels to the right. The edge operations instead look one
                // image pixel away.
                const Pixel a = at(s, x, y), p = at(s, x + dx * s.scale, y + dy * s.scale);
                Pixel out;
                for (int c = 0; c < 3; ++c) {
                    // The product is divided by the step and then by 100, each time truncating
                    // toward zero, so the order matters for the last digit. The mask wraps the
                    // result into a byte where the relief below clamps: a scaled difference of 130
                    // gives 258, stored as 2.
                    if (kind == Relief::kColour)
                        out[c] = ((a[c] - p[c]) * amount / s.scale / 100 + 128) & 0xFF;
                    if (kind == Relief::kGray)
                        out[c] = ((gray(a) - gray(p)) * amount / s.scale / 100 + 128) & 0xFF;
                    // Adds the difference in gray to each channel's own value, so the colours
                    // remain and flat areas are unchanged.
                    if (kind == Relief::kRelief)
                        out[c] = clamp8(a[c] + (gray(a) - gray(p)) * amount / s.scale / 100);
                }
                return out;
            }};
}

Operation diffusion(int distance) {
    return {"diffuse" + std::to_string(distance),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.diffuse(distance, d, mx, my); },
            [=](const cPixelBlock& s, int x, int y) {
                // Distance 0 copies the pixel without a draw, since the remainder below would
                // divide by zero.
                if (distance == 0) return at(s, x, y);
                // The one draw moves x and y together, so the source pixel lies on the diagonal.
                // The shift is in image pixels and is not symmetric: distance 4 gives -4..3.
                const int t = Random::draw() % (2 * distance) - distance;
                return at(s, x + t, y + t);
            },
            seededFromTheClock(false)};
}

const Operation kNeighbourhoodOperations[] = {
    {"findEdges", [](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.findEdges(d, mx, my); },
     [](const cPixelBlock& s, int x, int y) {
         const Pixel a = at(s, x, y), r = at(s, x + 1, y), u = at(s, x, y + 1),
                     q = at(s, x + 1, y + 1);
         Pixel out;
         // Each channel is clamped by itself, so a colour border keeps its colour.
         for (int c = 0; c < 3; ++c) out[c] = std::min(255, edge(a, r, u, q, c));
         return out;
     }},
    {"findEdgesGray",
     [](cPixelBlock& s, cPixelBlock* d, int mx, int my) { s.findEdgesGray(d, mx, my); },
     [](const cPixelBlock& s, int x, int y) {
         const Pixel a = at(s, x, y), r = at(s, x + 1, y), u = at(s, x, y + 1),
                     q = at(s, x + 1, y + 1);
         // The channels' edge sums are added before the single clamp, so this is not the gray
         // value of the findEdges result: sums of 100, 100 and 100 give 255.
         const int v =
             std::min(255, edge(a, r, u, q, 0) + edge(a, r, u, q, 1) + edge(a, r, u, q, 2));
         return Pixel{v, v, v};
     }},
    embossing(Relief::kColour, 0.5f, 0.0f, 100),
    embossing(Relief::kColour, 2.0f, 2.3f, 250),
    embossing(Relief::kGray, 1.5f, -0.8f, 300),
    embossing(Relief::kGray, 0.2f, 4.0f, 60),
    embossing(Relief::kRelief, 3.0f, 0.7f, 150),
    embossing(Relief::kRelief, 1.0f, 3.14159f, -90),
    diffusion(0),
    diffusion(1),
    diffusion(4),
};

INSTANTIATE_TEST_SUITE_P(Neighbourhood, RGBOperationAgainstReference,
                         ::testing::Combine(::testing::ValuesIn(kNeighbourhoodOperations),
                                            ::testing::ValuesIn(kGeometries)),
                         caseName);

// ---- comparisons with a box-blurred copy -----------------------------------------------------

// The blurred copy the reference reads: the source's clone blurred in place with the margins.
Operation blurredComparison(bool unsharp, int radius, int amount) {
    // The closures are copied along with the Operation, so prepare and expect share this slot
    // through the shared pointer. It holds a plain pointer that is valid only while
    // referenceResult keeps the block returned by prepare.
    auto blurred = std::make_shared<const cPixelBlock*>();
    return {std::string(unsharp ? "unsharpMask" : "highPass") + std::to_string(radius) + "_" +
                std::to_string(amount),
            [=](cPixelBlock& s, cPixelBlock* d, int mx, int my) {
                if (unsharp)
                    s.unsharpMask(radius, amount, d, mx, my);
                else
                    s.highPass(radius, d, mx, my);
            },
            [=](const cPixelBlock& s, int x, int y) {
                const Pixel p = at(s, x, y), b = at(**blurred, x, y);
                Pixel out;
                // With amount 80, a pixel of 100 over a blurred 90 becomes 100 + 8 = 108. The high
                // pass ignores amount and centres the difference on 128, giving 138.
                for (int c = 0; c < 3; ++c)
                    out[c] = unsharp ? clamp8(p[c] + amount * (p[c] - b[c]) / 100)
                                     : clamp8(p[c] - b[c] + 128);
                return out;
            },
            [=](const cPixelBlock& s, int mx, int my) {
                BlockPtr b(s.clone());
                b->lockMemory();
                // The blur gets the same margins as the operation, so the reference reads blurred
                // pixels across the whole grown rectangle.
                b->boxBlur(float(radius), b.get(), mx, my);
                *blurred = b.get();
                return b;
            }};
}

// A negative amount pulls a pixel toward its blurred value: with -50, a pixel of 100 over 90
// becomes 95. The amount of 0 in the high-pass cases serves only the name.
const Operation kBlurredComparisons[] = {
    blurredComparison(true, 0, 150), blurredComparison(true, 2, 80),
    blurredComparison(true, 5, 300), blurredComparison(true, 3, -50),
    blurredComparison(false, 1, 0),  blurredComparison(false, 4, 0),
};

INSTANTIATE_TEST_SUITE_P(Blurred, RGBOperationAgainstReference,
                         ::testing::Combine(::testing::ValuesIn(kBlurredComparisons),
                                            ::testing::ValuesIn(kGeometries)),
                         caseName);

// ---- every operation on empty rectangles -----------------------------------------------------

TEST_F(RGBOperations, EmptyRectanglesAndUnlockedBlocksWriteNothing) {
    std::vector<Operation> all(std::begin(kPointOperations), std::end(kPointOperations));
    all.insert(all.end(), std::begin(kNeighbourhoodOperations), std::end(kNeighbourhoodOperations));
    all.insert(all.end(), std::begin(kBlurredComparisons), std::end(kBlurredComparisons));
    // No clock is fixed here, because nothing may be written whatever the random operations draw.
    for (const Operation& op : all) {
        BlockPtr src = makeBlock(3, 6, 5, picture);
        BlockPtr dst = uniformBlock(3, 6, 5, 77);
        // Left equals right, a rectangle of zero width; the second one below has top equal to
        // bottom, zero height.
        src->activeRect = dst->activeRect = cRect(2, 2, 1, 4);
        op.apply(*src, dst.get(), 0, 0);
        src->activeRect = dst->activeRect = cRect(0, 6, 3, 3);
        op.apply(*src, dst.get(), 0, 0);
        // Two more blocks without usable pixels: one locked but of size 0x0, the other of normal
        // size but never locked.
        BlockPtr none(createPixelBlockOfSize(0, 0, 1, 3, 0, 1, 3, 0, 0, 0));
        none->lockMemory();
        BlockPtr unlocked(createPixelBlockOfSize(6, 5, 1, 3, 0, 1, 3, 0, 0, 0));
        op.apply(*none, dst.get(), 1, 1);
        op.apply(*unlocked, dst.get(), 1, 1);
        // With a margin of 1 the source's rectangle at y = 3 would grow to 2..4, so here it is the
        // destination that has no pixels.
        op.apply(*src, none.get(), 1, 1);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
                ASSERT_EQ(sampleAt(*dst, i, j, 1), 77) << op.name << " at " << i << "," << j;
        EXPECT_EQ(src->activeRect, cRect(0, 6, 3, 3)) << op.name;
    }
}

// ---- fill and scale-down ---------------------------------------------------------------------

TEST_F(RGBOperations, FillStoresTheLowBytesOverTheActiveRectangleAtItsStep) {
    struct Case {
        int width, height, scale;
        cRect active;
        int a, b, c;
    };
    for (const Case& f :
         {Case{5, 4, 1, cRect(1, 4, 1, 3), 300, -1, 7},
          Case{12, 6, 2, cRect(0, 10, 0, 4), 256, 255, -256},
          Case{1, 1, 1, cRect(0, 1, 0, 1), 1, 2, 3}, Case{4, 4, 1, cRect(2, 2, 0, 4), 9, 9, 9}}) {
        // The background of 5 is none of the expected low bytes, so written and untouched samples
        // cannot be confused.
        BlockPtr b = uniformBlock(3, f.width, f.height, 5, f.scale);
        b->activeRect = f.active;
        b->fill(f.a, f.b, f.c);
        // Keeps the low byte rather than clamping: 300 gives 44, -1 gives 255, and both 256 and
        // -256 give 0.
        const int want[3] = {f.a & 0xFF, f.b & 0xFF, f.c & 0xFF};
        for (int j = 0; j < b->rows(); ++j)
            for (int i = 0; i < b->columns(); ++i) {
                // The active rectangle is in image pixels, so stored indices are multiplied by the
                // step first. At step 2 the rectangle 0..10 by 0..4 covers stored columns 0..4 and
                // rows 0 and 1.
                const int x = i * f.scale, y = j * f.scale;
                const bool inside = x >= f.active.left && x < f.active.right && y >= f.active.top &&
                                    y < f.active.bottom;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(sampleAt(*b, i, j, c), inside ? want[c] : 5)
                        << f.width << "x" << f.height << " at " << i << "," << j;
            }
        EXPECT_EQ(b->activeRect, f.active);
    }
}

TEST_F(RGBOperations, ScaleDownAveragesTheRowMeansOfCompleteGroups) {
    struct Case {
        int width, height, scale;
        uint32_t factor;
        int newScale;
    };
    // The factor is the wanted step, not a multiplier: step 2 with factor 4 gives step 4. Factors
    // 1 and 0 leave a step of 2 as it is. The 1x1 case has no complete group and yields a block
    // without pixels.
    for (const Case& k : {Case{4, 4, 1, 2, 2}, Case{9, 7, 1, 3, 3}, Case{10, 8, 2, 4, 4},
                          Case{13, 11, 1, 4, 4}, Case{12, 12, 3, 6, 6}, Case{5, 5, 1, 1, 1},
                          Case{1, 1, 1, 2, 2}, Case{8, 8, 2, 1, 2}, Case{8, 8, 2, 0, 2}}) {
        BlockPtr src = makeBlock(3, k.width, k.height, picture, k.scale);
        // The active rectangle must be carried over to the result, but it does not limit the
        // averaging, which is checked for all columns.
        src->activeRect = cRect(1, k.width - 1, 0, k.height);
        BlockPtr n(src->scaleDown(k.factor));
        ASSERT_NE(n, nullptr);
        n->lockMemory();
        EXPECT_EQ(n->mode, 3);
        EXPECT_EQ(n->scale, k.newScale);
        EXPECT_EQ(n->dataRect, src->dataRect);
        EXPECT_EQ(n->activeRect, src->activeRect);
        // g is the side of a group in stored pixels: going from step 3 to 6 gives 2. Incomplete
        // groups are dropped, so a width of 13 at step 4 leaves 3 columns.
        const int s = k.scale, f = k.newScale, g = f / s;
        ASSERT_EQ(n->columns(), k.width / f);
        ASSERT_EQ(n->rows(), k.height / f);
        for (int jj = 0; jj < n->rows(); ++jj)
            for (int ii = 0; ii < n->columns(); ++ii)
                for (int c = 0; c < 3; ++c) {
                    int sumOfMeans = 0;
                    for (int r = 0; r < g; ++r) {
                        int sum = 0;
                        for (int q = 0; q < g; ++q) sum += int(picture(ii * g + q, jj * g + r, c));
                        // Each row's mean is rounded down before the rows are averaged and rounded
                        // down again, which can differ from one mean over the whole group.
                        sumOfMeans += s * sum / f;
                    }
                    EXPECT_EQ(sampleAt(*n, ii, jj, c), s * sumOfMeans / f)
                        << k.width << "x" << k.height << " by " << k.factor << " at " << ii << ","
                        << jj;
                }
    }
    // The mean of the row means: (3, 0) over (0, 1) gives 0.
    BlockPtr small = makeBlock(3, 4, 4, [](int i, int j, int) {
        // In each 2x2 group the first row's mean is 3 / 2 = 1 and the second's is 1 / 2 = 0, so
        // the result is 1 / 2 = 0. A single mean of all four would be 4 / 4 = 1.
        return (i % 2 == 0 && j % 2 == 0) ? 3 : (i % 2 == 1 && j % 2 == 1) ? 1 : 0;
    });
    BlockPtr half(small->scaleDown(2));
    EXPECT_EQ(sampleAt(*half, 1, 1, 2), 0);
}

// ---- worked values ---------------------------------------------------------------------------

// One pixel's result of an operation on a block of that pixel's colour.
Pixel onePixel(const Pixel& p, const std::function<void(cPixelBlock&, cPixelBlock*)>& op) {
    BlockPtr b = makeBlock(3, 1, 1, [&](int, int, int c) { return p[c]; });
    BlockPtr d = uniformBlock(3, 1, 1, 0);
    op(*b, d.get());
    return at(*d, 0, 0);
}

TEST_F(RGBOperations, WorkedValues) {
    EXPECT_EQ(onePixel({10, 20, 30}, [](cPixelBlock& s, cPixelBlock* d) { s.toGray(d); }),
              (Pixel{22, 22, 22}));
    // The mean of channels 1 and 2 is 100, so the excess is 100 and strength 100 adds all of it:
    // 200 is clamped to 255 and the others become 200.
    EXPECT_EQ(onePixel({200, 100, 100},
                       [](cPixelBlock& s, cPixelBlock* d) { s.emphasizeChannel(0, 100, d); }),
              (Pixel{255, 200, 200}));
    // The reference is the mean of channels 1 and 2 whichever channel is emphasized.
    EXPECT_EQ(onePixel({0, 100, 50},
                       [](cPixelBlock& s, cPixelBlock* d) { s.emphasizeChannel(1, 100, d); }),
              (Pixel{25, 125, 75}));

    BlockPtr src = makeBlock(3, 5, 4, picture);
    BlockPtr once = uniformBlock(3, 5, 4, 0), twice = uniformBlock(3, 5, 4, 0);
    src->invert(once.get());
    once->invert(twice.get());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(sampleAt(*twice, i, j, 1), picture(i, j, 1));

    // Unsharp mask with amount 0 copies; high pass of a flat area is 128.
    BlockPtr copy = uniformBlock(3, 5, 4, 0);
    src->unsharpMask(3, 0, copy.get());
    EXPECT_EQ(sampleAt(*copy, 3, 2, 0), picture(3, 2, 0));
    BlockPtr flat = uniformBlock(3, 9, 9, 77);
    BlockPtr pass = uniformBlock(3, 9, 9, 0);
    flat->highPass(3, pass.get());
    EXPECT_EQ(at(*pass, 4, 4), (Pixel{128, 128, 128}));
    // A corner gives 128 only if the blur there still averages to 77, so this also checks how the
    // blur treats the block's edge.
    EXPECT_EQ(at(*pass, 0, 8), (Pixel{128, 128, 128}));
}

TEST_F(RGBOperations, EdgesAndEmbosses) {
    // Edges: none on a flat area; across a border from 0 to 255, the column just before it.
    BlockPtr border = makeBlock(3, 6, 3, [](int i, int, int) { return i < 3 ? 0 : 255; });
    BlockPtr edges = uniformBlock(3, 6, 3, 9);
    border->findEdges(edges.get());
    // Only at column 2 do the diagonals cross the border: 255 + 255 = 510, clamped to 255. The
    // last column is compared with itself and gives 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(at(*edges, i, 1), (Pixel{i == 2 ? 255 : 0, i == 2 ? 255 : 0, i == 2 ? 255 : 0}));
    border->findEdgesGray(edges.get());
    EXPECT_EQ(at(*edges, 2, 0), (Pixel{255, 255, 255}));
    EXPECT_EQ(at(*edges, 3, 0), (Pixel{0, 0, 0}));

    // At a step of 3 the neighbours one image pixel away are the same stored pixel: no edges.
    BlockPtr coarse = makeBlock(3, 12, 12, picture, 3);
    // Stored pixels sit at 0, 3, 6 and 9, so x + 1 still falls on the same one. The initial 9
    // shows that the zeros were really written.
    BlockPtr none = uniformBlock(3, 12, 12, 9, 3);
    coarse->findEdges(none.get());
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sampleAt(*none, i, j, 0), 0);

    // Distance 0.5 at angle 0 grows to 1: each pixel against its right neighbour.
    BlockPtr ramp = makeBlock(3, 5, 2, [](int i, int, int) { return 10 * i; });
    BlockPtr embossed = uniformBlock(3, 5, 2, 0);
    ramp->emboss(0.5f, 0.0f, 100, embossed.get());
    // (10 - 20) * 100 / 100 + 128 = 118.
    EXPECT_EQ(at(*embossed, 1, 0), (Pixel{118, 118, 118}));
    EXPECT_EQ(at(*embossed, 4, 1), (Pixel{128, 128, 128})) << "the last column against itself";
    BlockPtr flat = uniformBlock(3, 5, 5, 60);
    flat->emboss(0.5f, 0.0f, 100, embossed.get());
    EXPECT_EQ(at(*embossed, 2, 2), (Pixel{128, 128, 128}));

    // A scaled difference of 130 wraps to 2 in the emboss and is clamped by the relief.
    BlockPtr step = makeBlock(3, 2, 1, [](int i, int, int) { return i == 0 ? 130 : 0; });
    BlockPtr out = uniformBlock(3, 2, 1, 0);
    step->emboss(1.0f, 0.0f, 100, out.get());
    EXPECT_EQ(at(*out, 0, 0), (Pixel{2, 2, 2}));
    step->embossGray(1.0f, 0.0f, 100, out.get());
    EXPECT_EQ(at(*out, 0, 0), (Pixel{2, 2, 2}));
    // The same difference of 130 is added to the pixel's own 130, and 260 is clamped to 255.
    step->relief(1.0f, 0.0f, 100, out.get());
    EXPECT_EQ(at(*out, 0, 0), (Pixel{255, 255, 255}));

    // A distance or angle that is no number still ends on a neighbour.
    step->emboss(std::nanf(""), std::nanf(""), 100, out.get());
    // A 2 shows that the right neighbour was read; the pixel against itself would give 128.
    EXPECT_EQ(at(*out, 0, 0), (Pixel{2, 2, 2}));
    step->emboss(INFINITY, 0.0f, 100, out.get());
    EXPECT_EQ(at(*out, 0, 0), (Pixel{2, 2, 2}));
}

TEST_F(RGBOperations, NoiseIsClampedNeverWrapped) {
    // The fixed seed makes the extremes below the same on each run, so expecting the limits 0 and
    // 255 to be reached is not left to chance.
    const FixedClock clock("77");
    for (int level : {3, 250}) {
        BlockPtr b = uniformBlock(3, 16, 16, level);
        BlockPtr d = uniformBlock(3, 16, 16, 0);
        for (bool gaussian : {false, true}) {
            if (gaussian)
                b->addGaussianNoise(30, d.get());
            else
                b->addNoise(40, d.get());
            int lowest = 255, highest = 0;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i) {
                    const Pixel p = at(*d, i, j);
                    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "one offset for all channels";
                    lowest = std::min(lowest, p[0]);
                    highest = std::max(highest, p[0]);
                }
            if (level == 3) {
                EXPECT_EQ(lowest, 0);
                // The offsets go no further than 90 either way. A wrapped sample would break this
                // bound: 3 - 77 = -74 would be stored as 182, well above 93.
                EXPECT_LE(highest, 3 + 90);
            } else {
                EXPECT_EQ(highest, 255);
                EXPECT_GE(lowest, 250 - 90);
            }
        }
    }
}

TEST_F(RGBOperations, UnsupportedOperationsRaise) {
    BlockPtr b = makeBlock(3, 4, 4, picture);
    BlockPtr d = uniformBlock(3, 4, 4, 1);
    // The kernel throws its messages by pointer, so the handler takes ownership to release them.
    // An empty string means that nothing was raised.
    auto raisedFrom = [](auto f) {
        try {
            f();
        } catch (ZAN_STD::cMessageException* e) {
            std::unique_ptr<ZAN_STD::cMessageException> owned(e);
            return std::string(e->message()) + " in " + e->file();
        }
        return std::string();
    };
    // The file in the text tells which class answered: the form with margins is raised by the RGB
    // block, the ones below by the general pixel block.
    EXPECT_EQ(raisedFrom([&] { b->spareOperation(d.get(), 0, 0); }),
              "Operation not supported in kernel\\src\\RGBPixelBlock");
    EXPECT_EQ(raisedFrom([&] { b->spareOperation(d.get()); }),
              "Operation not supported in kernel\\src\\PixelBlock");
    EXPECT_EQ(raisedFrom([&] { b->rankFilter(1, 1, 1, 1, 0, 8, d.get()); }),
              "Operation not supported in kernel\\src\\PixelBlock");
    EXPECT_EQ(raisedFrom([&] { b->blurChannel(1.0, 0, d.get()); }),
              "Operation not supported in kernel\\src\\PixelBlock");
    EXPECT_EQ(raisedFrom([&] { b->shiftLeft(4); }),
              "Operation not supported in kernel\\src\\PixelBlock");
    // The destination still holds its initial 1, so the raising calls wrote nothing to this
    // sample.
    EXPECT_EQ(sampleAt(*d, 2, 2, 0), 1);
    // The 8-bit operations belong to the 8-bit RGB block alone.
    BlockPtr wide = makeBlock(11, 4, 4, picture);
    EXPECT_EQ(raisedMessage([&] { wide->emboss(1.0f, 0.0f, 100, wide.get()); }),
              "Operation not supported");
    EXPECT_EQ(raisedMessage([&] { wide->scaleDown(2); }), "Operation not supported");
}
} // namespace
