#include "filters/harnol/Harnol.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

namespace {

using HarnolTest = FilterTest;
using Pixel = std::array<int, 3>;

Pixel harnol(const Pixel& in, int strength, int style, int shadows = 0, int highlights = 0) {
    cFilterValues v = kHarnolDefinition.defaults;
    v.params[0] = strength;
    v.params[5] = style;
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return singlePixelResult(kHarnolDefinition, v, in);
}

// A style beyond the list leaves the drained colours alone, so a grey pixel shows P itself.
TEST_F(HarnolTest, ProtectCurveSeenThroughAGreyPixel) {
    struct Case {
        int shadows, highlights, grey, expected;
    } cases[] = {
        // 0/0: ramp(0, 100 + 7 + 7 = 114); add(-90); P(1024) = 1167 - 90 = 1077, parabola -26
        {0, 0, 0, 0},
        {0, 0, 1024, 1051},
        {0, 0, 2047, 1958}, // 2333 limited to 2048, - 90
        // 30/30: the identity
        {30, 30, 0, 0},
        {30, 30, 1024, 1024},
        {30, 30, 2047, 2047},
        // 60/10: ramp(0, 100 - 7 + 5 = 98); add(90); P(1024) = 1003 + 90, parabola -34
        {60, 10, 0, 90},
        {60, 10, 1024, 1059},
        {60, 10, 2047, 2047},
        // 100/100: ramp(0, 66); add(210); P(1024) = 675 + 210, parabola 69; P(2047) = 1351 + 210
        {100, 100, 0, 210},
        {100, 100, 1024, 954},
        {100, 100, 2047, 1561},
    };
    for (const Case& c : cases) {
        const int g = c.grey;
        EXPECT_EQ(harnol({g, g, g}, 90, 7, c.shadows, c.highlights),
                  (Pixel{c.expected, c.expected, c.expected}))
            << c.shadows << "/" << c.highlights << " grey " << g;
    }
}

// Grey 1024 at the defaults: s_k = u_k = P(1024) = 1051 and Q(1051) = 1200; F = 60 + 80 = 140.
// Every style tones the grey through its own cross-terms.
TEST_F(HarnolTest, TonesAGreyPixelInEveryStyle) {
    struct Case {
        int style;
        Pixel expected;
    } cases[] = {
        // c2 = Q(1200 + (1051 - 1200) / 3) = Q(1151) = 1298; c0 = 1200 + 150 - 162 = 1188;
        // L2 = (1188 + 2400 + 1298) / 4 = 1221; 1221 + (c - 1221) * 140 / 50
        {0, {1129, 1163, 1436}},
        // c0 = Q(2102 + 131 - 131 - 1051) = Q(1051) = 1200; c1 = Q(150 + 1051 - 131) = Q(1070)
        // = 1218; c2 = 1200; L2 = 1209
        {1, {1184, 1234, 1184}},
        // c1 = Q(3153 / 3) = 1200; c0 = 1200 + 300 - 400 = 1100 (c_1 twice); L2 = 1175
        {2, {965, 1245, 1245}},
        // c2 = Q((1200 + 2102) / 3) = Q(1100) = 1248; L2 = 1212
        {3, {1179, 1179, 1312}},
        // c2 = Q(1051 + 131 - 240) = Q(942) = 1090; c1 = 1200 + 150 - 136 = 1214; L2 = 1179
        {4, {1237, 1277, 930}},
        // c1 = Q(1051 + (1051 - 1200) / 3) = Q(1002) = 1151; c0 = 1200 + 143 - 150 = 1193
        {5, {1229, 1112, 1248}},
        // c0 = Q(1051) = 1200; c1 = Q(945) = 1093; c2 = Q(840) = 984;
        // c1 = 1093 + 150 - 123 = 1120; L2 = 1106
        {6, {1369, 1145, 765}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(harnol({1024, 1024, 1024}, 90, c.style), c.expected) << "style " << c.style;
}

TEST_F(HarnolTest, StrengthSetsOnlyTheFinalSpread) {
    // Style 0 is applied in full at strength 0: the same c as above, spread with F = 80:
    // 1221 + (1188 - 1221) * 80 / 50 = 1169, 1221 - 33 = 1188, 1221 + 123 = 1344.
    EXPECT_EQ(harnol({1024, 1024, 1024}, 0, 0), (Pixel{1169, 1188, 1344}));
    // Without a style the colours end at 60 % x 1.6 = 0.96 of their distance from the grey:
    // s = (1600, 798, 239), L = 858, u = (1303, 822, 487); 858 + 445 * 80 / 50 = 1570,
    // 858 - 36 * 80 / 50 = 801, 858 - 371 * 80 / 50 = 265.
    EXPECT_EQ(harnol({1500, 800, 300}, 0, 7), (Pixel{1570, 801, 265}));
    // At strength 100, F = 146: 858 + 445 * 146 / 50 = 2157 -> 2047; 858 - 105 = 753; 0.
    EXPECT_EQ(harnol({1500, 800, 300}, 100, 7), (Pixel{2047, 753, 0}));
}

TEST_F(HarnolTest, CrossTermsOnAColouredPixel) {
    // u = (1303, 822, 487), L = 858 as above, F = 140.
    // Style 1: c0 = Q(2606 + 60 - 102 - 858) = Q(1706) = 1788; c1 = Q(223 + 822 - 60) = Q(985)
    // = 1133; c2 = Q(487) = 595; L2 = 1162: 1162 + 626 * 140 / 50 -> 2047, 1162 - 81 = 1081,
    // 1162 - 567 * 140 / 50 -> 0.
    EXPECT_EQ(harnol({1500, 800, 300}, 90, 1), (Pixel{2047, 1081, 0}));
    // Style 2: c0 = Q(1303) = 1441; c1 = Q((487 + 1644) / 3) = Q(710) = 845; c2 = 595;
    // c0 = 1441 + 211 - 281 = 1371; L2 = 914: 2047, 914 - 193 = 721, 914 - 893 = 21.
    EXPECT_EQ(harnol({1500, 800, 300}, 90, 2), (Pixel{2047, 721, 21}));
}

} // namespace
