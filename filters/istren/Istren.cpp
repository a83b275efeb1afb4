/*
 * Multiplies each pixel by its blurred counterpart, then mixes, brightens and grains the product;
 * one routine serves all five looks. A constant member record says whether the tint branch runs
 * and with which offsets, and processMember ties that record to processIstren for each definition.
 * Per block, the protect curve, the blurred copy and the grain sizes are prepared first, since the
 * pixel lambda reads them all. The arithmetic runs on 8-bit values and returns to the finer pixel
 * scale at the end.
 */
#include "filters/istren/Istren.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"
#include "kernel/Random.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { colour = 0, smear = 1, brightness = 2, grain = 3 };
} // namespace param

// What tells the members apart.
struct cIstrenMember {
    // Tinted members compress each channel to 80 percent and lift it by offset[k] / 100, keep
    // the colour mix within 0..255 and do not limit the smear radius.
    bool tinted;
    // In hundredths of an 8-bit level: 4400 lifts a channel by 44, so a full channel becomes (80 *
    // 255 + 4400) / 100 = 248.
    std::array<int, 3> offset;
};

constexpr cIstrenMember kIstren{false, {0, 0, 0}};
constexpr cIstrenMember kYorvan{true, {2200, 4400, 600}};
constexpr cIstrenMember kArkolin{true, {4400, 400, 2600}};
constexpr cIstrenMember kBevrast{true, {0, 2500, 5100}};
constexpr cIstrenMember kJaskel{true, {2800, 3200, 1000}};

constexpr cProtectConstants kProtect{4, 4, 5, 0, 2};
constexpr int kNeutralMaxRadius = 24;

// Eight times the quotient, which is at least 2: even grain 0 leaves some grain.
int grainSize(int quotient) {
    return 8 * std::max(quotient, 2);
}

void processIstren(const cIstrenMember& member, const cFilterValues& values, cPixelBlock& source,
                   cPixelBlock& destination) {
    cToneCurve protect;
    buildProtectCurve(protect, values, kProtect);

    int radius = atScale(values, values.params[param::smear] / 4 + 3);
    // The limit applies after scaling. Where scaling changes nothing, smear 100 gives 100 / 4 + 3
    // = 28, which is cut to 24 here, while tinted members keep 28.
    if (!member.tinted) radius = std::min(radius, kNeutralMaxRadius);
    const auto blurred = blurredClone(source, radius);

    const int grain = values.params[param::grain];
    const int spread = grainSize(atScale(values, grain / 4 + 2));
    // Roughly the middle of the sum of two draws, subtracted below so that the grain both darkens
    // and lightens. Unscaled, grain 30 gives spread 72 and offset 64.
    const int offset = 2 * grainSize(atScale(values, grain / 8 + 1));
    const int colour = values.params[param::colour];
    const int factor = values.params[param::brightness] + 60; // brightness + 60, of 45

    forEachDataPixelInclusive<1>(
        source, destination, {blurred.get()},
        [&](int, int, const cRGB& in, const std::array<cRGB, 1>& aux, int out[3]) {
            const int s[3] = {protect.lookup(in.r) / 8, protect.lookup(in.g) / 8,
                              protect.lookup(in.b) / 8};
            const cRGB& b = aux[0];
            const int t[3] = {protect.lookup(b.r) / 8, protect.lookup(b.g) / 8,
                              protect.lookup(b.b) / 8};
            int m[3];
            // Dividing by 255 keeps the product in 8 bits: 128 * 128 / 255 = 64, while 255 leaves
            // the other factor unchanged.
            for (int k = 0; k < 3; ++k) m[k] = t[k] * s[k] / 255;
            const int d1 = Random::draw();
            const int d2 = Random::draw();
            // A single n serves all three channels, so the grain has no colour of its own.
            const int n = d1 % spread + d2 % spread - offset;
            // Taken from the product before the tint, so colour 0 gives a plain grey even in the
            // tinted members.
            const int lum = (2 * m[0] + m[1] + m[2]) / 4;
            for (int k = 0; k < 3; ++k) {
                const int u = member.tinted ? (80 * m[k] + member.offset[k]) / 100 : m[k];
                // The colour share is out of 120, so even colour 100 keeps a sixth of luminance.
                // Brightness 30 makes the factor 90 / 45, a doubling.
                int v = factor * ((colour * u + (120 - colour) * lum) / 120) / 45;
                if (member.tinted) v = std::clamp(v, 0, 255);
                out[k] = n + 8 * v;
            }
        });
}

// Istren has less colour and grain by default than the tinted members.
constexpr cFilterValues familyDefaults(int colour, int grain) {
    cFilterValues v{};
    v.color = {255, 255, 255};
    v.params = {colour, 30, 30, grain, 0, 0};
    return v;
}

// Colour, smear, brightness, grain.
constexpr std::array<cControlSpec, 6> kControls{
    {sliderControl(param::colour, "Color"), sliderControl(param::smear, "Smear"),
     sliderControl(param::brightness, "Brightness"), sliderControl(param::grain, "Grain")}};

} // namespace

const cFilterDefinition kIstrenDefinition = {"Istren", familyDefaults(20, 20), kControls, 4,
                                             processMember<kIstren, processIstren>};
const cFilterDefinition kYorvanDefinition = {"Yorvan", familyDefaults(50, 30), kControls, 4,
                                             processMember<kYorvan, processIstren>};
const cFilterDefinition kArkolinDefinition = {"Arkolin", familyDefaults(50, 30), kControls, 4,
                                              processMember<kArkolin, processIstren>};
const cFilterDefinition kBevrastDefinition = {"Bevrast", familyDefaults(50, 30), kControls, 4,
                                              processMember<kBevrast, processIstren>};
const cFilterDefinition kJaskelDefinition = {"Jaskel", familyDefaults(50, 30), kControls, 4,
                                             processMember<kJaskel, processIstren>};
