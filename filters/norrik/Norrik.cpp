#include "filters/norrik/Norrik.h"

#include "filters/common/FilterPixels.h"

namespace {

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

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int level = 20 * v.params[0];
    const int saturation = v.params[1];
    const cTerm* style = kStyles[v.params[5] >= 0 && v.params[5] < 5 ? v.params[5] : 5];
    forEachActivePixelInclusive(source, destination, [&](int, int, const cRGB& in, int out[3]) {
        const int t = (in.r + 2 * in.g + in.b) / 4;
        int operands[5] = {in.r, in.g, in.b, 0, 0};
        for (int c = 0; c < 3; ++c) {
            const int o = operands[style[c].operand];
            const int difference = style[c].inverted ? t - o : o - t;
            out[c] = level + (difference * saturation) / 100;
            if (c < 2) operands[kResult0 + c] = out[c];
        }
    });
}

} // namespace

const cFilterDefinition kNorrikDefinition = {
    "Norrik",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {50, 100, 0, 66, 5, 0}, 0, 0, 100},
    {{{cControlKind::slider, 0, 101, 0},
      {cControlKind::slider, 1, 201, 0},
      {cControlKind::popUp, 5, 0, 6}}},
    3,
    process,
    true,
};
