#include "filters/selmar/Selmar.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues selmar(int saturation, int contrast, std::array<int32_t, 3> color = {100, 80, 50}) {
    cFilterValues v = withParams(kSelmarDefinition, {{0, saturation}, {1, contrast}});
    v.color = color;
    return v;
}

// Protect 10/10 (the defaults): P = ramp(0, 100 - 3 - 2 = 95), add(50 - 150), parabola((1024 -
// 872) / 2 = 76): P(200, 580, 600, 700, 740, 800, 900, 1000, 1200) = 116, 512, 532, 633, 673, 732,
// 829, 925, 1113. Colour (100, 80, 50): mean 76, offsets 8 * (124, 84, 24) / 3 = 330, 224, 64.
// Contrast 40: Q = ramp(1200, 180), smoothed by 130 then 65; away from its corners and from 1200
// (any x in 728..1005) Q(x) = 1200 + (180 * x - 216000) / 100.
TEST_F(FilterTest, SelmarWorkedValues) {
    expectWorkedValues(
        kSelmarDefinition,
        {
            // t = (732, 116, 1113), w = 1961 / 3 = 653;
            // red 330 + (79 * 30) / 120 + 653 = 1002, green 224 + (-537 * 30) / 120 + 653 = 743,
            // blue 64 + (460 * 30) / 120 + 653 = 832; Q = 1200 - 356, 1200 - 822, 1200 - 662
            {"defaults", {800, 200, 1200}, selmar(30, 40), {844, 378, 538}},
            // t = (829, 673, 512), w = 671: grey plus offsets 1001, 895, 735;
            // Q = 1200 - 358, 1200 - 549, 1200 - 837
            {"saturation 0 tones the grey", {900, 740, 580}, selmar(0, 40), {842, 651, 363}},
            // grey colour 90: offsets (8 * 90) / 3 = 240 each; t = (732, 633, 532), w = 632;
            // 240 + 25 + 632 = 897, 240 + 0 + 632 = 872, 240 - 25 + 632 = 847;
            // Q = 1200 - 545, 1200 - 590, 1200 - 635
            {"a grey colour brightens every channel alike",
             {800, 700, 600},
             selmar(30, 40, {90, 90, 90}),
             {655, 610, 565}},
            // contrast 0: ramp(1200, 100) is the identity, smooth(10) keeps it;
            // t = (925, 829, 633), w = 795: 330 + 3900 / 120 + 795 = 1157,
            // 224 + 1020 / 120 + 795 = 1027, 64 - 4860 / 120 + 795 = 819
            {"contrast 0 adds none", {1000, 900, 700}, selmar(30, 0), {1157, 1027, 819}},
            // saturation 100 keeps 100 / 120: 330 + 13000 / 120 + 795 = 1233,
            // 224 + 3400 / 120 + 795 = 1047, 64 - 16200 / 120 + 795 = 724
            {"saturation 100 still mutes", {1000, 900, 700}, selmar(100, 0), {1233, 1047, 724}},
            // contrast 100: ramp(1200, 300) = 3x - 2400, smooth(100) keeps it on 950..1332;
            // grey 900: 240 + 829 = 1069 -> 807
            {"contrast 100 triples the slope",
             {900, 900, 900},
             selmar(30, 100, {90, 90, 90}),
             {807, 807, 807}},
        });
}

} // namespace
