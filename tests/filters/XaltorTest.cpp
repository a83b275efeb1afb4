#include "filters/xaltor/Xaltor.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

namespace {

TEST_F(FilterTest, XaltorWorkedValues) {
    struct Case {
        const char* what;
        std::array<int, 3> in;
        int nudge, saturation, brightness;
        std::array<int, 3> expected;
    } cases[] = {
        // Nudge 50 adds nothing; m = 4000 >> 2 = 1000, every difference 0, c = 0.
        {"grey goes black", {1000, 1000, 1000}, 50, 50, 20, {0, 0, 0}},
        // Nudge 0: R = -166, G = -125, B = +291; 2R + G + B = -166, >> 2 gives -42 (a division
        // by 4 would give -41). Differences -124, -83, 333, c = 540.
        // -124 * 50 / 25 + 540 = 292; -83 * 50 / 25 + 540 = 374; 333 * 50 / 25 + 540 = 1206.
        {"negative sum shifts down", {0, 0, 0}, 0, 50, 20, {292, 374, 1206}},
        // The same differences at saturation 33 truncate toward zero:
        // -4092 / 25 = -163 -> 377; -2739 / 25 = -109 -> 431; 10989 / 25 = 439 -> 979.
        {"products truncate toward zero", {0, 0, 0}, 0, 33, 20, {377, 431, 979}},
        // Nudge 100: R = +166, G = +125, B = -3500 / 12 = -291; 166 >> 2 = 41; differences 125,
        // 84, -332, c = 541: 250 + 541 = 791; 168 + 541 = 709; -664 + 541 -> 0.
        {"nudge 100", {0, 0, 0}, 100, 50, 20, {791, 709, 0}},
        // m = 3600 >> 2 = 900; differences 300, -100, -500, c = 900; saturation 25 keeps them.
        {"saturation 25 keeps the differences", {1200, 800, 400}, 50, 25, 20, {1200, 800, 400}},
        {"brightness 0 leaves the differences", {1200, 800, 400}, 50, 25, 0, {300, 0, 0}},
        // Differences -124, -83, 333, c = 540: 540 * 100 / 20 = 2700 lifts all above 2047.
        {"clamped above", {2047, 2047, 2047}, 0, 100, 100, {2047, 2047, 2047}},
    };
    for (const Case& c : cases) {
        cFilterValues values = kXaltorDefinition.defaults;
        values.params[0] = c.nudge;
        values.params[1] = c.saturation;
        values.params[2] = c.brightness;
        auto source = flatBlock(2, 2, c.in[0], c.in[1], c.in[2]);
        auto result = runFilter(kXaltorDefinition.process, values, *source);
        EXPECT_EQ(pixelAt(*result, 1, 1), c.expected) << c.what;
    }
}

} // namespace
