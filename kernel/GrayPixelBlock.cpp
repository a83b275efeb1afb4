#include "kernel/GrayPixelBlock.h"

#include "kernel/PixelLoop.h"

namespace {
// The mean in 64 bits: three large components must not wrap before the division.
int32_t mean(int a, int b, int c) {
    return int32_t((int64_t(a) + b + c) / 3);
}
} // namespace

void cGrayPixelBlock::fill(int a, int b, int c) {
    const uint8_t v = uint8_t(mean(a, b, c));
    forEachActivePixel(*this, [v](const cPixelCursor& p) { p.put<uint8_t>(0, v); });
}

void cGray16PixelBlock::fill(int a, int b, int c) {
    const uint16_t v = uint16_t(mean(a, b, c));
    forEachActivePixel(*this, [v](const cPixelCursor& p) { p.put<uint16_t>(0, v); });
}
