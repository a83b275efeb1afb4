/*
 * Checks a filter that combines channel pairs of a blurred copy with bitwise OR, XOR and AND on
 * 8-bit values, then stores the result times 8. Size sets the blur radius and, through it, the
 * offset added to both operands; set picks the pairs and operations. Flat blocks stay unchanged
 * under the blur, so their results can be worked by hand, while the later tests cover the blur
 * radius and the output range.
 */
#include "filters/lomber/Lomber.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues lomber(int size, int set) {
    return withParams(kLomberDefinition, {{0, size}, {5, set}});
}

// Flat (1000, 1200, 800), size 60: a = 60/7 + 2 = 10, d = 2, the blurred copy (radius 10,
// window 21) is the same colour: x, y, z = 125, 150, 100.
//   T_or(x, z)  = ((127 | 102) + 2 (125 | 100)) / 3 = (127 + 250) / 3 = 125
//   T_xor(y, z) = ((152 ^ 102) + 2 (150 ^ 100)) / 3 = (254 + 484) / 3 = 246
//   T_and(x, y) = ((127 & 152) + 2 (125 & 150)) / 3 = (24 + 40) / 3 = 21
//   T_or(x, y)  = (255 + 510) / 3 = 255
//   U(x) = ((127 | 50) + 2 (125 | 50)) / 3 = (127 + 254) / 3 = 127
TEST_F(FilterTest, LomberWorkedValues) {
    // Sets 1 and 3 are complements of the same terms: 255 - 246 = 9, 255 - 21 = 234, 255 - 255 =
    // 0.
    expectWorkedValues(
        kLomberDefinition,
        {
            {"set 0", {1000, 1200, 800}, lomber(60, 0), {8 * 125, 8 * 246, 8 * 21}},
            {"set 1", {1000, 1200, 800}, lomber(60, 1), {8 * 0, 8 * 9, 8 * 234}},
            // o2 = (254 + 484) / 6 + 100 = 223
            {"set 2", {1000, 1200, 800}, lomber(60, 2), {8 * 255, 8 * 21, 8 * 223}},
            {"set 3", {1000, 1200, 800}, lomber(60, 3), {8 * 0, 8 * 234, 8 * 9}},
            {"set 4", {1000, 1200, 800}, lomber(60, 4), {8 * 127, 8 * 21, 8 * 246}},
            // 2 U - T_and = 233, 2 U - T_xor = 8
            {"set 5", {1000, 1200, 800}, lomber(60, 5), {8 * 127, 8 * 233, 8 * 8}},
            {"unknown set: the blurred copy at 8 bits",
             {1001, 1207, 807},
             lomber(60, 9),
             {1000, 1200, 800}},
            // black, d = 2: ((2 | 2) + 0) / 3 = 0
            {"black, large size", {0, 0, 0}, lomber(60, 0), {0, 0, 0}},
            // black, size 0: a = 2, d = 5: T_or = T_and = 5/3 = 1, T_xor = 0
            {"black, size 0", {0, 0, 0}, lomber(0, 0), {8, 0, 8}},
            {"black, size 0, set 1", {0, 0, 0}, lomber(0, 1), {8 * 254, 8 * 255, 8 * 254}},
        });
}

// The offset follows a = size / 7 + 2. Flat (800, 960, 720): x, y = 100, 120; set 0's
// o2 = T_and(x, y) = (((100 + d) & (120 + d)) + 2 * 96) / 3: d = 2: 98, 3: 99, 4: 104, 5: 105.
TEST_F(FilterTest, LomberOffsetFollowsTheSize) {
    // The sizes pair up around each change of d: 35 and 34 give a = 7 and 6, 21 and 20 give 5 and
    // 4, 7 and 6 give 3 and 2.
    struct Case {
        int size, o2;
    } cases[] = {
        {35, (98 + 192) / 3},  {34, (99 + 192) / 3}, {21, (99 + 192) / 3},
        {20, (104 + 192) / 3}, {7, (104 + 192) / 3}, {6, (105 + 192) / 3},
    };
    // On a flat block the radius itself cannot alter the result, so a difference between sizes
    // comes from d alone.
    auto source = flatBlock(2, 2, 800, 960, 720);
    for (const Case& c : cases) {
        auto result = runFilter(kLomberDefinition.process, lomber(c.size, 0), *source);
        EXPECT_EQ(pixelAt(*result, 0, 0)[2], 8 * c.o2) << "size " << c.size;
    }
}

// The last argument is the expected radius, size / 7 + 2: 10 for size 60, 2 for size 0.
TEST_F(FilterTest, LomberReadsOnlyItsBlurredCopy) {
    expectResultFollowsBlur(kLomberDefinition, lomber(60, 0), 10);
    expectResultFollowsBlur(kLomberDefinition, lomber(60, 5), 10);
    expectResultFollowsBlur(kLomberDefinition, lomber(0, 2), 2);
}

TEST_F(FilterTest, LomberNeverSetsTheLowThreeBits) {
    auto source = gradientBlock(9, 7);
    for (int size : {0, 30, 100})
        for (int set = 0; set <= 6; ++set) {
            auto result = runFilter(kLomberDefinition.process, lomber(size, set), *source);
            for (int j = 0; j < 7; ++j)
                for (int i = 0; i < 9; ++i)
                    for (int v : pixelAt(*result, i, j)) {
                        EXPECT_EQ(v % 8, 0) << size << "/" << set << " at " << i << "," << j;
                        // 2040 is 8 * 255, the largest 8-bit result after scaling.
                        EXPECT_LE(v, 2040);
                    }
        }
}

} // namespace
