// Three channels of signed 32-bit 8.8 fixed-point values whose white is 65280.
#pragma once

#include "kernel/ModePixelBlock.h"

class cInt32PixelBlock : public tModePixelBlock<cInt32PixelBlock, ImageMode::kInt32, 4> {
public:
    using cPixelBlock::blur;
    using cPixelBlock::blurChannel;
    using cPixelBlock::boxBlur;
    using cPixelBlock::gaussianBlur;
    using cPixelBlock::invert;
    using tModePixelBlock::tModePixelBlock;

    void fill(int a, int b, int c) override;
    // Each channel := 65280 - sample, signed.
    void invert(cPixelBlock* d, int mx, int my) override;
    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    void blur(double radius, cPixelBlock* d, int mx, int my) override;
    void blurChannel(double radius, int channel, cPixelBlock* d, int mx, int my) override;

    // One channel (0..2); the other two are neither read nor written.
    virtual void gaussianBlurChannel(double radius, int channel, cPixelBlock* d, int mx, int my);
    virtual void boxBlurChannel(float radius, int channel, cPixelBlock* d, int mx, int my);
};
