#include "filters/mordane/Mordane.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

namespace {

using MordaneTest = FilterTest;
using Pixel = std::array<int, 3>;

Pixel run(const cFilterDefinition& filter, const Pixel& in, int strength, int method,
          int shadows = 0, int highlights = 0) {
    cFilterValues v = filter.defaults;
    v.params[0] = strength;
    v.params[5] = method;
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return singlePixelResult(filter, v, in);
}

// At strength 0 the blend is the protected sample alone: (c * 0 + s * 100) / 100 = P(x).
TEST_F(MordaneTest, StrengthZeroGivesTheProtectCurve) {
    struct Case {
        const cFilterDefinition& filter;
        int shadows, highlights;
        std::array<int, 3> expected; // P(0), P(1024), P(2047)
    } cases[] = {
        {kKestralDefinition, 0, 0, {0, 1024, 2047}},
        {kMirvaneDefinition, 0, 0, {0, 1024, 2047}},
        // Kestral: ramp(0, 100 - h / 6); 20: slope 97, 2047 * 97 / 100 = 1985, P(1024) = 993
        // + parabola 15 = 1008; 50: slope 92, 1883; 100: slope 84, 1719
        {kKestralDefinition, 0, 20, {0, 1008, 1985}},
        {kKestralDefinition, 0, 50, {0, 983, 1883}},
        {kKestralDefinition, 0, 100, {0, 942, 1719}},
        // Mirvane divides the highlights by 1: slope 80, 50, 0; at 100 only the parabola of
        // height (1024 - 0) / 2 = 512 is left.
        {kMirvaneDefinition, 0, 20, {0, 921, 1637}},
        {kMirvaneDefinition, 0, 50, {0, 768, 1023}},
        {kMirvaneDefinition, 0, 100, {0, 512, 0}},
        // Shadows 30 in both: slope 95, add 90; P(1024) = 972 + 90, parabola -19 = 1043;
        // P(2047) = 1944 + 90 = 2034
        {kKestralDefinition, 30, 0, {90, 1043, 2034}},
        {kMirvaneDefinition, 30, 0, {90, 1043, 2034}},
    };
    const int greys[3] = {0, 1024, 2047};
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i) {
            const int g = greys[i], p = c.expected[i];
            EXPECT_EQ(run(c.filter, {g, g, g}, 0, 0, c.shadows, c.highlights), (Pixel{p, p, p}))
                << c.filter.name << " " << c.shadows << "/" << c.highlights << " grey " << g;
        }
}

TEST_F(MordaneTest, MethodOutsideTheListLeavesTheProtectedSource) {
    for (const cFilterDefinition* f : {&kKestralDefinition, &kMirvaneDefinition})
        for (int method : {3, -1, 1000}) {
            EXPECT_EQ(run(*f, {400, 1024, 1600}, 80, method), (Pixel{400, 1024, 1600}))
                << f->name << " method " << method;
            EXPECT_EQ(run(*f, {1024, 1024, 1024}, 100, method, 0, 50)[0],
                      f == &kMirvaneDefinition ? 768 : 983)
                << f->name << " method " << method;
        }
}

// Curve values from the methods' tables; blends at strength 80 are (c * 80 + s * 20) / 100.
TEST_F(MordaneTest, WorkedValuesOfEveryMethod) {
    struct Case {
        const cFilterDefinition& filter;
        int method, strength;
        Pixel in, expected;
    } cases[] = {
        // Kestral: red and green through A alone. Method 0: A(1024) = 1607, D(1024) = 1304,
        // A(1304) = 1773.
        {kKestralDefinition, 0, 100, {1024, 1024, 1024}, {1607, 1607, 1773}},
        // A(400) = 620 -> (49600 + 8000) / 100 = 576; A(1024) -> (128560 + 20480) / 100 = 1490;
        // D(1600) = 1600 + 191 = 1791, A(1791) = 1922 -> (153760 + 32000) / 100 = 1857.
        {kKestralDefinition, 0, 80, {400, 1024, 1600}, {576, 1490, 1857}},
        // Method 1: A(1024) = 1351, D(1024) = 1204, A(1204) = 1611.
        {kKestralDefinition, 1, 100, {1024, 1024, 1024}, {1351, 1351, 1611}},
        // A(400) = 330 -> 344; 1285; D(1600) = 1723, A(1723) = 2029 -> 1943.
        {kKestralDefinition, 1, 80, {400, 1024, 1600}, {344, 1285, 1943}},
        // Method 2: A(1024) = 1997, A(1204) = 2045.
        {kKestralDefinition, 2, 100, {1024, 1024, 1024}, {1997, 1997, 2045}},
        {kKestralDefinition, 2, 80, {400, 1024, 1600}, {666, 1802, 1957}},
        // Mirvane method 0: B(1024) = (1024 - 150) * 106 / 100 = 926, C(1024) = 1024 (at the
        // split), D(1024) = 1104 * 80 / 100 = 883 -> 881 smoothed; A(926) = 991, A(1024) = 1124,
        // A(881) = 931.
        {kMirvaneDefinition, 0, 100, {1024, 1024, 1024}, {991, 1124, 931}},
        // B(400) = 324, A(324) = 291 -> 312; 1104; D(1600) = 1261, A(1261) = 1426 -> 1460.
        {kMirvaneDefinition, 0, 80, {400, 1024, 1600}, {312, 1104, 1460}},
        // Method 1: A = parabola(300): A(926) = 1223, A(1024) = 1324; D(1024) = 400 + 824 * 70
        // / 100 = 976 -> 975 smoothed, A(975) = 1274.
        {kMirvaneDefinition, 1, 100, {1024, 1024, 1024}, {1223, 1324, 1274}},
        {kMirvaneDefinition, 1, 80, {400, 1024, 1600}, {466, 1264, 1604}},
        // Method 2: D(1024) = 750 + 424 * 35 / 100 = 898 -> 897; A(926) = 1100, A(1024) = 1224,
        // A(897) = 1063.
        {kMirvaneDefinition, 2, 100, {1024, 1024, 1024}, {1100, 1224, 1063}},
        {kMirvaneDefinition, 2, 80, {400, 1024, 1600}, {376, 1184, 1356}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.filter, c.in, c.strength, c.method), c.expected)
            << c.filter.name << " method " << c.method << " at " << c.strength;
}

} // namespace
