#include "filters/tonecast/Tonecast.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>

namespace {

// The entries of params by what they hold: params[0] is the brightness of Faroth and Gastrel
// and the strength of the others, params[1] Gastrel's contrast and Zeltra's warmth; Tovrin's
// three terms without a control follow.
namespace param {
enum : int {
    brightness = 0,
    strength = 0,
    contrast = 1,
    warmth = 1,
    firstTerm = 2,
    style = kPopUpParam
};
} // namespace param

using cCurves = std::array<cToneCurve, 3>;

// The row of a style table for a style value; the last row serves every value beyond the list.
template <class Row, std::size_t N> const Row& styleRow(const std::array<Row, N>& rows, int style) {
    return style >= 0 && style < int(N) - 1 ? rows[style] : rows[N - 1];
}

// ---- protect curves

void standardProtect(cToneCurve& p, const cFilterValues& v) {
    buildProtectCurve(p, v, {3, 3, 8, 0, 2});
}

// Tovrin measures both protect values from 20, so P is not the identity at 0 and 0.
void tovrinProtect(cToneCurve& p, const cFilterValues& v) {
    const int shadows = v.protectShadows - 20, highlights = v.protectHighlights - 20;
    p.reset();
    p.ramp(0, 100 - shadows / 8 - highlights / 8);
    p.add((3 * shadows) / 2);
    p.parabola((1024 - p.lookup(1024)) / 2);
    p.clamp();
}

// ---- channel curves Q_k: an optional ramp(pivot, slope), a parabola, an optional clamp

struct cChannelCurve {
    int rampPivot, rampSlope; // slope 0: no ramp
    int height;
    bool clamp;
};

void buildChannelCurves(cCurves& q, const std::array<cChannelCurve, 3>& spec) {
    for (int k = 0; k < 3; ++k) {
        q[k].reset();
        if (spec[k].rampSlope != 0) q[k].ramp(spec[k].rampPivot, spec[k].rampSlope);
        q[k].parabola(spec[k].height);
        if (spec[k].clamp) q[k].clamp();
    }
}

// ---- toning curves T_k; each builder answers the drain share f

using cToningBuilder = int (*)(const cFilterValues&, cCurves&);

// Faroth: slopes per style, scaled by brightness + 50.
constexpr std::array<std::array<int, 3>, 5> kFarothSlopes{{
    {200, 250, 400},
    {200, 200, 400},
    {150, 180, 400},
    {300, 300, 450}, // not offered by the pop-up
    {0, 0, 0},       // any other value
}};

int farothToning(const cFilterValues& v, cCurves& t) {
    const int brightness = v.params[param::brightness] + 50;
    const std::array<int, 3>& slopes = styleRow(kFarothSlopes, v.params[param::style]);
    for (int k = 0; k < 3; ++k) {
        t[k].reset();
        t[k].ramp(300, slopes[k] * brightness / 100);
        if (k == 2) t[k].bumps(300, 1024);
        t[k].clamp();
        t[k].smooth(200);
        t[k].smooth(100);
    }
    return 15;
}

int gastrelToning(const cFilterValues& v, cCurves& t) {
    const int pivot = 1774 - 15 * v.params[param::brightness];
    const int slope = 2 * v.params[param::contrast] + 140;
    constexpr int kScale[3][2] = {{2048, 80}, {0, 80}, {0, 50}};
    for (int k = 0; k < 3; ++k) {
        t[k].reset();
        t[k].ramp(pivot, slope);
        t[k].clamp();
        t[k].smooth(100);
        t[k].scale(kScale[k][0], kScale[k][1]);
    }
    return 15;
}

// The curves-first members tone with parabola(height_k); add(lift_k); bumps(bump, 1024); clamp;
// smooth(80).
struct cBumpedToning {
    int drain;
    std::array<int, 3> height, lift;
};

int buildBumpedToning(cCurves& t, const cBumpedToning& row, int bump) {
    for (int k = 0; k < 3; ++k) {
        t[k].reset();
        t[k].parabola(row.height[k]);
        t[k].add(row.lift[k]);
        t[k].bumps(bump, 1024);
        t[k].clamp();
        t[k].smooth(80);
    }
    return row.drain;
}

constexpr std::array<cBumpedToning, 5> kQuindleStyles{{
    {25, {-20, -90, -200}, {0, 0, 0}},
    {50, {40, -120, -330}, {0, 0, 0}},
    {40, {120, 0, 20}, {0, 0, 0}},
    {40, {150, -300, -300}, {0, 0, 0}},
    {40, {0, 0, 0}, {0, 0, 0}}, // any other value
}};

int quindleToning(const cFilterValues& v, cCurves& t) {
    return buildBumpedToning(t, styleRow(kQuindleStyles, v.params[param::style]), 250);
}

// Tovrin: a common height h and channel terms x_k; T_k is parabola(h + x_k); add(x_k / 2).
struct cTovrinStyle {
    int drain, height;
    std::array<int, 3> x;
};

constexpr std::array<cTovrinStyle, 5> kTovrinStyles{{
    {40, 100, {-230, -20, 240}},
    {50, 0, {-150, 40, 180}},
    {25, -100, {-230, -20, 140}},
    {130, -100, {-230, 180, 340}}, // not offered by the pop-up
    {80, -100, {-230, 180, 640}},  // not offered by the pop-up
}};

int tovrinToning(const cFilterValues& v, cCurves& t) {
    const int style = v.params[param::style];
    cTovrinStyle s{40, 0, {}};
    if (style >= 0 && style < int(kTovrinStyles.size())) {
        s = kTovrinStyles[style];
    } else {
        // Any other value takes the terms from three saved values without a control, which a
        // loaded blob may set to anything: limited so that the curve arithmetic cannot
        // overflow; far below the limit every entry is already saturated.
        for (int k = 0; k < 3; ++k)
            s.x[k] = 10 * (std::clamp(v.params[param::firstTerm + k], -1000000, 1000000) - 50);
    }
    cBumpedToning row{s.drain, {}, {}};
    for (int k = 0; k < 3; ++k) {
        row.height[k] = s.height + s.x[k];
        row.lift[k] = s.x[k] / 2;
    }
    return buildBumpedToning(t, row, 150);
}

int zeltraToning(const cFilterValues& v, cCurves& t) {
    return buildBumpedToning(t, {4 * v.params[param::warmth] / 10 + 20, {0, 0, -200}, {0, 0, -100}},
                             250);
}

// ---- the members

enum class cShape {
    drainFirst, // drain, Q and T, then mix with the protected sample
    curvesFirst // Q, drain toward the luminance, T, then blend with the source by the strength
};

struct cTonecastMember {
    cShape shape;
    void (*protect)(cToneCurve&, const cFilterValues&);
    std::array<cChannelCurve, 3> channels;
    cToningBuilder toning;
    std::array<int, 3> mixDivisor; // drain-first: divisors of the final mix
    bool toneBlend;                // curves-first: T applied once more to the blend
};

constexpr std::array<cChannelCurve, 3> kWarmChannels{
    {{0, 0, 150, true}, {0, 0, -150, true}, {1024, 80, 80, true}}};

constexpr cTonecastMember kFaroth{cShape::drainFirst,
                                  standardProtect,
                                  {{{0, 0, -72, false}, {0, 0, -114, false}, {0, 0, 90, false}}},
                                  farothToning,
                                  {6, 6, 6},
                                  false};

constexpr cTonecastMember kGastrel{cShape::drainFirst,
                                   standardProtect,
                                   {{{0, 0, 225, false}, {0, 0, 75, false}, {0, 0, -225, false}}},
                                   gastrelToning,
                                   {6, 6, 11},
                                   false};

constexpr cTonecastMember kQuindle{
    cShape::curvesFirst, standardProtect, kWarmChannels, quindleToning, {}, false};

constexpr cTonecastMember kTovrin{
    cShape::curvesFirst, tovrinProtect, kWarmChannels, tovrinToning, {}, false};

constexpr cTonecastMember kZeltra{cShape::curvesFirst,
                                  standardProtect,
                                  {{{0, 0, 150, true}, {0, 0, -150, true}, {1024, 50, 80, true}}},
                                  zeltraToning,
                                  {},
                                  true};

void processTonecast(const cTonecastMember& member, const cFilterValues& v, cPixelBlock& source,
                     cPixelBlock& destination) {
    cToneCurve protect;
    member.protect(protect, v);
    cCurves q, t;
    buildChannelCurves(q, member.channels);
    const int drain = member.toning(v, t);

    if (member.shape == cShape::drainFirst) {
        forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
            const int s[3] = {protect.lookup(in.r), protect.lookup(in.g), protect.lookup(in.b)};
            const int mean = (s[0] + s[1] + s[2]) / 3;
            for (int k = 0; k < 3; ++k) {
                const int d = mean + (s[k] - mean) * drain / 100;
                const int c = t[k].lookup(q[k].lookup(d));
                out[k] = (3 * s[k] + 5 * c - 2 * mean) / member.mixDivisor[k];
            }
        });
        return;
    }

    const int strength = v.params[param::strength];
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int r[3] = {in.r, in.g, in.b};
        int a[3];
        for (int k = 0; k < 3; ++k) a[k] = q[k].lookup(protect.lookup(r[k]));
        const int lum = (a[0] + 2 * a[1] + a[2]) / 4;
        for (int k = 0; k < 3; ++k) {
            const int c = t[k].lookup(lum + (a[k] - lum) * drain / 100);
            const int m = (c * strength + r[k] * (100 - strength)) / 100;
            out[k] = member.toneBlend ? t[k].lookup(m) : m;
        }
    });
}

constexpr std::array<int32_t, 3> kWhite{255, 255, 255};
constexpr std::array<int32_t, 6> kSpare{1, 50, 50, 50, 50, 50};

} // namespace

const cFilterDefinition kFarothDefinition = {
    "Faroth",
    {kWhite, kSpare, {50, 0, 5, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::brightness, "Brightness"), popUpControl(3, "Style")}},
    2,
    processMember<kFaroth, processTonecast>,
    true,
};

const cFilterDefinition kGastrelDefinition = {
    "Gastrel",
    {kWhite, kSpare, {40, 50, 0, 0, 0, 0}, 0, 0, 100},
    {{sliderControl(param::brightness, "Brightness"), sliderControl(param::contrast, "Contrast")}},
    2,
    processMember<kGastrel, processTonecast>,
    true,
};

const cFilterDefinition kQuindleDefinition = {
    "Quindle",
    {kWhite, kSpare, {80, 0, 5, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::strength, "Strength"), popUpControl(4, "Style")}},
    2,
    processMember<kQuindle, processTonecast>,
    true,
};

const cFilterDefinition kTovrinDefinition = {
    "Tovrin",
    {kWhite, kSpare, {50, 0, 0, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::strength, "Strength"), popUpControl(3, "Style")}},
    2,
    processMember<kTovrin, processTonecast>,
    true,
};

const cFilterDefinition kZeltraDefinition = {
    "Zeltra",
    {kWhite, kSpare, {80, 80, 5, 5, 5, 0}, 50, 50, 100},
    {{sliderControl(param::strength, "Strength"), sliderControl(param::warmth, "Warmth")}},
    2,
    processMember<kZeltra, processTonecast>,
    true,
};
