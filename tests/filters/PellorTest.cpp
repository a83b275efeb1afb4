#include "filters/pellor/Pellor.h"

#include "BlurFilterTest.h"
#include "kernel/Random.h"

#include <gtest/gtest.h>

namespace {

// A host that reports a filter rectangle, which centres the radial term.
class cAreaHost : public cHeapHost {
public:
    cRect area;
    void filterRect(cRect& out) override { out = area; }
};

class PellorTest : public ::testing::Test {
protected:
    void SetUp() override { setKernelHost(&host); }
    void TearDown() override { setKernelHost(nullptr); }
    cAreaHost host;
};

cFilterValues pellor(int color, int smear, int centre, int type = 0, int invertRed = 0) {
    return withParams(kPellorDefinition,
                      {{0, color}, {1, smear}, {2, centre}, {3, invertRed}, {5, type}});
}

// A locked flat block of w x h at image position (x, y).
BlockPtr flatAt(int x, int y, int w, int h, int v) {
    return makeBlock(
        11, w, h, [v](int, int, int) { return v; }, 1, x, y);
}

// Centre size 0: no radial term, no noise. Flat (1000, 1200, 800), smear 40, the blurred copy
// (radius 10, window 21) the same colour: d = (125, 150, 100), l = (100 + 250 + 150) >> 2 = 125,
// p = 80; h0 = int(sin(2.5625) * 193) = 105, h1 = int(sin(3.5625) * 180) = -73 -> 1,
// h2 = int(sin(0.52083) * 205) = 102.
TEST_F(PellorTest, WorkedValuesWithoutCentreAreTheSameForEverySeed) {
    host.area = cRect(0, 100, 0, 100);
    const std::array<int, 3> in{1000, 1200, 800};
    for (unsigned seed : {1u, 977u}) {
        Random::seed(seed);
        expectWorkedValues(kPellorDefinition,
                           {
                               {"type 0", in, pellor(50, 40, 0), {840, 8, 816}},
                               // channel 2 = 840 >> 1, channel 1 = 2 * 840
                               {"type 1", in, pellor(50, 40, 0, 1), {840, 1680, 420}},
                               // d0 = 256 - 125 = 131, l = 512 >> 2 = 128:
                               // int(sin(2.6) * 190) = 97, int(sin(3.6) * 180) = -79,
                               // int(sin(0.53333) * 205) = 104
                               {"inverted red", in, pellor(50, 40, 0, 0, 1), {776, 8, 832}},
                           });
    }
}

// The radial term: area 2000 x 1000, centre (1000, 500), W = 2000, c0 = 50; centre size 15, so
// the noise (0..6) moves i by at most 0.06 and changes no output here.
TEST_F(PellorTest, RadialTermWarmsTowardsTheEdges) {
    host.area = cRect(0, 2000, 0, 1000);
    struct Case {
        int x, y;
        std::array<int, 3> expected;
    } cases[] = {
        // q = 0, f = 50: i = (34 + noise) * 15 / 1500 + 125 = 125.34..125.40;
        // int(sin(2.567) * 193) = 104, int(sin(0.5224) * 205) = 102
        {1000, 500, {832, 8, 816}},
        // q = 15 * 300^2 = 1350000, f = 1161.895 * 24 / 2000 * 100 + 50 = 1444.27:
        // i = (1428 + noise) * 15 / 1500 + 125 = 139.28..139.34;
        // int(sin(2.741) * 193) = 75, int(sin(0.5804) * 205) = 112
        {1300, 500, {600, 8, 896}},
        {1000, 800, {600, 8, 896}},
    };
    for (const Case& c : cases) {
        Random::seed(5);
        // The first pixel of a block is visited once, at the block's own position.
        auto source = makeBlock(
            11, 2, 2, [](int, int, int ch) { return ch == 0 ? 1000 : (ch == 1 ? 1200 : 800); }, 1,
            c.x, c.y);
        auto result = runFilter(kPellorDefinition.process, pellor(50, 40, 15), *source);
        EXPECT_EQ(pixelAt(*result, 0, 0), c.expected) << c.x << "," << c.y;
    }
}

// At the corners of a 30000 x 20000 area the squared distance, 15 * (15000^2 + 10000^2) =
// 4875000000, passes 2^31; in full it gives f = 5588 -> 2550, and with centre size 100,
// i = (2534 + noise) * 100 / 1500 + 100 -> 255. Grey 800: d = 100, l = 100; p = 130:
// int(sin(2.9615) * 205) = 36, int(sin(3.9615) * 205) < 0 -> 1, int(sin(0.65385) * 205) = 124.
TEST_F(PellorTest, LargeAreaCornersKeepTheirDistance) {
    host.area = cRect(0, 30000, 0, 20000);
    Random::seed(3);
    auto topLeft = flatAt(0, 0, 2, 2, 800);
    auto result = runFilter(kPellorDefinition.process, pellor(100, 40, 100), *topLeft);
    EXPECT_EQ(pixelAt(*result, 0, 0), (std::array<int, 3>{288, 8, 992}));
    // The last pixel is finally written at one past the block: (30000, 20000).
    auto bottomRight = flatAt(29998, 19998, 2, 2, 800);
    result = runFilter(kPellorDefinition.process, pellor(100, 40, 100), *bottomRight);
    EXPECT_EQ(pixelAt(*result, 1, 1), (std::array<int, 3>{288, 8, 992}));
}

TEST_F(PellorTest, SmearChoosesBetweenSharpAndBlurredImage) {
    host.area = cRect(0, 9, 0, 7);
    expectResultFollowsBlur(kPellorDefinition, pellor(50, 100, 0), 10);
    auto source = gradientBlock(9, 7);
    auto result = runFilter(kPellorDefinition.process, pellor(50, 0, 0), *source);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(pixelAt(*result, i, j), singlePixelResult(kPellorDefinition, pellor(50, 0, 0),
                                                                pixelAt(*source, i, j)))
                << i << "," << j;
        }
}

// With grain: a fixed seed reproduces the image; every sample is 8 times 1..254, and the
// second type derives its green and blue from red.
TEST_F(PellorTest, GrainIsBoundedAndReproducible) {
    host.area = cRect(0, 9, 0, 7);
    auto source = gradientBlock(9, 7);
    for (int type : {0, 1}) {
        Random::seed(11);
        auto first = runFilter(kPellorDefinition.process, pellor(20, 30, 100, type), *source);
        Random::seed(11);
        auto second = runFilter(kPellorDefinition.process, pellor(20, 30, 100, type), *source);
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 9; ++i) {
                const auto p = pixelAt(*first, i, j);
                EXPECT_EQ(p, pixelAt(*second, i, j)) << i << "," << j;
                EXPECT_EQ(p[0] % 8, 0);
                EXPECT_GE(p[0], 8);
                EXPECT_LE(p[0], 2032);
                if (type == 0) {
                    for (int v : {p[1], p[2]}) {
                        EXPECT_EQ(v % 8, 0);
                        EXPECT_GE(v, 8);
                        EXPECT_LE(v, 2032);
                    }
                } else {
                    EXPECT_EQ(p[2], p[0] >> 1);
                    EXPECT_EQ(p[1], std::min(2 * p[0], 2047));
                }
            }
    }
}

TEST_F(PellorTest, EmptyAreaDoesNotDivideByZero) {
    host.area = cRect();
    auto source = flatBlock(2, 2, 1000, 1200, 800);
    auto result = runFilter(kPellorDefinition.process, pellor(50, 40, 15), *source);
    for (int v : pixelAt(*result, 0, 0)) {
        EXPECT_GE(v, 8);
        EXPECT_LE(v, 2032);
    }
}

} // namespace
