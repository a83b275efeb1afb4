#include "filters/cendry/Cendry.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues cendry(int contrast, int saturation, int diffuse, int method, int shadows = 0,
                     int highlights = 0) {
    cFilterValues v =
        withParams(kCendryDefinition, {{0, contrast}, {1, saturation}, {2, diffuse}, {5, method}});
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return v;
}

// Flat blocks: the blurred copy (radius 20, window 41, whose single-precision reciprocal is
// below 1/41) is the source less 1 per pass, 6 in all. Protect 0/0 makes P the identity.
// H = gamma(100): h(t) = int((t + 50) / 2098 * 2048); K = bumps(225, 1300).
TEST_F(FilterTest, CendryWorkedValues) {
    expectWorkedValues(
        kCendryDefinition,
        {
            // a = (1047, 847, 2047 - 5*800/4 = 1047), b = (1053, 853, 1253);
            // H args (50*(b*a/2048) + 50*a)/100 = (792, 599, 843) -> x = (821, 633, 871);
            // n = (1642 + 633 + 871) >> 2 = 786; K(786) = 786 - int(225*(1 - (136/650)^2)) = 571;
            // s = 60 so v = x; tint 140: y = (571*140/155 = 515) * x / 786 = (537, 414, 570).
            {"method 1 adds no cast, saturation 25 keeps x",
             {1000, 1200, 800},
             cendry(70, 25, 50, 1),
             {2047 - 537, 2047 - 414, 2047 - 570}},
            // as above, s = 35: v = 786 + (x - 786)*35/60 = (806, 697, 835);
            // tint (160, 140, 120): 571*t/155 = (589, 515, 442); y = (603, 456, 469).
            {"method 0, saturation 0 keeps 35/60 of the colour",
             {1000, 1200, 800},
             cendry(70, 0, 50, 0),
             {2047 - 603, 2047 - 456, 2047 - 469}},
            // s = 115: v = (853, 493, 948); tint (120, 140, 160): 571*t/155 = (442, 515, 589);
            // y = (479, 323, 710).
            {"method 2 tints the other way",
             {1000, 1200, 800},
             cendry(70, 80, 50, 2),
             {2047 - 479, 2047 - 323, 2047 - 710}},
            // blue 2047: a2 = 2047 - 10235/4 = -511, b2 = 2047 - 2041 = 6; H arg
            // (50*(-3066/2048 = -1) + 50*-511)/100 = -256, a negative gamma base: H = 0 -> x2 = 0;
            // x = (821, 821, 0), n = 2463 >> 2 = 615, K(615) = 615 - int(225*(1-(35/650)^2)) = 391;
            // y = (353 * (821, 821, 0)) / 615 = (471, 471, 0).
            {"negative inverted blue has a glow of 0",
             {1000, 1000, 2047},
             cendry(70, 25, 50, 1),
             {2047 - 471, 2047 - 471, 2047}},
            // defaults with protect 25/25: P = ramp(0, 92) + 75 + parabola(1024 - P(1024) = 1):
            // P(in) = (1001, 1185, 817), P(blurred) = (995, 1179, 811);
            // a = (1046, 862, 1026), b = (1052, 868, 1236) -> x = (820, 647, 851); n = 784,
            // K(784) = 569; s = 115: v = (853, 522, 912); tint (160, 140, 120): y = (638, 341,
            // 511).
            {"defaults honour the protect curve",
             {1000, 1200, 800},
             kCendryDefinition.defaults,
             {2047 - 638, 2047 - 341, 2047 - 511}},
        });
}

// The whole formula, directly from its definition, against the filter on a gradient.
TEST_F(FilterTest, CendryAgreesWithDirectFormula) {
    const cFilterValues v = cendry(60, 40, 70, 0, 30, 20);
    cToneCurve p, k, h;
    buildProtectCurve(p, 30, 20, {6, 6, 3, 0, 1});
    k.reset();
    k.bumps(5 * 60 - 125, 1300);
    k.clamp();
    h.reset();
    h.gamma(125 - 70 / 2);
    h.clamp();
    const int tint[3] = {160, 140, 120};
    expectPointwiseReference(kCendryDefinition, v, 20, [&](const cRGB& s, const cRGB& b) {
        const int in[3] = {s.r, s.g, s.b}, bl[3] = {b.r, b.g, b.b};
        int x[3];
        for (int c = 0; c < 3; ++c) {
            const int a = c == 2 ? 2047 - 5 * p.lookup(in[c]) / 4 : 2047 - p.lookup(in[c]);
            const int ib = 2047 - p.lookup(bl[c]);
            x[c] = h.lookup((70 * (ib * a / 2048) + 30 * a) / 100);
        }
        const int n = (2 * x[0] + x[1] + x[2]) >> 2;
        std::array<int, 3> out;
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] =
                2047 - k.lookup(n) * tint[c] / 155 * (n + (x[c] - n) * 75 / 60) / std::max(n, 3);
        return out;
    });
}

} // namespace
