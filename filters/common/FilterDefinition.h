// What makes one filter of the catalogue, declared as data: its saved values with their
// defaults, its controls, its protect-curve constants and its algorithm. The plug-in and
// component classes of every filter are built from this.
#pragma once

#include <array>
#include <cstdint>

class cPixelBlock;

// The values a filter's algorithm reads: the component's fields and the panel's protect values.
struct cFilterValues {
    std::array<int32_t, 3> color{0, 0, 0}; // R, G, B, each 0..255
    std::array<int32_t, 6> spare{1, 50, 50, 50, 50, 50};
    std::array<int32_t, 6> params{0, 0, 0, 0, 0, 0};
    int32_t protectShadows = 0;
    int32_t protectHighlights = 0;
    int32_t scalePercent = 100;
};

enum class cControlKind { slider, popUp, color };

// The entry of params that a filter's pop-up edits.
constexpr int kPopUpParam = 5;

// One control of the standard page; controls stand one per row in this order.
struct cControlSpec {
    cControlKind kind = cControlKind::slider;
    int param = 0;       // index into params (sliders); pop-ups edit params[kPopUpParam]
    int positions = 101; // sliders: values 0 .. positions - 1
    int entries = 0;     // pop-ups: thumbnails POPUP1 .. POPUPn
    // The English text of the control's caption, which the string table carries in every
    // language under "Name/sliderN" (N counts the controls from 1).
    const char* caption = nullptr;
};

// The controls by what they bind: a slider of params[entry] with values 0 .. positions - 1,
// the pop-up of params[kPopUpParam] with the thumbnails POPUP1 .. POPUPn, the colour control
// of color.
constexpr cControlSpec sliderControl(int entry, const char* caption, int positions = 101) {
    return {cControlKind::slider, entry, positions, 0, caption};
}
constexpr cControlSpec popUpControl(int entries, const char* caption) {
    return {cControlKind::popUp, kPopUpParam, 0, entries, caption};
}
constexpr cControlSpec colorControl(const char* caption) {
    return {cControlKind::color, 0, 0, 0, caption};
}

// The constants a, b, c, d, e of the protect curve.
struct cProtectConstants {
    int a, b, c, d, e;
};

// The filter's algorithm over 16-bit RGB blocks on the working scale 0..2047. The destination
// arrives with its pixels unspecified: the algorithm writes every pixel of its data rectangle,
// or, for a pointwise algorithm, of its active rectangle.
using cFilterProcess = void (*)(const cFilterValues& values, cPixelBlock& source,
                                cPixelBlock& destination);

struct cFilterDefinition {
    const char* name;       // as in the identity table
    cFilterValues defaults; // color, params and protect values; spare is the same everywhere
    std::array<cControlSpec, 6> controls;
    int controlCount;
    cFilterProcess process;
    // The algorithm makes each pixel from the source and its blurred copy at that pixel alone,
    // draws no random numbers, blurs over the source's active rectangle no farther than the
    // filter's border and writes every pixel of the destination's: it is then run over only the
    // pixels that reach the result, and only the pixels within its border are prepared for it.
    bool pointwise = false;
};
