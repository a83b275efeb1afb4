#include "filters/xaltor/Xaltor.h"

#include "filters/common/FilterPixels.h"

#include <cstdlib>

namespace {

void processXaltor(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    const int nudge = values.params[0];
    const int saturation = values.params[1];
    const int brightness = values.params[2];
    // The nudge offsets are the same for every pixel.
    const int nudgeR = (40 * nudge - 2000) / 12;
    const int nudgeG = (30 * nudge - 1500) / 12;
    const int nudgeB = (70 * (50 - nudge)) / 12;
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        int r = in.r + nudgeR, g = in.g + nudgeG, b = in.b + nudgeB;
        // A shift, not a division: negative sums round down.
        const int mean = (2 * r + g + b) >> 2;
        r -= mean;
        g -= mean;
        b -= mean;
        const int glow = ((std::abs(r) + std::abs(g) + std::abs(b)) * brightness) / 20;
        out[0] = (r * saturation) / 25 + glow;
        out[1] = (g * saturation) / 25 + glow;
        out[2] = (b * saturation) / 25 + glow;
    });
}

// params[3] and params[4] have no control; they are saved and read by nothing.
constexpr cFilterValues xaltorDefaults() {
    cFilterValues v{};
    v.color = {255, 255, 255};
    v.params = {50, 50, 20, 66, 5, 0};
    return v;
}

} // namespace

const cFilterDefinition kXaltorDefinition = {
    "Xaltor",
    xaltorDefaults(),
    {{{cControlKind::slider, 0, 101, 0},
      {cControlKind::slider, 1, 101, 0},
      {cControlKind::slider, 2, 101, 0}}},
    3,
    processXaltor,
    true,
};
