#include "filters/ferrow/Ferrow.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { contrast = 0, saturation = 1, diffuse = 2 };
} // namespace param

using cTint = std::array<int, 3>;

// Gelvan: the saturation slider sets how far the tint lies from its grey mean.
cTint gelvanTint(const std::array<int32_t, 3>& color, int saturation) {
    const int mean = (color[0] + color[1] + color[2]) / 3;
    cTint t;
    for (std::size_t c = 0; c < 3; ++c) t[c] = ((color[c] - mean) * (saturation + 50)) / 350 + mean;
    return t;
}

// Rastov: the tint keeps a third of its saturation.
cTint rastovTint(const std::array<int32_t, 3>& color, int) {
    const int mean = (color[0] + color[1] + color[2]) / 3;
    cTint t;
    for (std::size_t c = 0; c < 3; ++c) t[c] = (color[c] - mean) / 3 + mean;
    return t;
}

// The results from the contrast-mapped tone k, the tint, the tone n and the channels x.
// Gelvan: a tint value of 155 is neutral, and the picture's own colour is gone.
void gelvanResult(int k, const cTint& t, int, const int[3], int, int out[3]) {
    for (std::size_t c = 0; c < 3; ++c) out[c] = (k * t[c]) / 155;
}

// Rastov: a tint value of 135 is neutral; the slider sets how much of each channel's own value
// stays beside the tone. Below 3 the tone divides by 3, never by 0 or less.
void rastovResult(int k, const cTint& t, int n, const int x[3], int saturation, int out[3]) {
    const int s = saturation + 15;
    const int z = std::max(n, 3);
    for (std::size_t c = 0; c < 3; ++c) {
        const int a = n + ((x[c] - n) * s) / 100;
        out[c] = (((k * t[c]) / 135) * a) / z;
    }
}

struct cFerrowMember {
    cTint (*tint)(const std::array<int32_t, 3>& color, int saturation);
    void (*result)(int k, const cTint& t, int n, const int x[3], int saturation, int out[3]);
};

constexpr cFerrowMember kGelvan{gelvanTint, gelvanResult};
constexpr cFerrowMember kRastov{rastovTint, rastovResult};

void processFerrow(const cFerrowMember& member, const cFilterValues& values, cPixelBlock& source,
                   cPixelBlock& destination) {
    const int contrast = values.params[param::contrast];
    const int saturation = values.params[param::saturation];
    const int diffuse = values.params[param::diffuse];

    cToneCurve protect;
    buildProtectCurve(protect, values, {3, 3, 8, -150, 1});
    const cTint tint = member.tint(values.color, saturation);

    // Contrast 25 leaves it straight; above, it darkens below 1300 and brightens above.
    cToneCurve contrastCurve;
    contrastCurve.reset();
    contrastCurve.bumps(3 * contrast - 75, 1300);
    contrastCurve.clamp();
    // Exponent 1.25 at diffuse 0: the mid-tones darken even without the glow.
    cToneCurve glow;
    glow.reset();
    glow.gamma(125 - diffuse / 2);
    glow.clamp();

    forEachActivePixelBlurred(
        source, destination, float(atScale(values, 20)),
        [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            const int samples[3] = {in.r, in.g, in.b};
            const int soft[3] = {aux[0].r, aux[0].g, aux[0].b};
            int x[3];
            // The blurred sample enters as the blur gives it, without the protect curve.
            for (std::size_t c = 0; c < 3; ++c) {
                const int m = protect.lookup(samples[c]);
                x[c] = glow.lookup((diffuse * ((soft[c] * m) / 2048) + (100 - diffuse) * m) / 100);
            }
            // Weights 2, 1, 1 over 3: the tone is lifted by a third.
            const int n = std::clamp((2 * x[0] + x[1] + x[2]) / 3, -1000, 3000);
            member.result(contrastCurve.lookup(n), tint, n, x, saturation, out);
        });
}

constexpr std::array<cControlSpec, 6> kFerrowControls{
    {sliderControl(param::contrast, "Contrast"), sliderControl(param::saturation, "Saturation"),
     sliderControl(param::diffuse, "Diffuse"), colorControl("Color")}};

// params[3] and params[4] have no control; they are saved and read by nothing.
constexpr cFilterValues ferrowDefaults(int saturation, std::array<int32_t, 3> color) {
    cFilterValues v{};
    v.color = color;
    v.params = {50, saturation, 50, 0, 0, 0};
    return v;
}

} // namespace

const cFilterDefinition kGelvanDefinition = {
    "Gelvan", ferrowDefaults(33, {200, 170, 70}),    kFerrowControls,
    4,        processMember<kGelvan, processFerrow>, true,
};

const cFilterDefinition kRastovDefinition = {
    "Rastov", ferrowDefaults(25, {200, 140, 80}),    kFerrowControls,
    4,        processMember<kRastov, processFerrow>, true,
};
