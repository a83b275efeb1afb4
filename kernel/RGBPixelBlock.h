// RGB at 8 bits per channel.
#pragma once

#include "kernel/ModePixelBlock.h"

class cRGBPixelBlock : public tModePixelBlock<cRGBPixelBlock, ImageMode::kRGB, 1> {
public:
    using cPixelBlock::blur;
    using cPixelBlock::boxBlur;
    using cPixelBlock::gaussianBlur;
    using cPixelBlock::multiScaleBlur;
    using tModePixelBlock::tModePixelBlock;

    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    // Five-tap passes with doubling spacing.
    void multiScaleBlur(float radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    // Below 2.5 the radius is remapped before it reaches the Gaussian.
    void blur(double radius, cPixelBlock* d, int mx, int my) override;
};
