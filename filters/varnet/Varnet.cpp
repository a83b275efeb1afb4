#include "filters/varnet/Varnet.h"

#include "filters/common/FilterFamily.h"
#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { strength = 0, method = kPopUpParam };
} // namespace param

// A channel's shift: (factor * u) / divisor; a factor of 0 leaves the channel alone.
struct cShift {
    int factor, divisor;
};

// Shifts of R, G and B per colour method; methods beyond the table leave the pixel unchanged.
using cMethod = std::array<cShift, 3>;
constexpr cShift kKeep{0, 1};

struct cVarnetMember {
    // The threshold offset o = (slope * g - base) / divisor.
    int offsetSlope, offsetBase, offsetDivisor;
    std::array<cMethod, 4> methods;
};

constexpr cVarnetMember kUlmera{
    3,
    90,
    2,
    {{
        {{{1, 1}, {-1, 2}, kKeep}},
        {{{1, 1}, {-1, 1}, {-1, 2}}},
        {{{1, 1}, kKeep, kKeep}},
        {{{3, 2}, kKeep, kKeep}},
    }},
};

constexpr cVarnetMember kVarnet{
    1,
    30,
    1,
    {{
        {{{1, 2}, {1, 4}, {-1, 1}}},
        {{{2, 3}, {1, 2}, kKeep}},
        {{{1, 4}, {1, 2}, {-1, 4}}},
        {{kKeep, kKeep, kKeep}},
    }},
};

void processVarnetFamily(const cVarnetMember& member, const cFilterValues& v, cPixelBlock& source,
                         cPixelBlock& destination) {
    const int g = v.params[param::strength];
    const int method = v.params[param::method];
    const cMethod keep{kKeep, kKeep, kKeep};
    const cMethod& shifts =
        method >= 0 && method < int(member.methods.size()) ? member.methods[method] : keep;
    const int offset = (member.offsetSlope * g - member.offsetBase) / member.offsetDivisor;
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int mean = (in.r + in.g + in.b) / 3;
        const int t = std::max(offset + in.g - mean, 0);
        const int u = std::min((((in.g - in.b) * t) / 100) * g / 120, 6 * g);
        const int samples[3] = {in.r, in.g, in.b};
        for (int k = 0; k < 3; ++k) out[k] = samples[k] + shifts[k].factor * u / shifts[k].divisor;
    });
}

constexpr cFilterValues kVarnetFamilyDefaults{
    {255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 0, 5, 5, 5, 0}, 0, 0, 100};

} // namespace

const cFilterDefinition kUlmeraDefinition = {
    "Ulmera",
    kVarnetFamilyDefaults,
    {{sliderControl(param::strength, "Enhance Varnet"), popUpControl(4, "Color Method")}},
    2,
    processMember<kUlmera, processVarnetFamily>,
    true,
};

const cFilterDefinition kVarnetDefinition = {
    "Varnet",
    kVarnetFamilyDefaults,
    {{sliderControl(param::strength, "Enhance Varnet"), popUpControl(3, "Color Method")}},
    2,
    processMember<kVarnet, processVarnetFamily>,
    true,
};
