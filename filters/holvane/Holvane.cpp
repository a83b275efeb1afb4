#include "filters/holvane/Holvane.h"

#include "filters/common/Divisor.h"
#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"
#include "kernel/Vectorized.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { colour = 0, brightness = 1, contrast = 2, blur = 3 };
} // namespace param

// What tells the members apart.
struct cHolvaneMember {
    bool tinted;
    // Tinted members: channel k's gain is 2000 + gainPerColor[k] * colour (2000 is neutral).
    std::array<int, 3> gainPerColor;
};

constexpr cHolvaneMember kHolvane{false, {0, 0, 0}};
constexpr cHolvaneMember kCorlith{true, {3, -5, -6}};
constexpr cHolvaneMember kDravel{true, {2, 5, -6}};
constexpr cHolvaneMember kEmberth{true, {-6, -3, 7}};
constexpr cHolvaneMember kFennor{true, {5, 3, -5}};

constexpr cProtectConstants kProtect{4, 8, 5, 0, 2};

// The results of `count` pixels of a row: the loop the compiler vectorises, once per kind of
// member. The tables come as pointers of their own, which no result is written through.
template <bool Tinted>
TINTORA_VECTOR_CLONES void familyRow(const uint16_t* __restrict in,
                                     const uint16_t* __restrict blurred, int32_t* __restrict out,
                                     int count, const int32_t* __restrict protect,
                                     const int32_t* __restrict contrast, const int share,
                                     const cDivisor divisor, const std::array<int, 3> gain) {
    auto P = [protect](int x) { return protect[cToneCurve::toDomain(x)]; };
    // Keeps the product inside the contrast curve's domain.
    auto K = [&](int product) {
        return contrast[std::clamp(divisor.divide(product), -1000, 3048)];
    };
    for (int i = 0; i < count; ++i) {
        const uint16_t* p = in + 3 * i;
        const uint16_t* b = blurred + 3 * i;
        const int t0 = P(b[0]), t1 = P(b[1]), t2 = P(b[2]);
        const int lum = (t0 + 2 * t1 + t2) / 4;
        if constexpr (Tinted) {
            // First the division by 2000, then the product, then the division by D.
            out[3 * i] = K((P(p[0]) + 50) * (gain[0] * lum / 2000));
            out[3 * i + 1] = K((P(p[1]) + 50) * (gain[1] * lum / 2000));
            out[3 * i + 2] = K((P(p[2]) + 50) * (gain[2] * lum / 2000));
        } else {
            const int s0 = P(p[0]) + 50, s1 = P(p[1]) + 50, s2 = P(p[2]) + 50;
            const int grey = (s0 + 2 * s1 + s2) / 4;
            // A division by the constant 180: a multiplication in the vectorised loop.
            auto factor = [&](int v, int mean) { return mean + (v - mean) * share / 180; };
            out[3 * i] = K(factor(s0, grey) * factor(t0, lum));
            out[3 * i + 1] = K(factor(s1, grey) * factor(t1, lum));
            out[3 * i + 2] = K(factor(s2, grey) * factor(t2, lum));
        }
    }
}

void processHolvane(const cHolvaneMember& member, const cFilterValues& values, cPixelBlock& source,
                    cPixelBlock& destination) {
    const int colour = values.params[param::colour];
    cToneCurve protect;
    buildProtectCurve(protect, values, kProtect);

    cToneCurve contrastCurve;
    contrastCurve.reset();
    contrastCurve.ramp(1024, values.params[param::contrast] / 4 + 110);
    contrastCurve.clamp();
    contrastCurve.smooth(150);

    const int share = colour + 30; // w, of 180
    const cDivisor divisor(3000 - 16 * values.params[param::brightness]);
    std::array<int, 3> gain;
    for (int c = 0; c < 3; ++c) gain[std::size_t(c)] = 2000 + member.gainPerColor[c] * colour;
    const auto row = member.tinted ? familyRow<true> : familyRow<false>;
    // The source blurred into the copy that the rows read beside it.
    forEachActiveRowBlurred(source, destination,
                            float(atScale(values, values.params[param::blur] / 4 + 3)),
                            [&](int, int, int count, const uint16_t* in,
                                const std::array<const uint16_t*, 1>& aux, int32_t* out) {
                                row(in, aux[0], out, count, protect.origin(),
                                    contrastCurve.origin(), share, divisor, gain);
                            });
}

// The tinted members blur more by default.
constexpr cFilterValues familyDefaults(int blur) {
    cFilterValues v{};
    v.color = {255, 255, 255};
    v.params = {60, 40, 40, blur, 0, 0};
    v.protectShadows = 20;
    return v;
}

// Colour, brightness, contrast, blur.
constexpr std::array<cControlSpec, 6> kControls{
    {sliderControl(param::colour, "Color"), sliderControl(param::brightness, "Brightness"),
     sliderControl(param::contrast, "Contrast"), sliderControl(param::blur, "Blur")}};

} // namespace

const cFilterDefinition kHolvaneDefinition = {
    "Holvane", familyDefaults(40), kControls, 4, processMember<kHolvane, processHolvane>, true};
const cFilterDefinition kCorlithDefinition = {
    "Corlith", familyDefaults(50), kControls, 4, processMember<kCorlith, processHolvane>, true};
const cFilterDefinition kDravelDefinition = {
    "Dravel", familyDefaults(50), kControls, 4, processMember<kDravel, processHolvane>, true};
const cFilterDefinition kEmberthDefinition = {
    "Emberth", familyDefaults(50), kControls, 4, processMember<kEmberth, processHolvane>, true};
const cFilterDefinition kFennorDefinition = {
    "Fennor", familyDefaults(50), kControls, 4, processMember<kFennor, processHolvane>, true};
