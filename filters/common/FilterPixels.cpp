#include "filters/common/FilterPixels.h"

void buildProtectCurve(cToneCurve& curve, int shadows, int highlights, const cProtectConstants& k) {
    curve.reset();
    curve.ramp(0, 100 - shadows / k.a - highlights / k.b);
    curve.add(shadows * k.c + k.d);
    curve.parabola((1024 - curve.lookup(1024)) / k.e);
    curve.clamp();
}

namespace {
std::unique_ptr<cPixelBlock> blurredInto(cPixelBlock& source, int radius, cPixelBlock* copy) {
    std::unique_ptr<cPixelBlock> blurred(copy);
    blurred->lockMemory();
    source.boxBlur(float(radius), blurred.get());
    return blurred;
}
} // namespace

std::unique_ptr<cPixelBlock> blurredClone(cPixelBlock& source, int radius) {
    return blurredInto(source, radius, source.clone());
}

std::unique_ptr<cPixelBlock> blurredActive(cPixelBlock& source, int radius) {
    return blurredInto(source, radius, source.emptyCopy());
}
