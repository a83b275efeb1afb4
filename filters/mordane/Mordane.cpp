/*
 * Runs each pixel through tone curves that are built per block from constant tables. A member
 * record holds three methods, each with four recipes; processMordane picks the method, replays its
 * recipes onto fresh curves with apply, and then only looks values up per pixel. A channel passes
 * the protect curve, its own channel curve and the shared toning curve in that order, and is
 * finally blended with its protected value by the strength.
 */
#include "filters/mordane/Mordane.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"

#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { strength = 0, method = kPopUpParam };
} // namespace param

// One shaping operation of a tone curve, so that each method's curves are written as data.
enum class cOp { none, ramp, parabola, bumps, scale, clamp, smooth };

// The default op does nothing, so a recipe with fewer than five steps leaves its remaining slots
// without effect. What a and b mean depends on the op; parabola and smooth take only a, clamp
// neither.
struct cStep {
    cOp op = cOp::none;
    int a = 0, b = 0;
};

using cRecipe = std::array<cStep, 5>;

// Steps run in array order, each on what the previous one left in the curve, so reordering a
// recipe changes the look. The curve must already hold its starting values.
void apply(cToneCurve& curve, const cRecipe& recipe) {
    for (const cStep& s : recipe) {
        switch (s.op) {
        case cOp::none:
            break;
        case cOp::ramp:
            curve.ramp(s.a, s.b);
            break;
        case cOp::parabola:
            curve.parabola(s.a);
            break;
        case cOp::bumps:
            curve.bumps(s.a, s.b);
            break;
        case cOp::scale:
            curve.scale(s.a, s.b);
            break;
        case cOp::clamp:
            curve.clamp();
            break;
        case cOp::smooth:
            curve.smooth(s.a);
            break;
        }
    }
}

// The toning curve A and the channel curves B (red), C (green) and D (blue) of one method.
struct cMethodCurves {
    cRecipe a, b, c, d;
};

struct cMordaneMember {
    int highlightDivisor; // of the protect curve
    std::array<cMethodCurves, 3> methods;
};

// Five empty steps: the curve stays as reset and clamp left it.
constexpr cRecipe kIdentity{};

// In all three methods only blue has a channel curve of its own; red and green are shaped by the
// toning curve alone.
constexpr cMordaneMember kKestral{
    6,
    {{
        {{{{cOp::ramp, 0, 200},
           {cOp::parabola, -300},
           {cOp::clamp},
           {cOp::smooth, 80},
           {cOp::smooth, 180}}},
         kIdentity,
         kIdentity,
         {{{cOp::parabola, 280}}}},
        {{{{cOp::ramp, 0, 120},
           {cOp::bumps, 200, 724},
           {cOp::clamp},
           {cOp::smooth, 80},
           {cOp::smooth, 180}}},
         kIdentity,
         kIdentity,
         {{{cOp::parabola, 180}}}},
        {{{{cOp::ramp, 0, 230},
           {cOp::bumps, 250, 724},
           {cOp::clamp},
           {cOp::smooth, 80},
           {cOp::smooth, 180}}},
         kIdentity,
         kIdentity,
         {{{cOp::parabola, 180}}}},
    }},
};

// Mirvane's curves get no clamp after their operations: entries may leave 0..2047 until the
// blend's final clamp.
constexpr cRecipe kMirvaneRed{{{cOp::parabola, -150}, {cOp::scale, 0, 106}, {cOp::smooth, 60}}};

constexpr cMordaneMember kMirvane{
    1,
    {{
        {{{{cOp::parabola, 100}, {cOp::bumps, 100, 1024}}},
         kMirvaneRed,
         {{{cOp::bumps, -90, 1024}}},
         {{{cOp::parabola, 80}, {cOp::bumps, -80, 1024}, {cOp::scale, 0, 80}, {cOp::smooth, 60}}}},
        {{{{cOp::parabola, 300}}},
         kMirvaneRed,
         {{{cOp::bumps, -90, 1024}}},
         {{{cOp::parabola, 200}, {cOp::scale, 400, 70}, {cOp::smooth, 60}}}},
        {{{{cOp::parabola, 200}, {cOp::bumps, 70, 1024}}},
         kMirvaneRed,
         {{{cOp::bumps, -190, 1024}}},
         {{{cOp::parabola, 150}, {cOp::scale, 750, 35}, {cOp::smooth, 60}}}},
    }},
};

// The curves are rebuilt on each call and only read inside the pixel loop.
void processMordane(const cMordaneMember& member, const cFilterValues& v, cPixelBlock& source,
                    cPixelBlock& destination) {
    cToneCurve protect;
    buildProtectCurve(protect, v, {6, member.highlightDivisor, 3, 0, 2});

    std::array<cToneCurve, 4> curves; // A, B, C, D
    // The recipes modify a curve rather than define it, so every curve needs this start before
    // apply runs.
    for (cToneCurve& c : curves) {
        c.reset();
        c.clamp();
    }
    const int method = v.params[param::method];
    // Keeps a stored method outside the table from indexing past it; the four curves then stay at
    // their starting state.
    if (method >= 0 && method < int(member.methods.size())) {
        const cMethodCurves& m = member.methods[method];
        apply(curves[0], m.a);
        apply(curves[1], m.b);
        apply(curves[2], m.c);
        apply(curves[3], m.d);
    }
    const cToneCurve& toning = curves[0];

    const int strength = v.params[param::strength];
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int s[3] = {protect.lookup(in.r), protect.lookup(in.g), protect.lookup(in.b)};
        for (int k = 0; k < 3; ++k) {
            // Index 0 is the toning curve, hence k + 1 for the channel's own. The channel curve
            // must come first, as its result is the input of the toning curve.
            const int c = toning.lookup(curves[k + 1].lookup(s[k]));
            // Blends with the protected value, not the raw source, so strength 0 still shows the
            // protect curve. With strength 80, c = 1500 and s = 1000 the result is 1400.
            out[k] = (c * strength + s[k] * (100 - strength)) / 100;
        }
    });
}

constexpr cFilterValues kMordaneDefaults{
    {255, 255, 255}, {1, 50, 50, 50, 50, 50}, {80, 0, 5, 5, 5, 0}, 0, 0, 100};
// The pop-up's 3 entries must match the size of methods; a further entry would have no curves.
constexpr std::array<cControlSpec, 6> kMordaneControls{
    {sliderControl(param::strength, "Strength"), popUpControl(3, "Mordane Method")}};

} // namespace

const cFilterDefinition kKestralDefinition = {
    "Kestral", kMordaneDefaults, kMordaneControls, 2, processMember<kKestral, processMordane>,
    true};

const cFilterDefinition kMirvaneDefinition = {
    "Mirvane", kMordaneDefaults, kMordaneControls, 2, processMember<kMirvane, processMordane>,
    true};
