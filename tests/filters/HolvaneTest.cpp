#include "filters/holvane/Holvane.h"
#include "BlurFilterTest.h"
#include "filters/common/FilterIdentity.h"
#include "kernel/ToneCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Members = std::vector<const cFilterDefinition*>;
const Members kNeutral = {&kHolvaneDefinition};
const Members kTinted = {&kCorlithDefinition, &kDravelDefinition, &kEmberthDefinition,
                         &kFennorDefinition};
const Members kAll = {&kHolvaneDefinition, &kCorlithDefinition, &kDravelDefinition,
                      &kEmberthDefinition, &kFennorDefinition};

cFilterValues valuesFor(const cFilterDefinition& d, int colour, int brightness, int blur,
                        int shadows, int highlights) {
    cFilterValues v = d.defaults;
    v.params[0] = colour;
    v.params[1] = brightness;
    v.params[3] = blur;
    v.protectShadows = shadows;
    v.protectHighlights = highlights;
    return v;
}

// The contrast curve at its default 40 is 1024 + trunc(6 * (x - 1024) / 5) for x in 396..799 and
// 1249..1652, where smoothing changes nothing; every expected value below lies there.
// Flat blocks with blur 0 (radius 3, a window of 7) keep their value in the blurred copy.
TEST_F(FilterTest, HolvaneFamilyWorkedValues) {
    struct Case {
        Members members;
        std::array<int, 3> in;
        int colour, brightness, shadows, highlights;
        std::array<int, 3> expected;
    } cases[] = {
        // s = 1350, 1450, 1550, V = 1450; t = 1300, 1400, 1500, L = 1400; D = 1400.
        // Colour 0, w = 30: -100 * 30 / 180 = -16: 1434 * 1384 / 1400 = 1417; 1450;
        // 1466 * 1416 / 1400 = 1482. K: 1495, 1535, 1573.
        {kNeutral, {1300, 1400, 1500}, 0, 100, 0, 0, {1495, 1535, 1573}},
        // Colour 100, w = 130: -13000 / 180 = -72: 1378 * 1328 / 1400 = 1307; 1450;
        // 1522 * 1472 / 1400 = 1600. K: 1363, 1535, 1715.
        {kNeutral, {1300, 1400, 1500}, 100, 100, 0, 0, {1363, 1535, 1715}},
        // Tinted at colour 0, gains 2000: g = L = 1400 = D, so o = s = 1350, 1450, 1550: the
        // image keeps its colours. K: 1415, 1535, 1655.
        {kTinted, {1300, 1400, 1500}, 0, 100, 0, 0, {1415, 1535, 1655}},
        // Grey 800: s = 850, L = 800, D = 1400; g = G * 800 / 2000, o = 850 * g / 1400.
        // Corlith G = 2180, 1700, 1640: g = 872, 680, 656; o = 529, 412, 398; K: 430, 290, 273.
        {{&kCorlithDefinition}, {800, 800, 800}, 60, 100, 0, 0, {430, 290, 273}},
        // Dravel G = 2120, 2300, 1640: g = 848, 920, 656; o = 514, 558, 398; K: 412, 465, 273.
        {{&kDravelDefinition}, {800, 800, 800}, 60, 100, 0, 0, {412, 465, 273}},
        // Emberth G = 1640, 1820, 2420: g = 656, 728, 968; o = 398, 442, 587; K: 273, 326, 500.
        {{&kEmberthDefinition}, {800, 800, 800}, 60, 100, 0, 0, {273, 326, 500}},
        // Fennor G = 2300, 2180, 1700: g = 920, 872, 680; o = 558, 529, 412; K: 465, 430, 290.
        {{&kFennorDefinition}, {800, 800, 800}, 60, 100, 0, 0, {465, 430, 290}},
        // On grey at colour 0 every member gives o = s * t / D: 1522 * 1472 = 2240384.
        // Brightness 0: D = 3000, o = 746, K = 1024 - 333 = 691.
        {kAll, {1472, 1472, 1472}, 0, 0, 0, 0, {691, 691, 691}},
        // Brightness 100: D = 1400, o = 1600, K = 1024 + 691 = 1715.
        {kAll, {1472, 1472, 1472}, 0, 100, 0, 0, {1715, 1715, 1715}},
        // White in white, P the identity: o = 2097 * 2047 / 3000 = 1430; K = 1024 + 487 = 1511,
        // in Holvane at any colour.
        {kAll, {2047, 2047, 2047}, 0, 0, 0, 0, {1511, 1511, 1511}},
        {kNeutral, {2047, 2047, 2047}, 100, 0, 0, 0, {1511, 1511, 1511}},
        // Protect (20, 0): P(2047) = 1944 + 100 + 0 = 2044; o = 2094 * 2044 / 3000 = 1426;
        // K = 1506.
        {kAll, {2047, 2047, 2047}, 0, 0, 20, 0, {1506, 1506, 1506}},
        // Grey 1024, D = 1560 (brightness 90). Protect (0, 0): o = 1074 * 1024 / 1560 = 704;
        // K = 1024 - 384 = 640.
        {kAll, {1024, 1024, 1024}, 0, 90, 0, 0, {640, 640, 640}},
        // Protect (20, 0): P(1024) = 972 + 100 - 24 = 1048; o = 1098 * 1048 / 1560 = 737; K = 680.
        {kAll, {1024, 1024, 1024}, 0, 90, 20, 0, {680, 680, 680}},
        // Protect (0, 100): ramp(0, 100 - 100 / 8 = 88): P(1024) = 901 + 61 = 962;
        // o = 1012 * 962 / 1560 = 624; K = 1024 - 480 = 544.
        {kAll, {1024, 1024, 1024}, 0, 90, 0, 100, {544, 544, 544}},
        // Protect (20, 0) lifts black: P = 100, 1048, 1417; s = 150, 1098, 1467, V = 953;
        // L = 903; w = 30: (820 * 770, 977 * 927, 1038 * 988) / 1400 = 451, 646, 732.
        {kNeutral, {0, 1024, 1408}, 0, 100, 20, 0, {337, 571, 674}},
    };
    for (const Case& c : cases)
        for (const cFilterDefinition* member : c.members) {
            auto source = flatBlock(3, 3, c.in[0], c.in[1], c.in[2]);
            auto result = runFilter(
                member->process,
                valuesFor(*member, c.colour, c.brightness, 0, c.shadows, c.highlights), *source);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_EQ(pixelAt(*result, x, y), c.expected)
                        << member->name << " on " << c.in[0] << "," << c.in[1] << "," << c.in[2]
                        << " colour " << c.colour << " brightness " << c.brightness << " protect "
                        << c.shadows << "/" << c.highlights << " at " << x << "," << y;
        }
}

// The per-pixel formula written plainly for the protect curve off: s from the source, t from a
// copy blurred by the kernel with the given radius.
struct Reference {
    bool tinted;
    std::array<int, 3> gainPerColor;
};

BlockPtr referenceResult(const Reference& ref, const cFilterValues& v, cPixelBlock& source,
                         int radius) {
    // Straight from the kernel, so that the filter's own blur step is checked too.
    BlockPtr blurred = blurredCopy(source, float(radius));
    cToneCurve k;
    k.reset();
    k.ramp(1024, v.params[2] / 4 + 110);
    k.clamp();
    k.smooth(150);
    const int d = 3000 - 16 * v.params[1];
    BlockPtr out(source.emptyCopy());
    out->lockMemory();
    for (int y = 0; y < source.rows(); ++y)
        for (int x = 0; x < source.columns(); ++x) {
            const auto in = pixelAt(source, x, y);
            const auto t = pixelAt(*blurred, x, y);
            const int s[3] = {in[0] + 50, in[1] + 50, in[2] + 50};
            const int lum = (t[0] + 2 * t[1] + t[2]) / 4;
            const int grey = (s[0] + 2 * s[1] + s[2]) / 4;
            const int w = v.params[0] + 30;
            for (int c = 0; c < 3; ++c) {
                int o;
                if (ref.tinted) {
                    const int g = (2000 + ref.gainPerColor[c] * v.params[0]) * lum / 2000;
                    o = s[c] * g / d;
                } else {
                    o = (grey + (s[c] - grey) * w / 180) * (lum + (t[c] - lum) * w / 180) / d;
                }
                setSample(*out, x, y, c, k.lookup(std::min(3048, std::max(-1000, o))));
            }
        }
    return out;
}

TEST_F(FilterTest, HolvaneFamilyMatchesReferenceWithItsBlurRadius) {
    struct Case {
        const cFilterDefinition* member;
        Reference ref;
        int blur, radius;
    } cases[] = {
        {&kHolvaneDefinition, {false, {0, 0, 0}}, 0, 3},
        {&kHolvaneDefinition, {false, {0, 0, 0}}, 100, 28},
        {&kCorlithDefinition, {true, {3, -5, -6}}, 0, 3},
        {&kCorlithDefinition, {true, {3, -5, -6}}, 100, 28},
        {&kEmberthDefinition, {true, {-6, -3, 7}}, 37, 12}, // 37 / 4 + 3
    };
    // Bright bars on a darker, coloured ground, wide enough that radii one apart differ.
    auto source = workingBlock(70, 5, [](int x, int y, int c) {
        return (x / 7) % 2 ? 1700 - 150 * c : 500 + 200 * c + 40 * y;
    });
    for (const Case& c : cases) {
        const cFilterValues v = valuesFor(*c.member, 60, 40, c.blur, 0, 0);
        auto result = runFilter(c.member->process, v, *source);
        auto expected = referenceResult(c.ref, v, *source, c.radius);
        EXPECT_TRUE(sameSamples(*result, *expected)) << c.member->name << " blur " << c.blur;
        EXPECT_FALSE(sameSamples(*result, *referenceResult(c.ref, v, *source, c.radius + 1)))
            << "the fixture tells the radius from the next";
    }
}

TEST(HolvaneFamily, DefinitionsMatchTheirIdentity) {
    for (const cFilterDefinition* d : kAll) {
        const cFilterIdentity* id = findFilterByName(d->name);
        ASSERT_NE(id, nullptr) << d->name;
        EXPECT_EQ(std::string(id->family), "Holvane");
        EXPECT_EQ(id->savedValues, 16);
        EXPECT_EQ(d->controlCount, 4);
        for (int i = 0; i < d->controlCount; ++i) EXPECT_EQ(d->controls[i].param, i);
        // Colour 60, brightness 40, contrast 40; blur 40 in Holvane and 50 in the tinted ones;
        // protect shadows 20.
        const int blur = d == &kHolvaneDefinition ? 40 : 50;
        EXPECT_EQ(d->defaults.params, (std::array<int32_t, 6>{60, 40, 40, blur, 0, 0})) << d->name;
        EXPECT_EQ(d->defaults.protectShadows, 20);
        EXPECT_EQ(d->defaults.protectHighlights, 0);
    }
}

} // namespace
