#include "filters/xaltor/Xaltor.h"

#include "filters/common/FilterPixels.h"
#include "kernel/Vectorized.h"

#include <cstdlib>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { nudge = 0, saturation = 1, brightness = 2 };
} // namespace param

// What every pixel of one run shares.
struct cXaltorRun {
    int nudgeR, nudgeG, nudgeB, saturation, brightness;
};

// The results of `count` pixels of a row: the loop the compiler vectorises.
TINTORA_VECTOR_CLONES
void xaltorRow(const uint16_t* __restrict in, int32_t* __restrict out, int count,
               const cXaltorRun& run) {
    const cXaltorRun k = run;
    for (int i = 0; i < count; ++i) {
        int r = in[3 * i] + k.nudgeR, g = in[3 * i + 1] + k.nudgeG, b = in[3 * i + 2] + k.nudgeB;
        // A shift, not a division: negative sums round down.
        const int mean = (2 * r + g + b) >> 2;
        r -= mean;
        g -= mean;
        b -= mean;
        const int glow = ((std::abs(r) + std::abs(g) + std::abs(b)) * k.brightness) / 20;
        out[3 * i] = (r * k.saturation) / 25 + glow;
        out[3 * i + 1] = (g * k.saturation) / 25 + glow;
        out[3 * i + 2] = (b * k.saturation) / 25 + glow;
    }
}

void processXaltor(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    const int nudge = values.params[param::nudge];
    // The nudge offsets are the same for every pixel.
    const cXaltorRun run{(40 * nudge - 2000) / 12, (30 * nudge - 1500) / 12,
                         (70 * (50 - nudge)) / 12, values.params[param::saturation],
                         values.params[param::brightness]};
    forEachActiveRowInclusive<0>(source, destination, {},
                                 [&](int, int, int count, const uint16_t* in,
                                     const std::array<const uint16_t*, 0>&,
                                     int32_t* out) { xaltorRow(in, out, count, run); });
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
    {{sliderControl(param::nudge, "Nudge Colors"), sliderControl(param::saturation, "Saturation"),
      sliderControl(param::brightness, "Brightness")}},
    3,
    processXaltor,
    true,
};
