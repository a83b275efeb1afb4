#include "filters/halvick/Halvick.h"
#include "BlurFilterTest.h"
#include "kernel/Random.h"
#include "kernel/ToneCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using HalvickTest = FilterTest;
using Pixel = std::array<int, 3>;

cFilterValues values(const cFilterDefinition& f, int style, int grain = 50) {
    cFilterValues v = f.defaults;
    v.params[1] = grain;
    v.params[5] = style;
    return v;
}

BlockPtr run(const cFilterDefinition& f, const cFilterValues& v, cPixelBlock& src,
             unsigned seed = 7) {
    Random::seed(seed);
    return runFilter(f.process, v, src);
}

// A black pixel gets gain 100 and only noise: R' = n. At grain 0, n lies in -6..-3 (Brumet,
// sizes 2 and 2) or -18..15 (Ovandre, 12 and 6), so P(n) stays within 100..113 at the protect
// defaults 20/20 (ramp(0, 90), add 100). The brightness curve is 0 there in every style (pivot
// 1448 or below, slope 150 or more), so the result is the style's toning curves at 0, whatever
// the draws: CR(0), CG(0), CB(0) after smoothing.
TEST_F(HalvickTest, BlackPixelShowsTheToningCurvesOfEveryStyle) {
    struct Case {
        const cFilterDefinition& filter;
        int style;
        Pixel expected;
    } cases[] = {
        // ramp(2048, 70) at 0: 2048 - 1433 = 615; ramp(1530, 85): 230 (232 after smoothing
        // meets the clamp at -300); ramp(0, 88): 0, smoothed with the rising side to 68
        {kBrumetDefinition, 0, {615, 232, 68}},
        // ramp(1400, 80): 1400 - 1120 = 280; (1400, 90): 140 -> 158; (1400, 95): 70 -> 112
        {kBrumetDefinition, 1, {280, 158, 112}},
        {kBrumetDefinition, 2, {240, 204, 168}},
        {kBrumetDefinition, 3, {320, 220, 160}},
        {kBrumetDefinition, 4, {73, 77, 84}},
        // ramp(1100, 90): 1100 - 990 = 110; (1100, 85): 165; (1100, 80): 220
        {kBrumetDefinition, 5, {110, 165, 220}},
        {kBrumetDefinition, 6, {110, 165, 220}},
        {kBrumetDefinition, -1, {110, 165, 220}},
        {kOvandreDefinition, 0, {615, 232, 68}},
        {kOvandreDefinition, 1, {615, 383, 61}},
        {kOvandreDefinition, 2, {360, 260, 168}},
        // ramp(0, 90), (0, 91), (0, 92), smoothed at 0 to 70, 70, 71
        {kOvandreDefinition, 3, {70, 70, 71}},
        {kOvandreDefinition, 4, {320, 220, 160}},
        {kOvandreDefinition, 5, {110, 165, 220}},
        {kOvandreDefinition, 6, {110, 165, 220}},
    };
    auto black = flatBlock(1, 1, 0, 0, 0);
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2u, 3u})
            EXPECT_EQ(pixelAt(*run(c.filter, values(c.filter, c.style, 0), *black, seed), 0, 0),
                      c.expected)
                << c.filter.name << " style " << c.style << " seed " << seed;
}

// ---- a slow reference of the whole algorithm, step by step as the filter is described

struct Style {
    int toning[3][2];
    int f, sm, gb, cs, gc;
};

constexpr Style kBrumet0{{{2048, 70}, {1530, 85}, {0, 88}}, 290, 200, 50, 25, 250};
constexpr Style kBrumet3{{{1600, 80}, {1100, 80}, {800, 80}}, 350, 80, 200, 15, 200};
constexpr Style kBrumetOther{{{1100, 90}, {1100, 85}, {1100, 80}}, 550, 80, 30, 15, 350};
constexpr Style kOvandre0{{{2048, 70}, {1530, 85}, {0, 88}}, 290, 200, 50, 0, 350};
constexpr Style kOvandre2{{{1800, 80}, {1300, 80}, {800, 80}}, 150, 200, 100, 0, 200};
constexpr Style kOvandreOther{{{1100, 90}, {1100, 85}, {1100, 80}}, 550, 80, 30, 0, 600};

void rampCurve(cToneCurve& c, int pivot, int slope, int sm) {
    c.reset();
    c.ramp(pivot, slope);
    c.clamp();
    c.smooth(sm);
}

BlockPtr reference(bool ovandre, const Style& st, const cFilterValues& v, cPixelBlock& src,
                   unsigned seed) {
    const int k = std::min(v.scalePercent, 100), step = src.scale;
    cToneCurve p;
    p.reset();
    p.ramp(0, 100 - v.protectShadows / 4 - v.protectHighlights / 4);
    p.add(5 * v.protectShadows);
    p.parabola((1024 - p.lookup(1024)) / 2);
    p.clamp();

    BlockPtr blurred = blurredCopy(src, ovandre ? float((k * 20) / 100) : 20.0f);

    int n1, n2;
    if (ovandre) {
        const int g0 = ((st.gb / step) * v.params[1]) / 50 + 6;
        n1 = std::max((2 * k * g0) / 100, 2);
        n2 = std::max((k * g0) / 100, 2);
    } else {
        const int g = st.gb / step;
        const int w1 = std::max((2 * k * g) / 100, 2), w2 = std::max((k * g) / 100, 2);
        n1 = std::max((v.params[1] * w1) / 50, 2);
        n2 = std::max((v.params[1] * w2) / 50, 2);
    }
    const int t = ovandre ? v.params[2] : v.params[5];
    cToneCurve l, c[3];
    rampCurve(l, 2048 - 15 * v.params[0] - 90 * t, st.f, st.sm);
    for (int ch = 0; ch < 3; ++ch) rampCurve(c[ch], st.toning[ch][0], st.toning[ch][1], st.sm);

    // The loop's bounds are inclusive: the last column and row are computed twice and the
    // second result stays; the draws follow that order.
    BlockPtr out(src.clone());
    out->lockMemory();
    Random::seed(seed);
    for (int j = 0; j <= src.rows(); ++j)
        for (int i = 0; i <= src.columns(); ++i) {
            const int x = std::min(i, src.columns() - 1), y = std::min(j, src.rows() - 1);
            const Pixel in = pixelAt(src, x, y);
            const int lum = (in[0] + 2 * in[1] + in[2]) / 4;
            const int q =
                std::max(int(sampleAt(*blurred, x, y, 1) + sampleAt(*blurred, x, y, 2)) / 2, 1);
            const int s = std::min(std::max(((lum * 2048) / q) * 100 / (lum + 4), 100), st.gc);
            const int gain = ((2048 - lum) * s + 100 * lum) / 2048;
            int n = -3 * n2;
            for (int d = 0; d < 3; ++d) n += Random::draw() % n1;
            int r[3];
            for (int ch = 0; ch < 3; ++ch) r[ch] = n + gain * in[ch] / 100;
            const int m = (r[0] + 2 * r[1] + r[2]) / 4;
            for (int ch = 0; ch < 3; ++ch) {
                int kept = (r[ch] * st.cs + m * (100 - st.cs)) / 100;
                if (kept > 3000) kept = 2000;
                if (kept < -1000) kept = -10;
                setSample(*out, x, y, ch,
                          std::clamp(c[ch].lookup(l.lookup(p.lookup(kept))), 0, 2047));
            }
        }
    return out;
}

// Dark bands between bright ones, wider than the smaller blur radius, with channels far
// apart, so that the blurred copy's radius and channels matter.
BlockPtr testImage(int scale = 1) {
    return makeBlock(
        11, 40 * scale, 5 * scale,
        [](int x, int y, int c) {
            const bool dark = (x / 13) % 2 == 1;
            return dark ? 60 + 9 * x + 250 * c : 1700 + 40 * y - 400 * c;
        },
        scale);
}

// A lone mid-grey spot in the dark: the blurred copy hardly sees it, so its gain reaches the
// cap and its values pass 3000.
BlockPtr spotImage() {
    return workingBlock(21, 5, [](int x, int y, int) { return x == 10 && y == 2 ? 1200 : 60; });
}

TEST_F(HalvickTest, MatchesTheSlowReference) {
    struct Case {
        const char* what;
        bool ovandre;
        Style style;
        cFilterValues values;
        int scale;
        bool spot = false;
    };
    auto with = [](const cFilterDefinition& f, int style, int grain, auto change) {
        cFilterValues v = values(f, style, grain);
        change(v);
        return v;
    };
    auto none = [](cFilterValues&) {};
    const Case cases[] = {
        {"Brumet defaults", false, kBrumet0, kBrumetDefinition.defaults, 1},
        {"Brumet style 3, grain 0, other protect", false, kBrumet3,
         with(kBrumetDefinition, 3, 0,
              [](cFilterValues& v) {
                  v.protectShadows = 0;
                  v.protectHighlights = 60;
                  v.params[0] = 90;
              }),
         1},
        {"Brumet other style, grain 100", false, kBrumetOther,
         with(kBrumetDefinition, 9, 100, none), 1},
        {"Brumet at step 2", false, kBrumet0, kBrumetDefinition.defaults, 2},
        {"Ovandre defaults", true, kOvandre0, kOvandreDefinition.defaults, 1},
        {"Ovandre style 2, grain 0, pivot term 5", true, kOvandre2,
         with(kOvandreDefinition, 2, 0, [](cFilterValues& v) { v.params[2] = 5; }), 1},
        {"Ovandre at scale 50", true, kOvandre0,
         with(kOvandreDefinition, 0, 80, [](cFilterValues& v) { v.scalePercent = 50; }), 1},
        {"Ovandre at step 2", true, kOvandre2, with(kOvandreDefinition, 2, 100, none), 2},
        {"Ovandre other style at brightness 0, a spot", true, kOvandreOther,
         with(kOvandreDefinition, 6, 50, [](cFilterValues& v) { v.params[0] = 0; }), 1, true},
    };
    for (const Case& c : cases) {
        auto src = c.spot ? spotImage() : testImage(c.scale);
        const cFilterDefinition& f = c.ovandre ? kOvandreDefinition : kBrumetDefinition;
        auto expected = reference(c.ovandre, c.style, c.values, *src, 11);
        auto actual = run(f, c.values, *src, 11);
        for (int j = 0; j < src->rows(); ++j)
            for (int i = 0; i < src->columns(); ++i)
                EXPECT_EQ(pixelAt(*actual, i, j), pixelAt(*expected, i, j))
                    << c.what << " at " << i << "," << j;
    }
}

// The grain comes from the process-wide generator: the same seed repeats the picture, another
// seed changes it, even at grain 0 (Brumet's sizes stay at 2, Ovandre's g0 at 6).
TEST_F(HalvickTest, GrainFollowsTheGeneratorAndNeverVanishes) {
    auto src = testImage();
    for (const cFilterDefinition* f : {&kBrumetDefinition, &kOvandreDefinition}) {
        const cFilterValues v = values(*f, 0, 0);
        EXPECT_TRUE(sameSamples(*run(*f, v, *src, 5), *run(*f, v, *src, 5))) << f->name;
        EXPECT_FALSE(sameSamples(*run(*f, v, *src, 5), *run(*f, v, *src, 6))) << f->name;
    }
}

// The pivot term comes from a value that only a loaded blob sets (Brumet's style, Ovandre's
// params[2]); an extreme one must not overflow. Far out the brightness curve is saturated, so
// the result equals that of a large value that computes without overflow.
TEST_F(HalvickTest, ExtremePivotTermsAreSafe) {
    auto src = testImage();
    struct Case {
        const cFilterDefinition& filter;
        int index, extreme, large;
    } cases[] = {
        {kBrumetDefinition, 5, INT_MAX, 30000},
        {kBrumetDefinition, 5, INT_MIN, -30000},
        {kOvandreDefinition, 2, INT_MAX, 30000},
        {kOvandreDefinition, 2, INT_MIN, -30000},
    };
    for (const Case& c : cases) {
        cFilterValues extreme = c.filter.defaults, large = c.filter.defaults;
        extreme.params[c.index] = c.extreme;
        large.params[c.index] = c.large;
        EXPECT_TRUE(sameSamples(*run(c.filter, extreme, *src, 3), *run(c.filter, large, *src, 3)))
            << c.filter.name << " " << c.extreme;
    }
}

} // namespace
