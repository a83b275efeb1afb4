#include "filters/kolvenn/Kolvenn.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { saturation = 0, size = 1, contrast = 2 };
} // namespace param

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int a = v.params[param::size] / 10 + 2;

    // The blur writes only the active area; starting from the source's pixels keeps the rest of
    // the block, which the pixel loop reads too, defined.
    const auto blurred = blurredClone(source, atScale(v, a));

    // The step width divides below: limited to the control's range, whatever a blob holds.
    const int l = std::clamp(v.params[param::contrast], 0, 100) + 1;
    const int saturation = v.params[param::saturation];
    forEachDataPixelInclusive<1>(
        source, destination, {blurred.get()},
        [&](int, int, const cRGB&, const std::array<cRGB, 1>& aux, int out[3]) {
            const int x[3] = {aux[0].r >> 3, aux[0].g >> 3, aux[0].b >> 3};
            const int s = x[0] + x[1] + x[2];
            const int q = l * ((s + 6) / l + (s + 4) / l + (s + 2) / l + s / l);
            const int w = 2 * (s - q / 4);
            const int y[3] = {x[0] + w, x[1] + w, x[2] + w};
            const int m = (y[0] + y[1] + y[2]) / 3;
            for (int c = 0; c < 3; ++c)
                out[c] = 8 * std::clamp(m + ((y[c] - m) * saturation) / 64, 0, 255);
        });
}

} // namespace

const cFilterDefinition kKolvennDefinition = {
    "Kolvenn",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 50, 50, 0, 0, 0}, 0, 0, 100},
    {{sliderControl(param::saturation, "Saturation"), sliderControl(param::size, "Effect Size"),
      sliderControl(param::contrast, "Contrast")}},
    3,
    process,
};
