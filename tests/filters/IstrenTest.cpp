#include "filters/istren/Istren.h"
#include "BlurFilterTest.h"
#include "filters/common/FilterIdentity.h"
#include "kernel/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Members = std::vector<const cFilterDefinition*>;
const Members kNeutral = {&kIstrenDefinition};
const Members kTinted = {&kYorvanDefinition, &kArkolinDefinition, &kBevrastDefinition,
                         &kJaskelDefinition};
const Members kAll = {&kIstrenDefinition, &kYorvanDefinition, &kArkolinDefinition,
                      &kBevrastDefinition, &kJaskelDefinition};

cFilterValues valuesFor(const cFilterDefinition& d, int colour, int brightness, int grain) {
    cFilterValues v = d.defaults;
    v.params[0] = colour;
    v.params[2] = brightness;
    v.params[3] = grain;
    return v;
}

// The grain n of every stored pixel, given the result without grain (8 v per channel); fails the
// test unless n is the same in the three channels and lies in [low, high].
std::vector<int> grainOf(const cPixelBlock& result, const cPixelBlock& base, int low, int high,
                         const std::string& what) {
    std::vector<int> grain;
    for (int y = 0; y < result.rows(); ++y)
        for (int x = 0; x < result.columns(); ++x) {
            const auto out = pixelAt(result, x, y);
            const auto b = pixelAt(base, x, y);
            const int n = out[0] - b[0];
            EXPECT_TRUE(out[1] - b[1] == n && out[2] - b[2] == n && n >= low && n <= high)
                << what << " at " << x << "," << y << ": " << out[0] << " " << out[1] << " "
                << out[2] << " over " << b[0] << " " << b[1] << " " << b[2];
            grain.push_back(n);
        }
    return grain;
}

// Flat blocks keep their value in the smeared copy (the default smear gives radius 10, a window
// of 21). Grain 0 gives n in [-32, -2].
TEST_F(FilterTest, IstrenFamilyWorkedValues) {
    struct Case {
        Members members;
        std::array<int, 3> in;
        int colour, brightness, shadows, highlights;
        std::array<int, 3> expected; // before the grain
    } cases[] = {
        // s = t = 100, 150, 50; m = 10000 / 255 = 39, 22500 / 255 = 88, 2500 / 255 = 9;
        // L = (78 + 88 + 9) / 4 = 43; F = 90.
        // (20 * 39 + 100 * 43) / 120 = 42, 90 * 42 / 45 = 84; (1760 + 4300) / 120 = 50 -> 100;
        // (180 + 4300) / 120 = 37 -> 74.
        {kNeutral, {800, 1200, 400}, 20, 30, 0, 0, {672, 800, 592}},
        // Brightness 0, F = 60: 60 * 42 / 45 = 56, 60 * 50 / 45 = 66, 60 * 37 / 45 = 49.
        {kNeutral, {800, 1200, 400}, 20, 0, 0, 0, {448, 528, 392}},
        // Colour 0 takes L alone in every member: 90 * 43 / 45 = 86.
        {kAll, {800, 1200, 400}, 0, 30, 0, 0, {688, 688, 688}},
        // Yorvan: u = (80 m + O) / 100 = 53, 114, 13; (50 u + 70 * 43) / 120 = 47, 72, 30;
        // then * 90 / 45.
        {{&kYorvanDefinition}, {800, 1200, 400}, 50, 30, 0, 0, {752, 1152, 480}},
        // Arkolin: u = 75, 74, 33; (50 u + 3010) / 120 = 56, 55, 38.
        {{&kArkolinDefinition}, {800, 1200, 400}, 50, 30, 0, 0, {896, 880, 608}},
        // Bevrast: u = 31, 95, 58; (50 u + 3010) / 120 = 38, 64, 49.
        {{&kBevrastDefinition}, {800, 1200, 400}, 50, 30, 0, 0, {608, 1024, 784}},
        // Jaskel: u = 59, 102, 17; (50 u + 3010) / 120 = 49, 67, 32.
        {{&kJaskelDefinition}, {800, 1200, 400}, 50, 30, 0, 0, {784, 1072, 512}},
        // Protect (20, 0): P = 838, 1217, 465; s = 104, 152, 58; m = 42, 90, 13; L = 46;
        // (840 + 4600) / 120 = 45, (1800 + 4600) / 120 = 53, (260 + 4600) / 120 = 40.
        {kNeutral, {800, 1200, 400}, 20, 30, 20, 0, {720, 848, 640}},
        // Protect (0, 100): ramp(0, 100 - 100 / 4 = 75), parabola(128): P = 721, 1024, 380;
        // s = 90, 128, 47; m = 31, 64, 8; L = 33; (620 + 3300) / 120 = 32, 38, 28.
        {kNeutral, {800, 1200, 400}, 20, 30, 0, 100, {512, 608, 448}},
        // s = t = m = L = 255, F = 160: the tinted mix stops at 255, so 2040 + n.
        {kTinted, {2040, 2040, 2040}, 50, 100, 0, 0, {2040, 2040, 2040}},
    };
    Random::seed(1);
    for (const Case& c : cases)
        for (const cFilterDefinition* member : c.members) {
            cFilterValues v = valuesFor(*member, c.colour, c.brightness, 0);
            v.protectShadows = c.shadows;
            v.protectHighlights = c.highlights;
            auto source = flatBlock(6, 6, c.in[0], c.in[1], c.in[2]);
            auto result = runFilter(member->process, v, *source);
            auto base = flatBlock(6, 6, c.expected[0], c.expected[1], c.expected[2]);
            grainOf(*result, *base, -32, -2,
                    std::string(member->name) + " colour " + std::to_string(c.colour) +
                        " brightness " + std::to_string(c.brightness) + " protect " +
                        std::to_string(c.shadows) + "/" + std::to_string(c.highlights));
        }
}

TEST_F(FilterTest, IstrenWithoutTheLimitClampsOnlyAtTheEnd) {
    // 160 * 255 / 45 = 906: 8 * 906 + n is far above 2047.
    auto source = flatBlock(3, 3, 2040, 2040, 2040);
    auto result =
        runFilter(kIstrenDefinition.process, valuesFor(kIstrenDefinition, 50, 100, 0), *source);
    EXPECT_EQ(pixelAt(*result, 1, 1), (std::array<int, 3>{2047, 2047, 2047}));
}

// Grey 800 at colour 0: m = L = 39, 8 * (90 * 39 / 45) = 624 in every member.
TEST_F(FilterTest, IstrenFamilyGrainStaysWithinItsBounds) {
    struct Case {
        int grain, low, high;
        bool reachesEveryValue; // the sum of two draws, over thousands of pixels
    } cases[] = {
        {0, -32, -2, true},      // N1 = N2 = 16
        {100, -208, 222, false}, // N1 = 8 * 27 = 216, N2 = 8 * 13 = 104
    };
    Random::seed(2024);
    for (const Case& c : cases)
        for (int step : {1, 2})
            for (const cFilterDefinition* member : kAll) {
                auto source = makeBlock(
                    11, 64 * step, 64 * step, [](int, int, int) { return 800; }, step);
                auto base = makeBlock(
                    11, 64 * step, 64 * step, [](int, int, int) { return 624; }, step);
                auto result =
                    runFilter(member->process, valuesFor(*member, 0, 30, c.grain), *source);
                const std::string what = std::string(member->name) + " grain " +
                                         std::to_string(c.grain) + " step " + std::to_string(step);
                const auto n = grainOf(*result, *base, c.low, c.high, what);
                const auto [lo, hi] = std::minmax_element(n.begin(), n.end());
                if (c.reachesEveryValue) {
                    for (int value = c.low; value <= c.high; ++value)
                        EXPECT_NE(std::find(n.begin(), n.end(), value), n.end())
                            << what << ": " << value;
                } else {
                    // The sum of two draws spreads over most of the range.
                    EXPECT_LT(*lo, c.low + 60) << what;
                    EXPECT_GT(*hi, c.high - 60) << what;
                }
            }
}

TEST_F(FilterTest, IstrenGrainFollowsTheGenerator) {
    auto source = flatBlock(16, 16, 800, 1200, 400);
    auto render = [&] {
        return runFilter(kYorvanDefinition.process, kYorvanDefinition.defaults, *source);
    };
    Random::seed(5);
    auto first = render();
    auto second = render();
    Random::seed(5);
    auto again = render();
    Random::seed(6);
    auto other = render();
    EXPECT_TRUE(sameSamples(*first, *again)) << "a fixed seed reproduces the grain";
    EXPECT_FALSE(sameSamples(*first, *second)) << "rendering twice draws new grain";
    EXPECT_FALSE(sameSamples(*first, *other));
}

// The per-pixel mix written plainly for the protect curve off: 8 v per channel from the source and
// a copy smeared by the kernel with the given radius.
struct Reference {
    bool tinted;
    std::array<int, 3> offset;
};

BlockPtr referenceWithoutGrain(const Reference& ref, const cFilterValues& v, cPixelBlock& source,
                               int radius) {
    // Straight from the kernel, so that the filter's own blur step is checked too.
    BlockPtr blurred = blurredCopy(source, float(radius));
    BlockPtr out(source.emptyCopy());
    out->lockMemory();
    const int c = v.params[0], f = v.params[2] + 60;
    for (int y = 0; y < source.rows(); ++y)
        for (int x = 0; x < source.columns(); ++x) {
            const auto s = pixelAt(source, x, y);
            const auto t = pixelAt(*blurred, x, y);
            int m[3];
            for (int k = 0; k < 3; ++k) m[k] = (t[k] / 8) * (s[k] / 8) / 255;
            const int lum = (2 * m[0] + m[1] + m[2]) / 4;
            for (int k = 0; k < 3; ++k) {
                const int u = ref.tinted ? (80 * m[k] + ref.offset[k]) / 100 : m[k];
                int mix = f * ((c * u + (120 - c) * lum) / 120) / 45;
                if (ref.tinted) mix = std::min(255, std::max(0, mix));
                setSample(*out, x, y, k, 8 * mix);
            }
        }
    return out;
}

TEST_F(FilterTest, IstrenFamilyMatchesReferenceWithItsSmearRadius) {
    struct Case {
        const cFilterDefinition* member;
        Reference ref;
        int smear, radius;
    } cases[] = {
        {&kIstrenDefinition, {false, {0, 0, 0}}, 0, 3},
        {&kIstrenDefinition, {false, {0, 0, 0}}, 100, 24}, // 28, limited
        {&kBevrastDefinition, {true, {0, 2500, 5100}}, 0, 3},
        {&kBevrastDefinition, {true, {0, 2500, 5100}}, 100, 28},
        {&kJaskelDefinition, {true, {2800, 3200, 1000}}, 63, 18}, // 63 / 4 + 3
    };
    auto source = workingBlock(70, 5, [](int x, int y, int c) {
        return (x / 7) % 2 ? 1700 - 150 * c : 500 + 200 * c + 40 * y;
    });
    for (const Case& c : cases) {
        cFilterValues v = valuesFor(*c.member, 60, 0, 0);
        v.params[1] = c.smear;
        auto result = runFilter(c.member->process, v, *source);
        const std::string what = std::string(c.member->name) + " smear " + std::to_string(c.smear);
        grainOf(*result, *referenceWithoutGrain(c.ref, v, *source, c.radius), -32, -2, what);
        // The fixture tells the radius from the next one.
        EXPECT_FALSE(sameSamples(*referenceWithoutGrain(c.ref, v, *source, c.radius + 1),
                                 *referenceWithoutGrain(c.ref, v, *source, c.radius)))
            << what;
    }
}

TEST(IstrenFamily, DefinitionsMatchTheirIdentity) {
    for (const cFilterDefinition* d : kAll) {
        const cFilterIdentity* id = findFilterByName(d->name);
        ASSERT_NE(id, nullptr) << d->name;
        EXPECT_EQ(std::string(id->family), "Istren");
        EXPECT_EQ(id->savedValues, 16);
        EXPECT_EQ(d->controlCount, 4);
        for (int i = 0; i < d->controlCount; ++i) EXPECT_EQ(d->controls[i].param, i);
        // Colour and grain 20 in Istren, 50 and 30 in the tinted ones; smear and brightness 30.
        const bool neutral = d == &kIstrenDefinition;
        EXPECT_EQ(d->defaults.params,
                  (std::array<int32_t, 6>{neutral ? 20 : 50, 30, 30, neutral ? 20 : 30, 0, 0}))
            << d->name;
        EXPECT_EQ(d->defaults.protectShadows, 0);
        EXPECT_EQ(d->defaults.protectHighlights, 0);
    }
}

} // namespace
