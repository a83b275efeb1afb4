#include "filters/norrik/Norrik.h"

#include "filters/common/FilterPixels.h"
#include "kernel/Vectorized.h"

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { brightness = 0, saturation = 1, style = kPopUpParam };
} // namespace param

// What a result channel is made from: an input channel or an earlier result (unclamped), and
// whether its difference to the grey is taken as it is or inverted.
enum cOperand { kRed, kGreen, kBlue, kResult0, kResult1 };
struct cTerm {
    cOperand operand;
    bool inverted; // t - operand instead of operand - t
};

// Per style the terms of results 0, 1, 2, computed in that order; style 5 also serves any
// value outside the pop-up's range.
constexpr cTerm kStyles[6][3] = {
    {{kRed, false}, {kGreen, false}, {kBlue, false}},
    {{kRed, false}, {kBlue, false}, {kResult1, false}},
    {{kRed, false}, {kGreen, false}, {kBlue, true}},
    {{kGreen, false}, {kResult0, false}, {kBlue, true}},
    {{kBlue, false}, {kResult0, true}, {kResult1, false}},
    {{kRed, true}, {kBlue, false}, {kResult1, false}},
};

// Term c of a style: its operand's difference to the grey t, as the table says.
template <int Style, int C> int difference(int t, const int (&operands)[5]) {
    constexpr cTerm term = kStyles[Style][C];
    const int o = operands[term.operand];
    if constexpr (term.inverted)
        return t - o;
    else
        return o - t;
}

// The results of `count` pixels of a row in one style: the loop the compiler vectorises, once
// per style so that every operand is fixed.
template <int Style>
TINTORA_VECTOR_CLONES void norrikRow(const uint16_t* __restrict in, int32_t* __restrict out,
                                     int count, int level, int saturation) {
    for (int i = 0; i < count; ++i) {
        const int r = in[3 * i], g = in[3 * i + 1], b = in[3 * i + 2];
        const int t = (r + 2 * g + b) / 4;
        int operands[5] = {r, g, b, 0, 0};
        operands[kResult0] = level + (difference<Style, 0>(t, operands) * saturation) / 100;
        operands[kResult1] = level + (difference<Style, 1>(t, operands) * saturation) / 100;
        out[3 * i] = operands[kResult0];
        out[3 * i + 1] = operands[kResult1];
        out[3 * i + 2] = level + (difference<Style, 2>(t, operands) * saturation) / 100;
    }
}

using cNorrikRow = void (*)(const uint16_t*, int32_t*, int, int, int);
constexpr cNorrikRow kRows[6] = {norrikRow<0>, norrikRow<1>, norrikRow<2>,
                                 norrikRow<3>, norrikRow<4>, norrikRow<5>};

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int level = 20 * v.params[param::brightness];
    const int saturation = v.params[param::saturation];
    const cNorrikRow row =
        kRows[v.params[param::style] >= 0 && v.params[param::style] < 5 ? v.params[param::style]
                                                                        : 5];
    forEachActiveRowInclusive<0>(source, destination, {},
                                 [&](int, int, int count, const uint16_t* in,
                                     const std::array<const uint16_t*, 0>&,
                                     int32_t* out) { row(in, out, count, level, saturation); });
}

} // namespace

const cFilterDefinition kNorrikDefinition = {
    "Norrik",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 100, 0, 66, 5, 0}, 0, 0, 100},
    {{sliderControl(param::brightness, "Brightness"),
      sliderControl(param::saturation, "Saturation", 201), popUpControl(6, "Style")}},
    3,
    process,
    true,
};
