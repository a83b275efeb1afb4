#include "filters/vesprin/Vesprin.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The entries of params by what they hold.
namespace param {
// params[1] is the saturation of Jorvel and the steepness of Wendrel.
enum : int { elapsed = 0, saturation = 1, steepness = 1, method = kPopUpParam };
} // namespace param

struct cVesprinMember {
    bool keepsColour; // Jorvel: the channels' differences from the grey source carry through
    int fixedSlope;   // the tent's slope w, or 0 when w = params[1] + 140
};

constexpr cVesprinMember kJorvel{true, 220};
constexpr cVesprinMember kWendrel{false, 0};

void processVesprin(const cVesprinMember& member, const cFilterValues& v, cPixelBlock& source,
                    cPixelBlock& destination) {

    // The tent peaks at 20 * elapsed time and falls with the slope w / 100 on both sides.
    const int peak = 20 * v.params[param::elapsed];
    const int w = member.fixedSlope != 0 ? member.fixedSlope : v.params[param::steepness] + 140;
    cToneCurve tent;
    tent.reset();
    for (int x = 0; x <= 2047; ++x) tent.set(x, std::max(2048 - std::abs(x - peak) * w / 100, 0));
    tent.gamma(200);
    tent.clamp();
    tent.smooth(25);

    cToneCurve contrast;
    contrast.reset();
    contrast.ramp(1024, 120);
    contrast.clamp();
    contrast.smooth(120);

    // The grey source is 0 luminance, 1 red, 2 green; methods 3 to 5 invert.
    const int method = v.params[param::method];
    const int grey = (method % 3 + 3) % 3;
    const bool inverted = method > 2;
    const int saturation = v.params[param::saturation];
    auto T = [&tent](int x) { return tent.lookup(x); };
    auto K = [&contrast](int x) { return contrast.lookup(x); };

    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int r[3] = {in.r, in.g, in.b};
        const int lum = (2 * r[0] + r[1] + r[2]) / 4;
        int c[3];
        if (!member.keepsColour) {
            const int g = grey == 0 ? lum : r[grey - 1];
            c[0] = c[1] = c[2] = K(T(g - 80));
        } else if (grey == 0) {
            const int t = T(lum - 80);
            for (int k = 0; k < 3; ++k) c[k] = K(t + (r[k] - lum) * saturation / 80);
        } else {
            // Red keeps the differences; green reverses them, towards the complements.
            const int g = r[grey - 1];
            const int sign = grey == 1 ? 1 : -1;
            for (int k = 0; k < 3; ++k) {
                const int n = g + sign * ((r[k] - g) * saturation / 140);
                c[k] = K(T(clampWorking(n - 80)));
            }
        }
        for (int k = 0; k < 3; ++k) out[k] = inverted ? 2048 - c[k] : c[k];
    });
}

constexpr cFilterValues kVesprinDefaults{
    {255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 50, 0, 0, 0, 0}, 0, 0, 100};
constexpr std::array<cControlSpec, 6> kVesprinControls{
    {sliderControl(param::elapsed, "Elapsed Time"), sliderControl(param::saturation, "Saturation"),
     popUpControl(6, "Vesprin Method")}};

} // namespace

const cFilterDefinition kJorvelDefinition = {
    "Jorvel", kVesprinDefaults, kVesprinControls, 3, processMember<kJorvel, processVesprin>, true};

const cFilterDefinition kWendrelDefinition = {
    "Wendrel", kVesprinDefaults, kVesprinControls, 3, processMember<kWendrel, processVesprin>,
    true};
