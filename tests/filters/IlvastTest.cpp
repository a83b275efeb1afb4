/*
 * Tests the Ilvast filter in three ways. Hand-computed results on flat colours pin down the
 * arithmetic of the styles, since blurring leaves a flat colour unchanged. A style that reads only
 * the blurred copy then ties the size setting to a blur radius, and a separate formula checks how
 * that copy steers an offset added to the sharp samples.
 */
#include "filters/ilvast/Ilvast.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

cFilterValues ilvast(int contrast, int size, int style) {
    return withParams(kIlvastDefinition, {{0, contrast}, {1, size}, {5, style}});
}

// Flat (1000, 1100, 600): the blurred copy (radius 16, window 33) is the same colour;
// e = 2100 / 2 = 1050, sin(105) = -0.97054.
TEST_F(FilterTest, IlvastWorkedValues) {
    expectWorkedValues(
        kIlvastDefinition,
        {
            // m = 202, h = -0.97054 * 1010 = -980.2, limited to -202
            {"style 0 clips at the amplitude",
             {1000, 1100, 600},
             ilvast(50, 50, 0),
             {798, 898, 398}},
            // I = -980 / 2 = -490
            {"style 1", {1000, 1100, 600}, ilvast(50, 50, 1), {510, 610, 110}},
            // 3 * -980 + 1024 < 0
            {"style 2", {1000, 1100, 600}, ilvast(50, 50, 2), {0, 0, 0}},
            // I = 44: 44 * (1010, 1110, 610) / 1060
            {"style 3", {1000, 1100, 600}, ilvast(50, 50, 3), {41, 46, 25}},
            {"unknown style keeps the source",
             {1000, 1100, 600},
             ilvast(50, 50, 6),
             {1000, 1100, 600}},
            // m = 2: h = -9.705 limited to -2
            {"contrast 0, style 0", {1000, 1100, 600}, ilvast(0, 50, 0), {998, 1098, 598}},
            // 3 * -9 + 1024
            {"contrast 0, style 2", {1000, 1100, 600}, ilvast(0, 50, 2), {997, 997, 997}},
            // e = 1003, sin(100.3) = -0.22892, h = -231.2, I = 793: 793 * (1013, 1013, 610) / 1013
            {"style 3 tints", {1003, 1003, 600}, ilvast(50, 50, 3), {793, 793, 477}},
        });
}

// Size 0 blurs with radius 4, 50 with 16, 100 with 29; style 2 reads the blurred copy alone.
TEST_F(FilterTest, IlvastBlursWithItsSize) {
    // The three expected radii fit size / 4 + 4 in integer division: 50 / 4 = 12 gives 16.
    expectResultFollowsBlur(kIlvastDefinition, ilvast(50, 0, 2), 4);
    expectResultFollowsBlur(kIlvastDefinition, ilvast(50, 50, 2), 16);
    expectResultFollowsBlur(kIlvastDefinition, ilvast(50, 100, 2), 29);
}

TEST_F(FilterTest, IlvastLinesOverTheSharpImageAgreeWithDirectFormula) {
    expectPointwiseReference(kIlvastDefinition, ilvast(30, 50, 0), 16,
                             [](const cRGB& s, const cRGB& b) {
                                 // At contrast 30, m = 122 while h can reach 610, so the line is
                                 // cut flat wherever the sine exceeds 0.2 in magnitude.
                                 const int m = 4 * 30 + 2;
                                 // The integer halving drops any .5 before the sine, which takes
                                 // radians; blue has no part in the phase.
                                 const double h = std::sin(0.1 * ((b.r + b.g) / 2)) * m * 5;
                                 const int line = int(std::max(double(-m), std::min(double(m), h)));
                                 // One offset, taken from the blurred colour, shifts all three
                                 // sharp channels equally.
                                 return std::array<int, 3>{s.r + line, s.g + line, s.b + line};
                             });
}

} // namespace
