/*
 * Recolours the image through sine waves of a brightness that is shifted with the distance from
 * the centre. For each pixel, process mixes the sharp and blurred colours, reduces them to 8 bits,
 * adds the radial term with a little noise to their luminance, and uses that sum as the phase of
 * three sines. The area's centre and width are fetched once before the loop, so that separate
 * blocks share one pattern.
 */
#include "filters/pellor/Pellor.h"

#include "filters/common/FilterPixels.h"
#include "kernel/Host.h"
#include "kernel/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { colour = 0, smear = 1, centre = 2, invertRed = 3, type = kPopUpParam };
} // namespace param

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const auto blurred = blurredClone(source, atScale(v, 10));

    // The radial term is centred on the whole filtered area, not on this block.
    cRect area;
    if (cHost* host = kernelHost()) host->filterRect(area);
    const int width = std::max(area.right - area.left, 1); // an empty area must not divide by 0
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    const double w = width;
    const double c0 = 100000 / width;

    const int smear = v.params[param::smear];
    const bool invertRed = v.params[param::invertRed] == 1;
    const int centre = v.params[param::centre];
    const int p = v.params[param::colour] + 30;
    const bool twoTone = v.params[param::type] == 1;
    forEachDataPixelInclusive<1>(
        source, destination, {blurred.get()},
        [&](int x, int y, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            const cRGB& b = aux[0];
            int d0 = ((in.r * (100 - smear) + b.r * smear) / 100) >> 3;
            const int d1 = ((in.g * (100 - smear) + b.g * smear) / 100) >> 3;
            const int d2 = ((in.b * (100 - smear) + b.b * smear) / 100) >> 3;
            // Happens before l is formed, so the inversion changes the phase of all three waves as
            // well as the red amplitude.
            if (invertRed) d0 = 256 - d0;
            const int l = (d2 + 2 * d0 + d1) >> 2;

            // 64 bits: at the corners of large images the squared distance passes 2^31.
            const int64_t dx = x - cx, dy = y - cy;
            const int64_t q = 15 * (dx * dx + dy * dy);
            // Grows with distance until the upper limit. At width 1000, c0 is 100 and a pixel 100
            // away gets about 1029; the limit is reached some 264 pixels out.
            const double f = std::clamp(std::sqrt(double(q)) * 24 / w * 100 + c0, 0.0, 2550.0);
            const int ra = Random::draw() % 4;
            const int rb = Random::draw() % 4;
            const int n = (int(f) + ra + rb - 16) * centre;
            // With centre 15 and f at 2550, the shift is about 25 levels; centre 0 removes it and
            // the noise.
            const double i = std::clamp(n / 1500.0 + l, 0.0, 255.0);

            // A larger p stretches the waves: colour 50 gives p = 80, so i covers about 3.2
            // radians. Brighter channels get a smaller amplitude.
            const int h0 = int(std::sin(i / p + 1) * (255 - (d0 >> 1)));
            const int h1 = int(std::sin(i / p + 2) * (255 - (d1 >> 1)));
            const int h2 = int(std::sin(i / (3 * p)) * (255 - (d2 >> 1)));
            // Negative half-waves end up at 1, so the results span 8 to 2032.
            out[0] = 8 * std::clamp(h0, 1, 254);
            out[1] = 8 * std::clamp(h1, 1, 254);
            out[2] = 8 * std::clamp(h2, 1, 254);
            // Replaces green and blue by multiples of red: 1200 gives blue 600 and green 2047,
            // capped from 2400.
            if (twoTone) {
                out[2] = out[0] >> 1;
                out[1] = std::min(2 * out[0], 2047);
            }
        });
}

} // namespace

const cFilterDefinition kPellorDefinition = {
    "Pellor",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 40, 15, 0, 0, 0}, 0, 0, 100},
    {{sliderControl(param::colour, "Color"), sliderControl(param::smear, "Smear"),
      sliderControl(param::centre, "Center Size"), popUpControl(2, "Pellor Type")}},
    4,
    process,
};
