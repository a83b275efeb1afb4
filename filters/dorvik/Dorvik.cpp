#include "filters/dorvik/Dorvik.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { size = 0, strength = 1, method = kPopUpParam };
} // namespace param

// The pixel of the block at image position (x, y); positions outside repeat the edge.
cRGB pixelAt(const cPixelBlock& block, int x, int y) {
    cPixelCursor c;
    return readRGB(block.cursor(c, x, y));
}

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int k = std::min(v.scalePercent, 100);
    const int m = v.params[param::size] / 10 + 2;
    const int reach = (v.params[param::strength] * m) / 10;
    const int method = v.params[param::method];

    // Every destination pixel is written below, so it is not prefilled.
    const auto blurred = blurredClone(source, (k * m) / 100);

    auto shift = [&](int c) {
        return std::clamp((k * (((c - 1024) * reach) / 2000)) / 100, -50, 50);
    };
    const cPixelBlock& map = *blurred;
    forEachDataPixelInclusive<1>(
        source, destination, {blurred.get()},
        [&](int x, int y, const cRGB&, const std::array<cRGB, 1>& aux, int out[3]) {
            const int d0 = shift(aux[0].r), d1 = shift(aux[0].g), d2 = shift(aux[0].b);
            if (method < 2 || method > 4) {
                // Method 0 reads the blurred copy; 1 and unknown methods the source.
                const cRGB p = pixelAt(method == 0 ? map : source, x + d0, y + d0);
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
                return;
            }
            const int s[3] = {pixelAt(map, x + d0, y + d0).r, pixelAt(map, x - d1, y + d1).g,
                              pixelAt(map, x + d2, y - d2).b};
            const int mean = (s[0] + s[1] + s[2]) / 3;
            const int spread =
                std::abs(s[0] - mean) + std::abs(s[1] - mean) + std::abs(s[2] - mean);
            for (int c = 0; c < 3; ++c) {
                const int tinted = (spread * s[c]) / (mean + 3);
                out[c] = method == 2 ? (spread + tinted) / 2 : method == 3 ? 2048 - spread : tinted;
            }
        });
}

} // namespace

const cFilterDefinition kDorvikDefinition = {
    "Dorvik",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {25, 50, 0, 0, 0, 0}, 0, 0, 100},
    {{sliderControl(param::size, "Size"), sliderControl(param::strength, "Strength"),
      popUpControl(5, "Stylize Method")}},
    3,
    process,
};
