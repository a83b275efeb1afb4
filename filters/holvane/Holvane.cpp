#include "filters/holvane/Holvane.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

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

void processFamily(const cHolvaneMember& member, const cFilterValues& values, cPixelBlock& source,
                   cPixelBlock& destination) {
    const int colour = values.params[0];
    const int brightness = values.params[1];
    const int contrast = values.params[2];
    const int blur = values.params[3];
    const int z = std::min(values.scalePercent, 100);

    cToneCurve protect;
    buildProtectCurve(protect, values.protectShadows, values.protectHighlights, kProtect);

    const auto blurred = blurredActive(source, (z * (blur / 4 + 3)) / 100);

    cToneCurve contrastCurve;
    contrastCurve.reset();
    contrastCurve.ramp(1024, contrast / 4 + 110);
    contrastCurve.clamp();
    contrastCurve.smooth(150);

    auto protected3 = [&](const cRGB& c) {
        return std::array<int, 3>{protect.lookup(c.r), protect.lookup(c.g), protect.lookup(c.b)};
    };
    const int divisor = 3000 - 16 * brightness;
    // Keeps the product inside the contrast curve's domain.
    auto finish = [&](int o) { return contrastCurve.lookup(std::clamp(o, -1000, 3048)); };

    if (member.tinted) {
        std::array<int, 3> gain;
        for (int k = 0; k < 3; ++k) gain[k] = 2000 + member.gainPerColor[k] * colour;
        forEachActivePixelInclusive<1>(
            source, destination, {blurred.get()},
            [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
                const auto t = protected3(aux[0]);
                const int lum = (t[0] + 2 * t[1] + t[2]) / 4;
                const auto p = protected3(in);
                for (int k = 0; k < 3; ++k)
                    out[k] = finish((p[k] + 50) * (gain[k] * lum / 2000) / divisor);
            });
    } else {
        const int share = colour + 30; // of 180
        forEachActivePixelInclusive<1>(
            source, destination, {blurred.get()},
            [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
                auto s = protected3(in);
                for (int& v : s) v += 50;
                const auto t = protected3(aux[0]);
                const int grey = (s[0] + 2 * s[1] + s[2]) / 4;
                const int lum = (t[0] + 2 * t[1] + t[2]) / 4;
                for (int k = 0; k < 3; ++k)
                    out[k] = finish((grey + (s[k] - grey) * share / 180) *
                                    (lum + (t[k] - lum) * share / 180) / divisor);
            });
    }
}

template <const cHolvaneMember& member>
void processMember(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    processFamily(member, values, source, destination);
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
constexpr std::array<cControlSpec, 6> kControls{{{cControlKind::slider, 0, 101, 0},
                                                 {cControlKind::slider, 1, 101, 0},
                                                 {cControlKind::slider, 2, 101, 0},
                                                 {cControlKind::slider, 3, 101, 0}}};

} // namespace

const cFilterDefinition kHolvaneDefinition = {"Holvane", familyDefaults(40),      kControls,
                                              4,         processMember<kHolvane>, true};
const cFilterDefinition kCorlithDefinition = {"Corlith", familyDefaults(50),      kControls,
                                              4,         processMember<kCorlith>, true};
const cFilterDefinition kDravelDefinition = {"Dravel", familyDefaults(50),     kControls,
                                             4,        processMember<kDravel>, true};
const cFilterDefinition kEmberthDefinition = {"Emberth", familyDefaults(50),      kControls,
                                              4,         processMember<kEmberth>, true};
const cFilterDefinition kFennorDefinition = {"Fennor", familyDefaults(50),     kControls,
                                             4,        processMember<kFennor>, true};
