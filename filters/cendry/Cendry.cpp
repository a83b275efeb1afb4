/*
 * Computes the look on the negative of the picture. For each pixel, the inverted sample is mixed
 * with its product with the inverted blur and passed through the glow curve; a weighted mean then
 * goes through the contrast curve, is tinted, gets the colour differences back and is inverted
 * again. The curves and the tint are built once, before the pixel loop.
 */
#include "filters/cendry/Cendry.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { contrast = 0, saturation = 1, diffuse = 2, method = kPopUpParam };
} // namespace param

// Tint factors: a base colour pulled a third of the way towards its own mean.
struct cTint {
    int t[3];
};

cTint tintForMethod(int method) {
    // Any method other than 0 and 1 takes the values of method 2.
    const int cr = method == 0 ? 200 : (method == 1 ? 140 : 80);
    const int cb = method == 0 ? 80 : (method == 1 ? 140 : 200);
    const int base[3] = {cr, 140, cb};
    const int mean = (cr + 140 + cb) / 3;
    cTint tint;
    // Method 0 has the base 200, 140, 80 with mean 140, which gives 160, 140, 120.
    for (int c = 0; c < 3; ++c) tint.t[c] = mean + (base[c] - mean) / 3;
    return tint;
}

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    cToneCurve protect;
    buildProtectCurve(protect, v, {6, 6, 3, 0, 1});
    const cTint tint = tintForMethod(v.params[param::method]);

    cToneCurve contrast;
    contrast.reset();
    // The amount is 0 at contrast 25 and negative below it; the default 70 gives 225.
    contrast.bumps(5 * v.params[param::contrast] - 125, 1300);
    contrast.clamp();
    // Entries whose gamma base is negative (inverted blue beyond the 5/4 scale) hold 0.
    cToneCurve glow;
    glow.reset();
    glow.gamma(125 - v.params[param::diffuse] / 2);
    glow.clamp();

    const int diffuse = v.params[param::diffuse];
    // Divided by 60 below, so saturation 25 keeps the colour differences as they are and higher
    // values widen them.
    const int s = v.params[param::saturation] + 35;
    forEachActivePixelBlurred(
        source, destination, float(atScale(v, 20)),
        [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            // The larger blue scale can pass the top of the range: 2000 becomes 2047 - 2500 =
            // -453.
            const int a[3] = {2047 - protect.lookup(in.r), 2047 - protect.lookup(in.g),
                              2047 - (5 * protect.lookup(in.b)) / 4};
            const int b[3] = {2047 - protect.lookup(aux[0].r), 2047 - protect.lookup(aux[0].g),
                              2047 - protect.lookup(aux[0].b)};
            int x[3];
            for (int c = 0; c < 3; ++c)
                x[c] =
                    glow.lookup((diffuse * ((b[c] * a[c]) / 2048) + (100 - diffuse) * a[c]) / 100);
            const int n = std::clamp((2 * x[0] + x[1] + x[2]) >> 2, -1000, 3000);
            // Keeps the divisor below positive when the mean is zero or negative.
            const int z = std::max(n, 3);
            const int kn = contrast.lookup(n);
            for (int c = 0; c < 3; ++c) {
                const int vc = n + ((x[c] - n) * s) / 60;
                // With kn, n and vc all 1000 and a tint of 160, this is 2047 - 1032 = 1015.
                out[c] = 2047 - (((kn * tint.t[c]) / 155) * vc) / z;
            }
        });
}

} // namespace

const cFilterDefinition kCendryDefinition = {
    "Cendry",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {70, 80, 50, 33, 1, 0}, 25, 25, 100},
    {{sliderControl(param::contrast, "Contrast"), sliderControl(param::saturation, "Saturation"),
      sliderControl(param::diffuse, "Diffuse"), popUpControl(3, "Cendry Method")}},
    4,
    process,
    true,
};
