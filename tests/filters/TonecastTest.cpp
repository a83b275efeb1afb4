#include "filters/tonecast/Tonecast.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using TonecastTest = FilterTest;
using Pixel = std::array<int, 3>;

// The member's defaults with params[0], params[1] and params[5] replaced.
cFilterValues values(const cFilterDefinition& f, int first, int second, int style) {
    cFilterValues v = f.defaults;
    v.params[0] = first;
    v.params[1] = second;
    v.params[5] = style;
    return v;
}

Pixel run(const cFilterDefinition& f, const cFilterValues& v, const Pixel& in) {
    return singlePixelResult(f, v, in);
}

struct Case {
    const cFilterDefinition& filter;
    cFilterValues values;
    Pixel in, expected;
};

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(run(c.filter, c.values, c.in), c.expected)
            << c.filter.name << " " << c.values.params[0] << "/" << c.values.params[1] << " style "
            << c.values.params[5] << " on " << c.in[0] << "," << c.in[1] << "," << c.in[2];
}

// Drain first: s = P(r) (the identity at 0/0), M = mean, d = M + (s - M) * 15 / 100,
// c = T(Q(d)), result (3s + 5c - 2M) / 6 (Gastrel's blue / 11).
TEST_F(TonecastTest, FarothWorkedValues) {
    const cFilterDefinition& f = kFarothDefinition;
    expectCases({
        // Grey 1024: Q = 1024 - 72, 1024 - 114, 1024 + 90 = 952, 910, 1114. Style 0 at
        // brightness 50 has slopes 2, 2.5, 4 about 300: T(952) = 1575, T(910) = 1706,
        // T(1114) = 1997 after smoothing; (3072 + 5 * 1575 - 2048) / 6 = 1483.
        {f, values(f, 50, 0, 0), {1024, 1024, 1024}, {1483, 1592, 1834}},
        {f, values(f, 50, 0, 1), {1024, 1024, 1024}, {1483, 1423, 1834}},
        {f, values(f, 50, 0, 2), {1024, 1024, 1024}, {1235, 1333, 1834}},
        {f, values(f, 50, 0, 3), {1024, 1024, 1024}, {1739, 1696, 1837}},
        // Any other style: slopes 0, so T_0 = T_1 = 300 and T_2 = 300 + bumps = 368:
        // (1024 + 1500) / 6 = 420; (1024 + 1840) / 6 = 477.
        {f, values(f, 50, 0, 4), {1024, 1024, 1024}, {420, 420, 477}},
        {f, values(f, 50, 0, -1), {1024, 1024, 1024}, {420, 420, 477}},
        // Brightness 0 halves the slopes (1, 1.25, 2): T(952) = 952, T(910) = 1062,
        // T(1114) = 1780; brightness 100 gives 1.5 times (3, 3.75, 6).
        {f, values(f, 0, 0, 0), {1024, 1024, 1024}, {964, 1055, 1654}},
        {f, values(f, 100, 0, 0), {1024, 1024, 1024}, {1739, 1783, 1839}},
        // (1500, 900, 500): M = 966, d = 1046, 957, 897; Q = 975, 844, 985; c = 1614, 1592,
        // 1917: (4500 + 8070 - 1932) / 6 = 1773.
        {f, values(f, 50, 0, 0), {1500, 900, 500}, {1773, 1454, 1525}},
    });
}

TEST_F(TonecastTest, GastrelWorkedValues) {
    const cFilterDefinition& f = kGastrelDefinition;
    expectCases({
        // Pivot 1774 - 600 = 1174, slope 240; Q = 1249, 1099, 799; T before scaling 1354, 994,
        // 283 -> 2048 - 694 * 80 / 100 = 1493, 795, 141; blue (3072 + 705 - 2048) / 11 = 157.
        {f, values(f, 40, 50, 0), {1024, 1024, 1024}, {1414, 833, 157}},
        {f, values(f, 40, 50, 0), {1500, 900, 500}, {1705, 681, 0}},
        // Grey 300: T_1 and T_2 are 0, so green's and blue's sums are both 900 - 600 = 300:
        // green 300 / 6 = 50, blue 300 / 11 = 27; red T_0 = 2048 - 2048 * 80 / 100 = 410.
        {f, values(f, 40, 50, 0), {300, 300, 300}, {391, 50, 27}},
    });
}

// Curves first: s = P(r), a = Q(s), L = (a0 + 2a1 + a2) / 4, d = L + (a - L) * f / 100,
// c = T(d), m = (c * St + r * (100 - St)) / 100; Zeltra answers T(m).
// Grey 1024 at protect 0/0: a = 1174, 874, 1104 (Q_2 = ramp(1024, 80) + parabola 80), L = 1006.
TEST_F(TonecastTest, QuindleWorkedValues) {
    const cFilterDefinition& f = kQuindleDefinition;
    expectCases({
        // f = 25: d = 1048, 973, 1030; T = parabola(-20, -90, -200) + bumps(250): 1049, 840, 836
        {f, values(f, 100, 0, 0), {1024, 1024, 1024}, {1049, 840, 836}},
        {f, values(f, 100, 0, 1), {1024, 1024, 1024}, {1184, 751, 753}},
        {f, values(f, 100, 0, 2), {1024, 1024, 1024}, {1232, 894, 1081}},
        {f, values(f, 100, 0, 3), {1024, 1024, 1024}, {1262, 598, 764}},
        // Other: f = 40, heights 0, only the bumps: d = 1073, 954, 1045 -> 1114, 894, 1062
        {f, values(f, 100, 0, 7), {1024, 1024, 1024}, {1114, 894, 1062}},
        // (1500, 900, 500) at 80: a = 1617, 753, 664, L = 946, c = 1167, 708, 563;
        // m = (1167 * 80 + 1500 * 20) / 100 = 1233, 746, 550.
        {f, values(f, 80, 0, 0), {1500, 900, 500}, {1233, 746, 550}},
    });
}

TEST_F(TonecastTest, TovrinWorkedValues) {
    const cFilterDefinition& f = kTovrinDefinition;
    cFilterValues other = values(f, 100, 0, 9);
    other.params[2] = 60; // x = 100, -100, 0
    other.params[3] = 40;
    other.params[4] = 50;
    expectCases({
        // P at 0/0 is not the identity: ramp(0, 104), add(-30): P(1024) = 1064 - 30 - 5 = 1029,
        // P(2047) = 2048 - 30 = 2018, P(0) = 0. Grey 1024: a = 1178, 880, 1107, L = 1011;
        // style 0 (f = 40): d = 1077, 959, 1049; T = parabola(100 + x); add(x / 2); bumps(150).
        {f, values(f, 100, 0, 0), {1024, 1024, 1024}, {860, 994, 1519}},
        {f, values(f, 100, 0, 0), {0, 0, 0}, {0, 24, 244}},
        {f, values(f, 100, 0, 0), {2047, 2047, 2047}, {1895, 2014, 2047}},
        {f, values(f, 100, 0, 1), {1024, 1024, 1024}, {906, 965, 1345}},
        {f, values(f, 100, 0, 2), {1024, 1024, 1024}, {623, 827, 1149}},
        // Rows not offered by the pop-up: f = 130 and 80.
        {f, values(f, 100, 0, 3), {1024, 1024, 1024}, {890, 922, 1594}},
        {f, values(f, 100, 0, 4), {1024, 1024, 1024}, {764, 1017, 1958}},
        // Other: x_k = 10 * (params[2 + k] - 50); the defaults 0, 5, 5 give -500, -450, -450.
        {f, values(f, 100, 0, 5), {1024, 1024, 1024}, {358, 255, 389}},
        {f, other, {1024, 1024, 1024}, {1252, 777, 1061}},
        // (1500, 900, 500) at 50: s = 1527, 902, 487; c = 1078, 866, 1188;
        // m = (1078 * 50 + 1500 * 50) / 100 = 1289, 883, 844.
        {f, values(f, 50, 0, 0), {1500, 900, 500}, {1289, 883, 844}},
    });
}

TEST_F(TonecastTest, ZeltraWorkedValues) {
    const cFilterDefinition& f = kZeltraDefinition;
    expectCases({
        // Protect 50/50: ramp(0, 68), add(400): P(0) = 400, P(1024) = 1096 - 36 = 1060,
        // P(2047) = 1391 + 400 = 1791. Grey 1024 at 80/80: a = 1209, 911, 1121, L = 1038,
        // f = 320 / 10 + 20 = 52: d = 1126, 972, 1081; c = 1209, 927, 831;
        // m = 1172, 946, 869; T(m) = 1289, 880, 452.
        {f, f.defaults, {1024, 1024, 1024}, {1289, 880, 452}},
        {f, f.defaults, {0, 0, 0}, {44, 23, 0}},
        {f, f.defaults, {2047, 2047, 2047}, {2036, 2030, 1665}},
        {f, f.defaults, {1500, 900, 500}, {1715, 719, 119}},
    });
}

TEST_F(TonecastTest, StrengthZero) {
    auto src = workingBlock(
        5, 3, [](int x, int y, int c) { return (x * 431 + y * 677 + c * 997) % 2048; });
    // Quindle and Tovrin blend with the untouched source: exactly the source, whatever the
    // style and the protect values.
    for (const cFilterDefinition* f : {&kQuindleDefinition, &kTovrinDefinition})
        for (int style : {0, 2, 9}) {
            cFilterValues v = values(*f, 0, 0, style);
            v.protectShadows = 80;
            v.protectHighlights = 10;
            auto out = runFilter(f->process, v, *src);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(pixelAt(*out, x, y), pixelAt(*src, x, y))
                        << f->name << " style " << style << " at " << x << "," << y;
        }
    // Zeltra tones the blend once more: T_k of the source, never the source.
    // T_0 = T_1 = bumps(250): T(1500) = 1742, T(900) = 799; T_2(500) = 29; T(1024) = 1023,
    // T_2(1024) = 725.
    const cFilterDefinition& z = kZeltraDefinition;
    expectCases({
        {z, values(z, 0, 80, 0), {1500, 900, 500}, {1742, 799, 29}},
        {z, values(z, 0, 0, 0), {1024, 1024, 1024}, {1023, 1023, 725}},
    });
}

// Tovrin's style row for other values reads three saved values that no control limits. A
// hostile blob must not overflow the curve arithmetic: far out, the curve is saturated, so
// the result equals that of a large value that computes without overflow.
TEST_F(TonecastTest, TovrinOtherRowWithExtremeSavedValues) {
    const cFilterDefinition& f = kTovrinDefinition;
    for (int extreme : {INT_MAX, INT_MIN}) {
        cFilterValues v = values(f, 100, 0, 9), large = v;
        v.params[2] = v.params[3] = v.params[4] = extreme;
        large.params[2] = large.params[3] = large.params[4] = extreme > 0 ? 2000000 : -2000000;
        for (const Pixel& in : {Pixel{1024, 1024, 1024}, Pixel{300, 1700, 900}})
            EXPECT_EQ(run(f, v, in), run(f, large, in)) << extreme;
    }
}

} // namespace
