#include "filters/eskal/Eskal.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues eskal(int strength, int set, int shadows = 0, int highlights = 0) {
    cFilterValues v = withParams(kEskalDefinition, {{0, strength}, {5, set}});
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return v;
}

// S = ramp(532, 120), clamped and smoothed; on its straight part S(x) is the ramp,
// 532 + (120x - 63840) / 100. Protect 0/0 makes P the identity.
TEST_F(FilterTest, EskalWorkedValues) {
    expectWorkedValues(
        kEskalDefinition,
        {
            // set 0: red, green 0..2040, blue 400..1640; mapped = v*2040/2048 = (996, 1195),
            // blue 800*1240/2048 + 400 = 884; x = (80*mapped - 40*v)/40 = (992, 1190, 968);
            // S = 532 + (552, 789, 523)
            {"strength 80 pushes past the set",
             {1000, 1200, 800},
             eskal(80, 0),
             {1084, 1321, 1055}},
            // x = mapped = (996, 1195, 884); S = 532 + (556, 795, 422)
            {"strength 40 maps fully into the set",
             {1000, 1200, 800},
             eskal(40, 0),
             {1088, 1327, 954}},
            // x = v = (1000, 1200, 800); S = 532 + (561, 801, 321)
            {"strength 0 leaves only the curve", {1000, 1200, 800}, eskal(0, 3), {1093, 1333, 853}},
            // set 4: red -240..2280: mapped 1000*2520/2048 - 240 = 990, x = (1980 - 1000) = 980;
            // green 280..1840: 1200*1560/2048 + 280 = 1194, x = 1188; blue as set 0
            {"set 4", {1000, 1200, 800}, eskal(80, 4), {1069, 1319, 1055}},
            // smoothed ends of S: S(0) = 12, S(2039) = 2047; blue 1024*1240/2048 + 400 = 1020,
            // S(1020) = 532 + 585
            {"ends of the curve", {0, 2047, 1024}, eskal(40, 0), {12, 2047, 1117}},
            // a set the table lacks is set 0
            {"unknown set", {1000, 1200, 800}, eskal(80, 12), {1084, 1321, 1055}},
            // protect 25/25: P = ramp(0, 92) + 75 + parabola(2 / 2): P = (997, 1181, 813);
            // mapped (993, 1176, 892), x = (989, 1171, 971); S = 532 + (548, 766, 526)
            {"protect curve", {1000, 1200, 800}, eskal(80, 0, 25, 25), {1080, 1298, 1058}},
        });
}

} // namespace
