/*
 * Prepares what filter algorithms need before their pixel loops: the protect curve and a blurred
 * source copy.
 */
#include "filters/common/FilterPixels.h"

void buildProtectCurve(cToneCurve& curve, int shadows, int highlights, const cProtectConstants& k) {
    curve.reset();
    curve.ramp(0, 100 - shadows / k.a - highlights / k.b);
    curve.add(shadows * k.c + k.d);
    // Read after the ramp and the offset, so their shift of the midpoint sets the parabola: 924
    // with e = 2 gives 50.
    curve.parabola((1024 - curve.lookup(1024)) / k.e);
    curve.clamp();
}

void buildProtectCurve(cToneCurve& curve, const cFilterValues& values, const cProtectConstants& k) {
    buildProtectCurve(curve, values.protectShadows, values.protectHighlights, k);
}

std::unique_ptr<cPixelBlock> blurredClone(cPixelBlock& source, int radius) {
    std::unique_ptr<cPixelBlock> blurred(source.clone());
    blurred->lockMemory();
    source.boxBlur(float(radius), blurred.get());
    return blurred;
}
