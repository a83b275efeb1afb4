#include "filters/kolvenn/Kolvenn.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

cFilterValues kolvenn(int saturation, int size, int contrast) {
    return withParams(kKolvennDefinition, {{0, saturation}, {1, size}, {2, contrast}});
}

// Flat (1000, 1200, 800), size 50: a = 7, the blurred copy (window 15) is the same colour;
// x = (125, 150, 100), s = 375.
TEST_F(FilterTest, KolvennWorkedValues) {
    const std::array<int, 3> in{1000, 1200, 800};
    expectWorkedValues(
        kKolvennDefinition,
        {
            // l = 51: 4 quotients of 7, q = 1428, w = 2 (375 - 357) = 36; y = (161, 186, 136),
            // m = 161; o = 161 + (0, 25, -25) * 50 / 64 = (161, 180, 142)
            {"defaults", in, kolvenn(50, 50, 50), {8 * 161, 8 * 180, 8 * 142}},
            // l = 1: q / 4 = s + 3, w = -6; saturation 64 keeps y = (119, 144, 94)
            {"contrast 0 darkens by 6", in, kolvenn(64, 50, 0), {8 * 119, 8 * 144, 8 * 94}},
            {"saturation 0 is the grey", in, kolvenn(0, 50, 50), {8 * 161, 8 * 161, 8 * 161}},
            // 161 + (25 * 100) / 64 = 161 + 39
            {"saturation 100", in, kolvenn(100, 50, 50), {8 * 161, 8 * 200, 8 * 122}},
            // l = 10: 38 + 37 + 37 + 37 = 149, q / 4 = 372, w = 6; y = (131, 156, 106)
            {"contrast 9", in, kolvenn(50, 50, 9), {8 * 131, 8 * 150, 8 * 112}},
            // l = 11: 4 * 34, q / 4 = 374, w = 2
            {"contrast 10", in, kolvenn(50, 50, 10), {8 * 127, 8 * 146, 8 * 108}},
            // a blob's contrast outside 0..100 is limited there, so the step width is never 0
            {"contrast -1 as 0", in, kolvenn(64, 50, -1), {8 * 119, 8 * 144, 8 * 94}},
            {"contrast INT_MIN as 0", in, kolvenn(64, 50, INT_MIN), {8 * 119, 8 * 144, 8 * 94}},
            // l = 101: 4 * 3, q / 4 = 303, w = 144; y = (269, 294, 244), m = 269, clamped to 255
            {"contrast INT_MAX as 100", in, kolvenn(64, 50, INT_MAX), {8 * 255, 8 * 255, 8 * 244}},
        });
}

TEST_F(FilterTest, KolvennReadsOnlyItsBlurredCopy) {
    expectResultFollowsBlur(kKolvennDefinition, kolvenn(50, 50, 50), 7);
    expectResultFollowsBlur(kKolvennDefinition, kolvenn(80, 0, 20), 2);
}

// The blur fills only the active area; the rest of the blurred block, which the loop reads
// too, holds the source's own pixels rather than whatever the allocation left there.
TEST_F(FilterTest, KolvennOutsideTheActiveAreaReadsDefinedPixels) {
    auto source = gradientBlock(9, 7);
    const cRect active(2, 6, 2, 5);
    source->activeRect = active;
    auto result = runFilter(kKolvennDefinition.process, kolvenn(50, 50, 50), *source);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i) {
            if (i >= active.left && i < active.right && j >= active.top && j < active.bottom)
                continue;
            EXPECT_EQ(
                pixelAt(*result, i, j),
                singlePixelResult(kKolvennDefinition, kolvenn(50, 50, 50), pixelAt(*source, i, j)))
                << i << "," << j;
        }
}

} // namespace
