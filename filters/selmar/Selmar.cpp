#include "filters/selmar/Selmar.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { saturation = 0, contrast = 1 };
} // namespace param

void processSelmar(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    const int saturation = values.params[param::saturation];
    const int contrast = values.params[param::contrast];
    cToneCurve protect;
    buildProtectCurve(protect, values, {3, 4, 5, -150, 2});

    // The multiplication by 8 first, the division by 3 last: a grey colour c gives 8c/3 to
    // every channel, a pure brightening.
    const std::array<int32_t, 3>& color = values.color;
    const int mean = (color[0] + color[1] + color[2]) / 3;
    std::array<int, 3> offset;
    for (std::size_t c = 0; c < 3; ++c) offset[c] = (8 * (2 * color[c] - mean)) / 3;

    // Slope 100 (none added) at contrast 0, 300 at 100; smoothed most in the middle.
    cToneCurve contrastCurve;
    contrastCurve.reset();
    contrastCurve.ramp(1200, 2 * contrast + 100);
    contrastCurve.clamp();
    contrastCurve.smooth(3 * std::min(contrast, 130 - contrast) + 10);

    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int p[3] = {protect.lookup(in.r), protect.lookup(in.g), protect.lookup(in.b)};
        const int w = (p[0] + p[1] + p[2]) / 3;
        // Even saturation 100 keeps only 100/120 of each colour difference.
        for (std::size_t c = 0; c < 3; ++c)
            out[c] = contrastCurve.lookup(offset[c] + ((p[c] - w) * saturation) / 120 + w);
    });
}

// params[2] to params[4] have no control; they are saved and read by nothing.
constexpr cFilterValues selmarDefaults() {
    cFilterValues v{};
    v.color = {100, 80, 50};
    v.params = {30, 40, 0, 0, 0, 0};
    v.protectShadows = 10;
    v.protectHighlights = 10;
    return v;
}

} // namespace

const cFilterDefinition kSelmarDefinition = {
    "Selmar",
    selmarDefaults(),
    {{sliderControl(param::saturation, "Saturation"), sliderControl(param::contrast, "Contrast"),
      colorControl("Color")}},
    3,
    processSelmar,
    true,
};
