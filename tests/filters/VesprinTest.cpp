#include "filters/vesprin/Vesprin.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using VesprinTest = FilterTest;
using Pixel = std::array<int, 3>;

cFilterValues values(const cFilterDefinition& f, int elapsed, int second, int method) {
    cFilterValues v = f.defaults;
    v.params[0] = elapsed;
    v.params[1] = second;
    v.params[5] = method;
    return v;
}

Pixel run(const cFilterDefinition& f, const Pixel& in, int elapsed, int second, int method) {
    return singlePixelResult(f, values(f, elapsed, second, method), in);
}

// A few pixels across the range, among them pure colours that drive K to 0.
BlockPtr samplePixels() {
    const Pixel px[] = {{1200, 900, 400}, {0, 0, 0},    {2047, 2047, 2047}, {2047, 0, 0},
                        {0, 2047, 2047},  {60, 30, 10}, {800, 1600, 300},   {1024, 1024, 1024}};
    return workingBlock(8, 1, [&](int x, int, int c) { return px[x][c]; });
}

// Pixel (1200, 900, 400): L = (2400 + 900 + 400) / 4 = 925.
// Jorvel's tent (w = 220, peak 1000): T(845) = 1437, T(1120) = 1566, T(820) = 1348.
// Wendrel's at saturation 50 (w = 190): T(845) = 1514, T(1120) = 1628, T(820) = 1435.
TEST_F(VesprinTest, WorkedValues) {
    struct Case {
        const cFilterDefinition& filter;
        int elapsed, second, method;
        Pixel in, expected;
    } cases[] = {
        // t = T(845) = 1437; offsets (r - L) * 50 / 80 = 171, -15, -328: K(1608), K(1422),
        // K(1109)
        {kJorvelDefinition, 50, 50, 0, {1200, 900, 400}, {1724, 1501, 1126}},
        // g = 1200: n = 1200, 1200 - 107, 1200 - 285; K(T(1120)), K(T(1013) = 1959),
        // K(T(835) = 1401)
        {kJorvelDefinition, 50, 50, 1, {1200, 900, 400}, {1674, 2029, 1476}},
        // g = 900, differences reversed: n = 900 - 107, 900, 900 + 178; K(T(713) = 1001),
        // K(T(820)), K(T(998) = 1965)
        {kJorvelDefinition, 50, 50, 2, {1200, 900, 400}, {996, 1412, 2030}},
        // Saturation 0: every channel K(T(L - 80)), or the red or green sample alone.
        {kJorvelDefinition, 50, 0, 0, {1200, 900, 400}, {1519, 1519, 1519}},
        {kJorvelDefinition, 50, 0, 1, {1200, 900, 400}, {1674, 1674, 1674}},
        {kJorvelDefinition, 50, 0, 2, {1200, 900, 400}, {1412, 1412, 1412}},
        // Wendrel: one grey value K(T(g - 80)) for L, red, green.
        {kWendrelDefinition, 50, 50, 0, {1200, 900, 400}, {1612, 1612, 1612}},
        {kWendrelDefinition, 50, 50, 1, {1200, 900, 400}, {1748, 1748, 1748}},
        {kWendrelDefinition, 50, 50, 2, {1200, 900, 400}, {1517, 1517, 1517}},
        // Elapsed 0: the peak at 0, so the darkest tones turn brightest: T(0) = 1102,
        // K(1102) = 1117; T(1000) = 18, T(1967) = 1.
        {kWendrelDefinition, 0, 50, 0, {80, 80, 80}, {1117, 1117, 1117}},
        {kWendrelDefinition, 0, 50, 0, {1080, 1080, 1080}, {3, 3, 3}},
        {kWendrelDefinition, 0, 50, 0, {2047, 2047, 2047}, {1, 1, 1}},
        // Elapsed 100: the peak at 2000 hardly reverses anything: T(1967) = 1925 -> 2016.
        {kWendrelDefinition, 100, 50, 0, {80, 80, 80}, {1, 1, 1}},
        {kWendrelDefinition, 100, 50, 0, {2047, 2047, 2047}, {2016, 2016, 2016}},
        // Below 80, Jorvel's red and green methods clamp n - 80 to 0 and read T(0) = 1096
        // (elapsed 0, w = 220) -> 1110; Wendrel reads T(30 - 80) = T(-50) = 0 -> 1, unclamped.
        {kJorvelDefinition, 0, 80, 1, {30, 30, 30}, {1110, 1110, 1110}},
        {kWendrelDefinition, 0, 80, 1, {30, 30, 30}, {1, 1, 1}},
        // A negative method counts as its non-negative remainder: -1 is method 2, not inverted.
        {kJorvelDefinition, 50, 50, -1, {1200, 900, 400}, {996, 1412, 2030}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.filter, c.in, c.elapsed, c.second, c.method), c.expected)
            << c.filter.name << " " << c.elapsed << "/" << c.second << " method " << c.method
            << " on " << c.in[0] << "," << c.in[1] << "," << c.in[2];
}

// Methods 3 to 5 give 2048 - c of methods 0 to 2, clamped (c = 0 becomes 2047).
TEST_F(VesprinTest, MethodsThreeToFiveAreTheNegatives) {
    auto src = samplePixels();
    for (const cFilterDefinition* f : {&kJorvelDefinition, &kWendrelDefinition})
        for (int elapsed : {0, 50, 100})
            for (int method = 0; method < 3; ++method) {
                auto plain = runFilter(f->process, values(*f, elapsed, 100, method), *src);
                auto negative = runFilter(f->process, values(*f, elapsed, 100, method + 3), *src);
                for (int x = 0; x < 8; ++x)
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(pixelAt(*negative, x, 0)[k],
                                  std::min(2048 - pixelAt(*plain, x, 0)[k], 2047))
                            << f->name << " elapsed " << elapsed << " method " << method
                            << " pixel " << x << " channel " << k;
            }
    // The pure red pixel at elapsed 0 and saturation 100 drives green and blue to K(...) = 0.
    EXPECT_EQ(run(kJorvelDefinition, {2047, 0, 0}, 0, 100, 3)[1], 2047);
}

TEST_F(VesprinTest, ProtectValuesChangeNoPixel) {
    auto src = samplePixels();
    for (const cFilterDefinition* f : {&kJorvelDefinition, &kWendrelDefinition}) {
        cFilterValues v = values(*f, 50, 50, 0);
        auto plain = runFilter(f->process, v, *src);
        v.protectShadows = 70;
        v.protectHighlights = 30;
        auto protectedOut = runFilter(f->process, v, *src);
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixelAt(*protectedOut, x, 0), pixelAt(*plain, x, 0)) << f->name << " " << x;
    }
}

} // namespace
