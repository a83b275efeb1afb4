#include "filters/harnol/Harnol.h"

#include "filters/common/FilterPixels.h"

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { strength = 0, style = kPopUpParam };
} // namespace param

// Turns the drained samples u into c by the style's cross-terms through Q; a style beyond the
// list leaves u as it is. Each "/" truncates on its own term.
void applyStyle(int style, const cToneCurve& q, const int u[3], int lum, int c[3]) {
    auto Q = [&q](int x) { return q.lookup(x); };
    switch (style) {
    case 0:
        c[0] = Q(u[0]);
        c[1] = Q(u[1]);
        c[2] = Q(c[1] + (u[2] - c[0]) / 3);
        c[0] = c[0] + c[1] / 8 - c[2] / 8;
        break;
    case 1:
        c[0] = Q(2 * u[0] + u[2] / 8 - u[1] / 8 - lum);
        c[1] = Q(c[0] / 8 + u[1] - u[2] / 8);
        c[2] = Q(u[2]);
        break;
    case 2:
        c[0] = Q(u[0]);
        c[1] = Q((u[2] + 2 * u[1]) / 3);
        c[2] = Q(u[2]);
        c[0] = c[0] + c[1] / 4 - c[1] / 3;
        break;
    case 3:
        c[0] = Q(u[0]);
        c[1] = Q(u[1]);
        c[2] = Q((c[1] + 2 * u[2]) / 3);
        break;
    case 4:
        c[0] = Q(u[0]);
        c[1] = Q(u[1]);
        c[2] = Q(u[2] + u[2] / 8 - c[0] / 5);
        c[1] = c[1] + c[0] / 8 - c[2] / 8;
        break;
    case 5:
        c[0] = Q(u[0]);
        c[1] = Q(u[1] + (u[1] - c[0]) / 3);
        c[2] = Q(u[2]);
        c[0] = c[0] + c[1] / 8 - c[2] / 8;
        break;
    case 6:
        c[0] = Q(u[0] + (u[1] - u[2]) / 3);
        c[1] = Q(9 * u[1] / 10);
        c[2] = Q(8 * u[2] / 10);
        c[1] = c[1] + c[0] / 8 - c[2] / 8;
        break;
    default:
        c[0] = u[0];
        c[1] = u[1];
        c[2] = u[2];
        break;
    }
}

void processHarnol(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    // The protect values enter with an offset of 30, so P is not the identity at 0 and 0.
    cToneCurve protect;
    buildProtectCurve(protect, v.protectShadows - 30, v.protectHighlights - 30, {4, 4, 3, 0, 2});

    cToneCurve q;
    q.reset();
    q.parabola(150);
    q.clamp();
    q.smooth(30);

    const int factor = 2 * v.params[param::strength] / 3 + 80;
    const int style = v.params[param::style];
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int s[3] = {protect.lookup(in.r), protect.lookup(in.g), protect.lookup(in.b)};
        const int lum = (s[0] + 2 * s[1] + s[2]) / 4;
        int u[3];
        for (int k = 0; k < 3; ++k) u[k] = lum + (s[k] - lum) * 60 / 100;
        int c[3];
        applyStyle(style, q, u, lum, c);
        const int lum2 = (c[0] + 2 * c[1] + c[2]) / 4;
        for (int k = 0; k < 3; ++k) out[k] = lum2 + (c[k] - lum2) * factor / 50;
    });
}

} // namespace

const cFilterDefinition kHarnolDefinition = {
    "Harnol",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {90, 0, 5, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::strength, "Strength"), popUpControl(7, "Style")}},
    2,
    processHarnol,
    true,
};
