/*
 * Checks single entries of a tone curve after one shaping call. Each case starts from a newly
 * reset curve, applies its own function and looks up one input, so no case depends on another. The
 * inputs sit at limits, pivots and table ends, where rounding and clamping show.
 */
#include "kernel/ToneCurve.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// One shaping call with the input to look up and the entry it must give; the name also becomes
// part of the test's name, so it must be unique and alphanumeric.
struct CurveCase {
    const char* name;
    std::function<void(cToneCurve&)> shape;
    int x;
    int expected;
};

class ToneCurveCases : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ToneCurveCases, EntryAfterShaping) {
    cToneCurve t;
    // Reset makes the curve an identity, which the expected values build on: adding 5 turns the
    // last entry, 4094, into 4099, and looking up 9000 lands there.
    t.reset();
    GetParam().shape(t);
    EXPECT_EQ(t.lookup(GetParam().x), GetParam().expected);
}

// Ramp and scale work around a pivot: ramp(100, 50) at 3 is 100 + (-97 * 50 / 100) = 100 - 48 =
// 52. The gamma entries fit 2048 * ((x + 50) / 2098) ^ (g / 100), so x = -51 is the first input
// with a negative base. Parabola 383 at 907 comes to just under 1285 and is truncated.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ToneCurveCases,
    ::testing::Values(
        CurveCase{"clampBelow", [](cToneCurve& t) { t.clamp(); }, -1, 0},
        CurveCase{"clampTop", [](cToneCurve& t) { t.clamp(); }, 2047, 2047},
        CurveCase{"clampAbove", [](cToneCurve& t) { t.clamp(); }, 2048, 2047},
        CurveCase{"clampEnd", [](cToneCurve& t) { t.clamp(); }, 4094, 2047},
        CurveCase{"rampIdentityLimitedTo2048", [](cToneCurve& t) { t.ramp(0, 100); }, 3000, 2048},
        CurveCase{"rampBelowZero", [](cToneCurve& t) { t.ramp(0, 100); }, -5, 0},
        CurveCase{"rampHalf", [](cToneCurve& t) { t.ramp(100, 50); }, 0, 50},
        CurveCase{"rampTruncatesTowardZero", [](cToneCurve& t) { t.ramp(100, 50); }, 3, 52},
        CurveCase{"scaleHalf", [](cToneCurve& t) { t.scale(1000, 50); }, 2000, 1500},
        CurveCase{"scaleLimited", [](cToneCurve& t) { t.scale(0, 300); }, 1000, 2048},
        CurveCase{"parabolaTop", [](cToneCurve& t) { t.parabola(100); }, 1024, 1124},
        CurveCase{"parabolaEnds", [](cToneCurve& t) { t.parabola(100); }, 0, 0},
        CurveCase{"parabolaOtherEnd", [](cToneCurve& t) { t.parabola(100); }, 2048, 2048},
        CurveCase{"parabolaNegativeOutside", [](cToneCurve& t) { t.parabola(100); }, -1024, -1324},
        // In single precision this entry would be 1285.
        CurveCase{"parabolaDouble907", [](cToneCurve& t) { t.parabola(383); }, 907, 1284},
        CurveCase{"bumpsLow", [](cToneCurve& t) { t.bumps(100, 1024); }, 512, 412},
        CurveCase{"bumpsHigh", [](cToneCurve& t) { t.bumps(100, 1024); }, 1536, 1636},
        CurveCase{"bumpsSplitUnchanged", [](cToneCurve& t) { t.bumps(100, 1024); }, 1024, 1024},
        CurveCase{"bumpsOutside", [](cToneCurve& t) { t.bumps(100, 1024); }, 2048, 2048},
        CurveCase{"gammaZero", [](cToneCurve& t) { t.gamma(100); }, 0, 48},
        CurveCase{"gamma2048", [](cToneCurve& t) { t.gamma(100); }, 2048, 2048},
        CurveCase{"gammaNegativeBaseStoresZero", [](cToneCurve& t) { t.gamma(150); }, -51, 0},
        CurveCase{"gammaSquare", [](cToneCurve& t) { t.gamma(200); }, 1000, 512},
        CurveCase{"smoothInterior", [](cToneCurve& t) { t.smooth(2); }, 100, 100},
        // The taps past the ends repeat the end entries instead of reading past the table.
        CurveCase{"smoothTopEnd", [](cToneCurve& t) { t.smooth(2); }, 4094, 4092},
        CurveCase{"smoothBottomEnd", [](cToneCurve& t) { t.smooth(2); }, -2048, -2046},
        CurveCase{"addThenLookupOutsideDomain", [](cToneCurve& t) { t.add(5); }, 9000, 4099},
        CurveCase{"setOutsideDomainLandsOnEdge", [](cToneCurve& t) { t.set(-9000, 7); }, -2048, 7}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST(ToneCurve, LookupBeforeAnyShapeIsSafe) {
    // No reset here: a newly built curve must already answer a lookup.
    cToneCurve t;
    EXPECT_EQ(t.lookup(0), 0);
}
} // namespace
