#include "filters/avelor/Avelor.h"

#include "filters/common/FilterPixels.h"

#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { strength = 0, method = kPopUpParam };
} // namespace param

// The curve of one colour component C for the curve methods: the middle of the range bent up
// or down by how far C lies from the neutral 128; the second curve method adds a dip below 1024
// and a hump above it.
void buildColorCurve(cToneCurve& curve, int component, int strength, bool bumps) {
    curve.reset();
    curve.parabola(((component - 128) * strength) / 10);
    if (bumps) curve.bumps(2 * strength, 1024);
    curve.clamp();
}

void processAvelor(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    cToneCurve protect;
    buildProtectCurve(protect, values, {6, 6, 3, 0, 2});
    const int s = values.params[param::strength];
    const int v = 100 - s;
    const int method = values.params[param::method];
    const std::array<int, 3> tint = values.color;

    std::array<cToneCurve, 3> curves;
    if (method == 4 || method == 5)
        for (std::size_t c = 0; c < 3; ++c) buildColorCurve(curves[c], tint[c], s, method == 5);

    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int samples[3] = {in.r, in.g, in.b};
        const int m[3] = {protect.lookup(in.r), protect.lookup(in.g), protect.lookup(in.b)};
        const int u = (m[0] + m[1] + m[2]) / 3;
        for (std::size_t c = 0; c < 3; ++c) {
            const int p = m[c], C = tint[c];
            switch (method) {
            case 0:
                out[c] = (((p * C) / 255) * s + v * p) / 100;
                break;
            case 1:
                out[c] = (((u * C) / 255) * s + v * p) / 100;
                break;
            case 2:
                out[c] = p + ((C - 128) * s) / 13;
                break;
            case 3:
                out[c] = ((s + 100) * (((120 - s) * p + 8 * s * C) / 120 - 1024)) / 100 + 1024;
                break;
            case 4:
                out[c] = curves[c].lookup(u);
                break;
            case 5:
                out[c] = curves[c].lookup((u + p) / 2);
                break;
            default:
                // A method no pop-up entry offers (a hand-edited blob) leaves the pixel as it is.
                out[c] = samples[c];
                break;
            }
        }
    });
}

constexpr cFilterValues avelorDefaults() {
    cFilterValues v{};
    v.color = {220, 140, 20};
    v.params = {60, 0, 0, 0, 0, 0};
    return v;
}

} // namespace

const cFilterDefinition kAvelorDefinition = {
    "Avelor",
    avelorDefaults(),
    {{sliderControl(param::strength, "Strength"), colorControl("Color"),
      popUpControl(6, "Avelor Method")}},
    3,
    processAvelor,
    true,
};
