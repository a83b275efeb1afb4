/*
 * Turns the brightness of a blurred copy into a sine wave and writes it out in the way the style
 * entry selects. The strength and the style are worked out once per block; the pixel loop then
 * hands the lambda each sharp pixel with its blurred partner. Only style 0 and the fallback read
 * the sharp one.
 */
#include "filters/ilvast/Ilvast.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <cmath>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { contrast = 0, size = 1, style = kPopUpParam };
} // namespace param

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int m = 4 * v.params[param::contrast] + 2;
    const int style = v.params[param::style];

    forEachActivePixelBlurred(
        source, destination, float(atScale(v, v.params[param::size] / 4 + 4)),
        [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            const cRGB& b = aux[0];
            // Blue does not count here, so the lines follow red and green alone.
            const int e = (b.r + b.g) / 2;
            // One full wave spans about 63 levels of e (2 pi / 0.1). Contrast 50 gives m = 202 and
            // a peak of 1010.
            const double h = std::sin(0.1 * e) * m * 5;
            switch (style) {
            case 0: {
                // The peak is 5 * m, so this cuts the wave flat wherever the sine passes 0.2
                // either way, which gives plateaus with steep edges.
                const int line = int(std::clamp(h, double(-m), double(m)));
                out[0] = in.r + line;
                out[1] = in.g + line;
                out[2] = in.b + line;
                break;
            }
            case 1: {
                const int line = int(h) / 2;
                out[0] = b.r + line;
                out[1] = b.g + line;
                out[2] = b.b + line;
                break;
            }
            case 2:
                out[0] = out[1] = out[2] = 3 * int(h) + 1024;
                break;
            case 3: {
                const int line = int(h) + 1024;
                // The 10 keeps the divisor above 0 where the blurred red and green are both 0.
                out[0] = (line * (b.r + 10)) / (e + 10);
                out[1] = (line * (b.g + 10)) / (e + 10);
                out[2] = (line * (b.b + 10)) / (e + 10);
                break;
            }
            default: // a style no pop-up entry offers keeps the source
                out[0] = in.r;
                out[1] = in.g;
                out[2] = in.b;
            }
        });
}

} // namespace

const cFilterDefinition kIlvastDefinition = {
    "Ilvast",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 50, 0, 0, 0, 0}, 0, 0, 100},
    {{sliderControl(param::contrast, "Contrast"), sliderControl(param::size, "Size"),
      popUpControl(4, "Style")}},
    3,
    process,
    true,
};
