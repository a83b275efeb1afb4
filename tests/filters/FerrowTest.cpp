#include "filters/ferrow/Ferrow.h"

#include "BlurFilterTest.h"

#include <gtest/gtest.h>

namespace {

cFilterValues ferrow(const cFilterDefinition& f, int contrast, int saturation, int diffuse,
                     std::array<int32_t, 3> color, int shadows = 0, int highlights = 0) {
    cFilterValues v = withParams(f, {{0, contrast}, {1, saturation}, {2, diffuse}});
    v.color = color;
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return v;
}

// Flat blocks: the blurred copy (radius 20) is the source less 6. Protect 0/0: P = ramp(0, 100)
// - 150 + parabola(1024 - 874 = 150): P(0) = 0 (from -150), P(1024) = 1024, P(2047) = 1897,
// P(1500) = 1467, P(1000) = 999, P(500) = 460. Diffuse 50: H = gamma(100),
// H(a) = int((a + 50) / 2098 * 2048); diffuse 0: H = gamma(125), H(0) = 19, H(1024) = 886,
// H(1897) = 1865. Contrast 50: K = bumps(75, 1300), below 1300 centred on 650.
TEST_F(FilterTest, GelvanWorkedValues) {
    expectWorkedValues(
        kGelvanDefinition,
        {
            // m = 1024, bl = 1018: (50 * (1018 * 1024 / 2048 = 509) + 50 * 1024) / 100 = 766,
            // x = H(766) = 796; n = 4 * 796 / 3 = 1061; K = 1061 - int(75 * 0.6001870) = 1016;
            // mean 146, t = ((54, 24, -76) * 83) / 350 + 146 = (158, 151, 128);
            // (1016 * t) / 155 = 1035, 989, 839
            {"defaults", {1024, 1024, 1024}, kGelvanDefinition.defaults, {1035, 989, 839}},
            // t = 155: K(n) itself
            {"a grey colour of 155 is neutral",
             {1024, 1024, 1024},
             ferrow(kGelvanDefinition, 50, 33, 50, {155, 155, 155}),
             {1016, 1016, 1016}},
            // x = (1286, 584, 173), n = 1109: one grey for all three
            {"a coloured pixel turns grey",
             {1500, 800, 300},
             ferrow(kGelvanDefinition, 50, 33, 50, {155, 155, 155}),
             {1072, 1072, 1072}},
            // diffuse 0 skips the glow, contrast 25 leaves K straight: x = H(P(in)) =
            // (1865, 886, 19); n = (3730 + 886 + 19) / 3 = 1545: darkened at both ends, not in
            // the middle, and the mid-tones darker still through the exponent 1.25
            {"protect curve and glow exponent",
             {2047, 1024, 0},
             ferrow(kGelvanDefinition, 25, 33, 0, {155, 155, 155}),
             {1545, 1545, 1545}},
            // mean 85, t = ((170, -85, -85) * 150) / 350 + 85 = (157, 49, 49); m = 1790,
            // bl = 1894: (50 * 1655 + 50 * 1790) / 100 = 1722, x = 1729, n = 2305;
            // K = 2305 -> 2047: 2047 * 157 / 155 = 2073 -> 2047, 2047 * 49 / 155 = 647
            {"saturated tints clamp",
             {1900, 1900, 1900},
             ferrow(kGelvanDefinition, 100, 100, 50, {255, 0, 0}),
             {2047, 647, 647}},
        });
}

TEST_F(FilterTest, RastovWorkedValues) {
    expectWorkedValues(
        kRastovDefinition,
        {
            // m = (1467, 999, 460), bl = (1494, 994, 494): H args (1268, 741, 285) ->
            // x = (1286, 772, 327); n = 3671 / 3 = 1223; K = 1223 - int(75 * 0.2228905) = 1207;
            // t = (60, 0, -60) / 3 + 140 = (160, 140, 120); s = 40:
            // a = 1223 + (63, -451, -896) * 40 / 100 = (1248, 1043, 865);
            // ((1207 * t) / 135 = (1430, 1251, 1072)) * a / 1223 = 1459, 1066, 758
            {"defaults", {1500, 1000, 500}, kRastovDefinition.defaults, {1459, 1066, 758}},
            // s = 100 keeps x; contrast 25: K(n) = n; t = 135: ((n * 135) / 135 * x) / n = x
            {"saturation 85 keeps each channel's own value",
             {1500, 1000, 500},
             ferrow(kRastovDefinition, 25, 85, 50, {135, 135, 135}),
             {1286, 772, 327}},
        });
}

// Only a diffuse below the slider's range brings the tone of black below 3: diffuse -100 makes
// H = gamma(175), H(0) = int((50 / 2098)^1.75 * 2048) = 2, so x = (2, 2, 2) and n = 8 / 3 = 2;
// K(2) = 2, t = 255: ((2 * 255) / 135 = 3) * 2 / 3 = 2, where dividing by n would give 3.
// Diffuse -200: H(0) = 0, n = 0, and the result is 0, not a division by zero.
TEST_F(FilterTest, RastovDarkestTonesDivideBy3) {
    expectWorkedValues(kRastovDefinition,
                       {
                           {"tone 2",
                            {0, 0, 0},
                            ferrow(kRastovDefinition, 50, 85, -100, {255, 255, 255}),
                            {2, 2, 2}},
                           {"tone 0",
                            {0, 0, 0},
                            ferrow(kRastovDefinition, 50, 85, -200, {255, 255, 255}),
                            {0, 0, 0}},
                       });
}

// The whole formula against the filter on a gradient, where the blurred copy differs from the
// source: the blurred sample enters as the blur gives it, the source through P.
TEST_F(FilterTest, FerrowAgreesWithDirectFormula) {
    for (const cFilterDefinition* f : {&kGelvanDefinition, &kRastovDefinition}) {
        const bool gelvan = f == &kGelvanDefinition;
        const std::array<int32_t, 3> color{230, 90, 40};
        const cFilterValues v = ferrow(*f, 70, 40, 60, color, 30, 20);
        cToneCurve p, k, h;
        buildProtectCurve(p, 30, 20, {3, 3, 8, -150, 1});
        k.reset();
        k.bumps(3 * 70 - 75, 1300);
        k.clamp();
        h.reset();
        h.gamma(125 - 60 / 2);
        h.clamp();
        const int mean = (230 + 90 + 40) / 3;
        int tint[3];
        for (int c = 0; c < 3; ++c)
            tint[c] = gelvan ? (color[size_t(c)] - mean) * 90 / 350 + mean
                             : (color[size_t(c)] - mean) / 3 + mean;
        expectPointwiseReference(*f, v, 20, [&](const cRGB& s, const cRGB& b) {
            const int in[3] = {s.r, s.g, s.b}, bl[3] = {b.r, b.g, b.b};
            int x[3];
            for (int c = 0; c < 3; ++c) {
                const int m = p.lookup(in[c]);
                x[c] = h.lookup((60 * (bl[c] * m / 2048) + 40 * m) / 100);
            }
            const int n = (2 * x[0] + x[1] + x[2]) / 3;
            std::array<int, 3> out;
            for (int c = 0; c < 3; ++c)
                out[size_t(c)] = gelvan ? k.lookup(n) * tint[c] / 155
                                        : k.lookup(n) * tint[c] / 135 *
                                              (n + (x[c] - n) * 55 / 100) / std::max(n, 3);
            return out;
        });
    }
}

} // namespace
