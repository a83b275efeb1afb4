// The shared shape of a filter's algorithm: the protect curve and the blurred copy beside the
// source. The pixel loops are the kernel's (kernel/PixelLoop.h); pointwise filters read their
// blurred copy row by row as the blur makes it (forEachActivePixelBlurred).
#pragma once

#include "filters/common/FilterDefinition.h"
#include "kernel/PixelBlock.h"
#include "kernel/PixelLoop.h"
#include "kernel/ToneCurve.h"

#include <algorithm>
#include <memory>

// P: reset; ramp(0, 100 - shadows / a - highlights / b); add(shadows * c + d);
// parabola((1024 - P(1024)) / e); clamp.
void buildProtectCurve(cToneCurve& curve, int shadows, int highlights, const cProtectConstants& k);
// The protect curve of the values' own protect settings.
void buildProtectCurve(cToneCurve& curve, const cFilterValues& values, const cProtectConstants& k);

// A length of `pixels` image pixels as the block at the values' scale shows it: shrunk with a
// preview's zoom below 100 percent, never enlarged; truncated.
inline int atScale(const cFilterValues& values, int pixels) {
    return (std::min(values.scalePercent, 100) * pixels) / 100;
}

// A locked clone of the source, box-blurred from it with the whole radius and no margin: the
// source blurred over its active rectangle and its own pixels elsewhere, for filters that read
// the blurred copy over the whole data rectangle.
std::unique_ptr<cPixelBlock> blurredClone(cPixelBlock& source, int radius);
