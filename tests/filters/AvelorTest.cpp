#include "filters/avelor/Avelor.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues avelor(int strength, int method, std::array<int32_t, 3> color = {220, 140, 20},
                     int shadows = 0, int highlights = 0) {
    cFilterValues v = withParams(kAvelorDefinition, {{0, strength}, {5, method}});
    v.color = color;
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return v;
}

constexpr std::array<int, 3> kPixel{1000, 600, 200};

// Protect 0/0 makes P the identity: m, o, t = 1000, 600, 200 and u = 1800 / 3 = 600.
// Colour (220, 140, 20) unless a case says otherwise.
TEST_F(FilterTest, AvelorWorkedValuesAtStrength0And100) {
    expectWorkedValues(
        kAvelorDefinition,
        {
            // s = 0, v = 100: (0 + 100 * m) / 100 = m
            {"method 0 at strength 0", kPixel, avelor(0, 0), kPixel},
            {"method 1 at strength 0", kPixel, avelor(0, 1), kPixel},
            // m + 0 / 13
            {"method 2 at strength 0", kPixel, avelor(0, 2), kPixel},
            // (100 * ((120 * m) / 120 - 1024)) / 100 + 1024 = m
            {"method 3 at strength 0", kPixel, avelor(0, 3), kPixel},
            // parabola(0): the identity; CR(u) = u in every channel
            {"method 4 at strength 0", kPixel, avelor(0, 4), {600, 600, 600}},
            // bumps(0, 1024) too: (u + m) / 2 = (1600, 1200, 800) / 2
            {"method 5 at strength 0", kPixel, avelor(0, 5), {800, 600, 400}},
            // (m * C) / 255: 220000 / 255 = 862, 84000 / 255 = 329, 4000 / 255 = 15
            {"method 0 at strength 100", kPixel, avelor(100, 0), {862, 329, 15}},
            // (u * C) / 255: 132000 / 255 = 517, 84000 / 255 = 329, 12000 / 255 = 47
            {"method 1 at strength 100", kPixel, avelor(100, 1), {517, 329, 47}},
            // m + ((C - 128) * 100) / 13: 1000 + 707, 600 + 92, 200 - 830 = -630 -> 0
            {"method 2 at strength 100", kPixel, avelor(100, 2), {1707, 692, 0}},
            // (200 * ((20 * m + 800 * C) / 120 - 1024)) / 100 + 1024:
            // red 196000 / 120 = 1633, 609 * 2 + 1024 = 2242 -> 2047;
            // green 124000 / 120 = 1033, 9 * 2 + 1024 = 1042;
            // blue 20000 / 120 = 166, -858 * 2 + 1024 = -692 -> 0
            {"method 3 at strength 100", kPixel, avelor(100, 3), {2047, 1042, 0}},
            // parabola((C - 128) * 100 / 10) = 920, 120, -1080 at u = 600: 1 - (424/1024)^2
            // = 0.8285522; 600 + 762, 600 + 99, 600 - 894 -> 0
            {"method 4 at strength 100", kPixel, avelor(100, 4), {1362, 699, 0}},
            // at (u + m) / 2 = 800, 600, 400, then bumps(200, 1024), centre 512, half 512:
            // red 800 + int(920 * 0.9521484) - int(200 * 0.6835938) = 800 + 875 - 136;
            // green 600 + 99 - int(200 * 0.9704590) = 699 - 194;
            // blue 400 + int(-1080 * 0.6286621) - int(200 * 0.9521484) = 400 - 678 - 190 -> 0
            {"method 5 at strength 100", kPixel, avelor(100, 5), {1539, 505, 0}},
        });
}

TEST_F(FilterTest, AvelorNeutralAndStrongColours) {
    const std::array<int32_t, 3> grey{128, 128, 128};
    expectWorkedValues(
        kAvelorDefinition,
        {
            // (C - 128) * 100 / 13 = 0
            {"grey leaves method 2 alone", kPixel, avelor(100, 2, grey), kPixel},
            // parabola(0): CR(u) = u
            {"grey leaves method 4 at the mean", kPixel, avelor(100, 4, grey), {600, 600, 600}},
            // parabola(0) but bumps(200, 1024) still: 800 - 136, 600 - 194, 400 - 190
            {"grey leaves method 5 with its bumps", kPixel, avelor(100, 5, grey), {664, 406, 210}},
            // (m * 255) / 255 = m
            {"white at strength 100 returns m", kPixel, avelor(100, 0, {255, 255, 255}), kPixel},
            // 2000 + 12700 / 13 = 2976 -> 2047; 100 - 12800 / 13 = -884 -> 0
            {"strong colours clamp, never wrap",
             {2000, 100, 1900},
             avelor(100, 2, {255, 0, 255}),
             {2047, 0, 2047}},
        });
}

// Strength 0, method 0 shows P itself.
TEST_F(FilterTest, AvelorProtectCurve) {
    expectWorkedValues(
        kAvelorDefinition,
        {
            // ramp(0, 100 - 100 / 6 = 84): 0, 860, 1719; parabola((1024 - 860) / 2 = 82)
            // adds 82 at 1024 and int(82 * 0.00195) = 0 at 2047
            {"highlights 100", {0, 1024, 2047}, avelor(0, 0, {}, 0, 100), {0, 942, 1719}},
            // ramp(0, 84), add(300): 300, 1160, 2019; parabola((1024 - 1160) / 2 = -68)
            {"shadows 100 lift by 300",
             {0, 1024, 2047},
             avelor(0, 0, {}, 100, 0),
             {300, 1092, 2019}},
        });
}

TEST_F(FilterTest, AvelorMethodBeyondThePopUpLeavesThePixel) {
    // Not even the protect curve, which would make 942 of the 1024.
    for (int method : {6, 9, -1})
        expectWorkedValues(kAvelorDefinition, {{"unknown method",
                                                {1024, 600, 200},
                                                avelor(60, method, {220, 140, 20}, 0, 100),
                                                {1024, 600, 200}}});
}

} // namespace
