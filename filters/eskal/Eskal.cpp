#include "filters/eskal/Eskal.h"

#include "filters/common/FilterPixels.h"

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { strength = 0, colourSet = kPopUpParam };
} // namespace param

// Low and high end of red, green and blue on the 0..255 scale.
constexpr int kColorSets[7][3][2] = {
    {{0, 255}, {0, 255}, {50, 205}},    {{80, 255}, {40, 235}, {20, 225}},
    {{50, 285}, {0, 255}, {0, 205}},    {{20, 250}, {20, 220}, {-20, 260}},
    {{-30, 285}, {35, 230}, {50, 205}}, {{20, 285}, {50, 230}, {-40, 205}},
    {{50, 230}, {-40, 215}, {20, 285}},
};

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    cToneCurve protect;
    buildProtectCurve(protect, v, {6, 6, 3, 0, 2});
    cToneCurve contrast;
    contrast.reset();
    contrast.ramp(532, 120);
    contrast.clamp();
    contrast.smooth(100);
    contrast.smooth(50);

    // A set the table does not have (a hand-edited blob) is taken as set 0.
    const int set = v.params[param::colourSet] >= 0 && v.params[param::colourSet] < 7
                        ? v.params[param::colourSet]
                        : 0;
    int lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
        lo[c] = 8 * kColorSets[set][c][0];
        hi[c] = 8 * kColorSets[set][c][1];
    }
    const int s = v.params[param::strength];
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int samples[3] = {in.r, in.g, in.b};
        for (int c = 0; c < 3; ++c) {
            const int p = protect.lookup(samples[c]);
            const int mapped = (p * (hi[c] - lo[c])) / 2048 + lo[c];
            out[c] = contrast.lookup((mapped * s + (40 - s) * p) / 40);
        }
    });
}

} // namespace

const cFilterDefinition kEskalDefinition = {
    "Eskal",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {80, 0, 5, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::strength, "Strength"), popUpControl(7, "Color Set")}},
    2,
    process,
    true,
};
