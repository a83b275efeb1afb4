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
    using cPixelBlock::median;
    using cPixelBlock::rankFilter;
    using tModePixelBlock::tModePixelBlock;

    void fill(int a, int b, int c) override;
    // Each channel := 65280 - sample, signed.
    void invert(cPixelBlock* d, int mx, int my) override;
    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    void blur(double radius, cPixelBlock* d, int mx, int my) override;
    void blurChannel(double radius, int channel, cPixelBlock* d, int mx, int my) override;
    // medianChannel and rankFilterChannel when radius / step is above 0; else nothing.
    void median(int radius, int threshold, int channel, int precision, cPixelBlock* d, int mx,
                int my) override;
    void rankFilter(int radius, int threshold, int rankC, int rankD, int channelOrMask,
                    int precision, cPixelBlock* d, int mx, int my) override;

    // Square-window rank filters of one channel (0..2) with a histogram of 2^precision bins
    // (precision 6..9); the other channels of the destination are left as they are. A sample
    // takes its window's median wherever the two differ by less than threshold * 256.
    virtual void medianChannel(int radius, int threshold, int channel, int precision,
                               cPixelBlock* d, int mx, int my);
    // The median replaces only samples at or beyond the window's rank-rankD or rank-rankC
    // value. A negative channelOrMask reads channel 0 and then writes it as a mask: 65535
    // where those two values lie -channelOrMask 8-bit levels or more apart, else 0.
    virtual void rankFilterChannel(int radius, int threshold, int rankC, int rankD,
                                   int channelOrMask, int precision, cPixelBlock* d, int mx,
                                   int my);

    // One channel (0..2); the other two are neither read nor written.
    virtual void gaussianBlurChannel(double radius, int channel, cPixelBlock* d, int mx, int my);
    virtual void boxBlurChannel(float radius, int channel, cPixelBlock* d, int mx, int my);
};
