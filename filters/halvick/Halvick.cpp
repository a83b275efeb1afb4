#include "filters/halvick/Halvick.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"
#include "kernel/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { brightness = 0, grain = 1, pivot = 2, style = kPopUpParam };
} // namespace param

struct cHalvickStyle {
    std::array<std::array<int, 2>, 3> toning; // pivot and slope of the red, green, blue curves
    int contrast;                             // slope f of the brightness curve
    int smoothing;                            // sm
    int grainBase;                            // gb
    int colourShare;                          // cs: percent of each channel's own value kept
    int gainCap;                              // gc
};

// Grain sizes: the range N1 of each of the three draws and the offset N2.
struct cGrain {
    int n1, n2;
};

using cGrainRule = cGrain (*)(int grainBase, int grain, int step, int k);

int atLeast2(int v) {
    return std::max(v, 2);
}

cGrain brumetGrain(int grainBase, int grain, int step, int k) {
    const int g = grainBase / step;
    const int w1 = atLeast2((2 * k * g) / 100);
    const int w2 = atLeast2((k * g) / 100);
    return {atLeast2((grain * w1) / 50), atLeast2((grain * w2) / 50)};
}

// Grain 0 still leaves g0 = 6: Ovandre's grain never vanishes.
cGrain ovandreGrain(int grainBase, int grain, int step, int k) {
    const int g0 = ((grainBase / step) * grain) / 50 + 6;
    return {atLeast2((2 * k * g0) / 100), atLeast2((k * g0) / 100)};
}

struct cHalvickMember {
    std::array<cHalvickStyle, 7> styles; // 0..5, then the row for any other value
    bool radiusFollowsScale;             // blur radius (k * 20) / 100 instead of 20
    cGrainRule grain;
    int pivotParam; // the params entry whose value t moves the brightness pivot by 90 * t
};

constexpr cHalvickMember kBrumet{
    {{
        {{{{2048, 70}, {1530, 85}, {0, 88}}}, 290, 200, 50, 25, 250},
        {{{{1400, 80}, {1400, 90}, {1400, 95}}}, 320, 200, 50, 30, 100},
        {{{{1200, 80}, {1000, 80}, {800, 80}}}, 200, 200, 50, 15, 400},
        {{{{1600, 80}, {1100, 80}, {800, 80}}}, 350, 80, 200, 15, 200},
        {{{{0, 95}, {0, 100}, {0, 108}}}, 200, 200, 50, 15, 250},
        {{{{1100, 90}, {1100, 85}, {1100, 80}}}, 550, 80, 80, 40, 160},
        {{{{1100, 90}, {1100, 85}, {1100, 80}}}, 550, 80, 30, 15, 350},
    }},
    false,
    brumetGrain,
    param::style,
};

// A colour share of 0 gives every channel the grey m: Ovandre's black-and-white print.
constexpr cHalvickMember kOvandre{
    {{
        {{{{2048, 70}, {1530, 85}, {0, 88}}}, 290, 200, 50, 0, 350},
        {{{{2048, 70}, {1530, 75}, {0, 80}}}, 320, 200, 50, 0, 250},
        {{{{1800, 80}, {1300, 80}, {800, 80}}}, 150, 200, 100, 0, 200},
        {{{{0, 90}, {0, 91}, {0, 92}}}, 310, 200, 100, 0, 200},
        {{{{1600, 80}, {1100, 80}, {800, 80}}}, 350, 80, 200, 0, 200},
        {{{{1100, 90}, {1100, 85}, {1100, 80}}}, 550, 80, 80, 0, 100},
        {{{{1100, 90}, {1100, 85}, {1100, 80}}}, 550, 80, 30, 0, 600},
    }},
    true,
    ovandreGrain,
    param::pivot,
};

void buildCurve(cToneCurve& c, int pivot, int slope, int smoothing) {
    c.reset();
    c.ramp(pivot, slope);
    c.clamp();
    c.smooth(smoothing);
}

// Above 3000 becomes 2000 and below -1000 becomes -10: the print's character, kept as it is.
int foldExtremes(int v) {
    return v > 3000 ? 2000 : (v < -1000 ? -10 : v);
}

void processHalvick(const cHalvickMember& member, const cFilterValues& v, cPixelBlock& source,
                    cPixelBlock& destination) {
    const int k = std::min(v.scalePercent, 100);
    const int step = source.scale;

    cToneCurve protect;
    buildProtectCurve(protect, v, {4, 4, 5, 0, 2});

    const std::unique_ptr<cPixelBlock> blurred =
        blurredClone(source, member.radiusFollowsScale ? (k * 20) / 100 : 20);

    const int style = v.params[param::style];
    const cHalvickStyle& row = member.styles[style >= 0 && style < 6 ? std::size_t(style) : 6];
    const cGrain grain = member.grain(row.grainBase, v.params[param::grain], step, k);

    // A blob may carry any t; beyond this range the brightness ramp is saturated anyway.
    const int64_t pivot = 2048 - 15 * int64_t(v.params[param::brightness]) -
                          90 * int64_t(v.params[member.pivotParam]);
    cToneCurve brightness, red, green, blue;
    buildCurve(brightness, int(std::clamp<int64_t>(pivot, -1000000, 1000000)), row.contrast,
               row.smoothing);
    buildCurve(red, row.toning[0][0], row.toning[0][1], row.smoothing);
    buildCurve(green, row.toning[1][0], row.toning[1][1], row.smoothing);
    buildCurve(blue, row.toning[2][0], row.toning[2][1], row.smoothing);
    const cToneCurve* toning[3] = {&red, &green, &blue};

    const int cs = row.colourShare;
    forEachDataPixelInclusive<1>(
        source, destination, {blurred.get()},
        [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            const int y = (in.r + 2 * in.g + in.b) / 4;
            const int q = std::max((aux[0].g + aux[0].b) / 2, 1);
            int s = ((y * 2048) / q) * 100 / (y + 4);
            s = std::min(std::max(s, 100), row.gainCap);
            const int gain = ((2048 - y) * s + 100 * y) / 2048;

            const int d1 = Random::draw();
            const int d2 = Random::draw();
            const int d3 = Random::draw();
            const int n = d1 % grain.n1 + d2 % grain.n1 + d3 % grain.n1 - 3 * grain.n2;

            const int c[3] = {n + gain * in.r / 100, n + gain * in.g / 100, n + gain * in.b / 100};
            const int m = (c[0] + 2 * c[1] + c[2]) / 4;
            for (int ch = 0; ch < 3; ++ch) {
                const int kept = foldExtremes((c[ch] * cs + m * (100 - cs)) / 100);
                out[ch] = toning[ch]->lookup(brightness.lookup(protect.lookup(kept)));
            }
        });
}

constexpr std::array<cControlSpec, 6> kHalvickControls{
    {sliderControl(param::brightness, "Brightness"), sliderControl(param::grain, "Grain"),
     popUpControl(6, "Halvick Style")}};

} // namespace

const cFilterDefinition kBrumetDefinition = {
    "Brumet",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {40, 50, 0, 0, 0, 0}, 20, 20, 100},
    kHalvickControls,
    3,
    processMember<kBrumet, processHalvick>,
};

const cFilterDefinition kOvandreDefinition = {
    "Ovandre",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {40, 50, 0, 20, 0, 0}, 20, 20, 100},
    kHalvickControls,
    3,
    processMember<kOvandre, processHalvick>,
};
