#include "filters/dorvik/Dorvik.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

cFilterValues dorvik(int size, int strength, int method) {
    return withParams(kDorvikDefinition, {{0, size}, {1, strength}, {5, method}});
}

// A flat colour: the blurred copy (radius 4, window 9) equals the source and every displaced
// read lands on the same colour, so A, B, C = 1500, 900, 300; mean 900, spread 600 + 0 + 600.
// Methods 0 and 1 fetch the colour itself.
TEST_F(FilterTest, DorvikWorkedValuesOnFlatColour) {
    struct Case {
        int method;
        std::array<int, 3> expected;
    } cases[] = {
        {0, {1500, 900, 300}},
        {1, {1500, 900, 300}},
        // (1200 + 1200*X/903) / 2 with 1200*X/903 = 1993, 1196, 398
        {2, {1596, 1198, 799}},
        {3, {848, 848, 848}}, // 2048 - 1200
        {4, {1993, 1196, 398}},
        {9, {1500, 900, 300}}, // no such method: the method 1 result
    };
    auto source = flatBlock(5, 5, 1500, 900, 300);
    for (const Case& c : cases) {
        auto result = runFilter(kDorvikDefinition.process, dorvik(25, 50, c.method), *source);
        EXPECT_EQ(pixelAt(*result, 2, 2), c.expected) << "method " << c.method;
    }
}

TEST_F(FilterTest, DorvikNeutralGreyHasNoSpread) {
    auto source = flatBlock(4, 4, 1024, 1024, 1024);
    const std::array<int, 3> expected[] = {{0, 0, 0}, {2047, 2047, 2047}, {0, 0, 0}};
    for (int method = 2; method <= 4; ++method) {
        auto result = runFilter(kDorvikDefinition.process, dorvik(50, 100, method), *source);
        EXPECT_EQ(pixelAt(*result, 1, 2), expected[method - 2]) << "method " << method;
    }
}

TEST_F(FilterTest, DorvikAtStrengthZeroReturnsSourceOrBlurredCopy) {
    auto source = gradientBlock(9, 7);
    auto blurred = blurredCopy(*source, 7); // size 50: m = 50/10 + 2
    auto sharp = runFilter(kDorvikDefinition.process, dorvik(50, 0, 1), *source);
    auto soft = runFilter(kDorvikDefinition.process, dorvik(50, 0, 0), *source);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(pixelAt(*sharp, i, j), pixelAt(*source, i, j)) << i << "," << j;
            EXPECT_EQ(pixelAt(*soft, i, j), pixelAt(*blurred, i, j)) << i << "," << j;
        }
}

// Displaced reads straight from the definition: displacements from the blurred copy, reads at
// clamped coordinates. The loop visits the last column and row a second time at the position
// one past the edge, and that visit's result stays.
TEST_F(FilterTest, DorvikDisplacementAgreesWithDirectReads) {
    const int w = 9, h = 7;
    auto source = gradientBlock(w, h);
    for (int size : {0, 100})
        for (int method : {0, 1, 3}) {
            const int m = size / 10 + 2, reach = (100 * m) / 10;
            auto blurred = blurredCopy(*source, float(m));
            auto result = runFilter(kDorvikDefinition.process, dorvik(size, 100, method), *source);
            auto at = [&](const cPixelBlock& b, int x, int y, int c) {
                return int(sampleAt(b, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1), c));
            };
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const int x = i == w - 1 ? w : i, y = j == h - 1 ? h : j;
                    int d[3];
                    for (int c = 0; c < 3; ++c)
                        d[c] = std::clamp((sampleAt(*blurred, i, j, c) - 1024) * reach / 2000,
                                          int64_t(-50), int64_t(50));
                    std::array<int, 3> expected;
                    if (method < 2) {
                        const cPixelBlock& from = method == 0 ? *blurred : *source;
                        for (int c = 0; c < 3; ++c)
                            expected[size_t(c)] = at(from, x + d[0], y + d[0], c);
                    } else {
                        const int a = at(*blurred, x + d[0], y + d[0], 0);
                        const int b = at(*blurred, x - d[1], y + d[1], 1);
                        const int c = at(*blurred, x + d[2], y - d[2], 2);
                        const int mean = (a + b + c) / 3;
                        const int spread =
                            std::abs(a - mean) + std::abs(b - mean) + std::abs(c - mean);
                        expected.fill(clampWorking(2048 - spread));
                    }
                    EXPECT_EQ(pixelAt(*result, i, j), expected)
                        << "size " << size << " method " << method << " at " << i << "," << j;
                }
        }
}

} // namespace
