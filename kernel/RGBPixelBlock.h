// RGB at 8 bits per channel.
#pragma once

#include "kernel/ModePixelBlock.h"

class cRGBPixelBlock : public tModePixelBlock<cRGBPixelBlock, ImageMode::kRGB, 1> {
public:
    using cPixelBlock::addGaussianNoise;
    using cPixelBlock::addNoise;
    using cPixelBlock::blur;
    using cPixelBlock::boxBlur;
    using cPixelBlock::diffuse;
    using cPixelBlock::emboss;
    using cPixelBlock::embossGray;
    using cPixelBlock::emphasizeChannel;
    using cPixelBlock::findEdges;
    using cPixelBlock::findEdgesGray;
    using cPixelBlock::gaussianBlur;
    using cPixelBlock::highPass;
    using cPixelBlock::invert;
    using cPixelBlock::median;
    using cPixelBlock::multiScaleBlur;
    using cPixelBlock::relief;
    using cPixelBlock::spareOperation;
    using cPixelBlock::toGray;
    using cPixelBlock::unsharpMask;
    using tModePixelBlock::tModePixelBlock;

    // A new block over the same rectangles at step `factor`, each pixel the mean of the factor x
    // factor image pixels it stands for; the caller owns it. Its memory is locked.
    cPixelBlock* scaleDown(uint32_t factor) override;
    void invert(cPixelBlock* d, int mx, int my) override;
    void toGray(cPixelBlock* d, int mx, int my) override;
    // Pushes every channel by the channel's distance from the mean of channels 1 and 2.
    void emphasizeChannel(int channel, int strength, cPixelBlock* d, int mx, int my) override;
    // The noise and the diffusion reseed the random generator from the clock at every call.
    void addNoise(int amount, cPixelBlock* d, int mx, int my) override;
    void addGaussianNoise(int amount, cPixelBlock* d, int mx, int my) override;
    // Each pixel taken from a random distance along the diagonal.
    void diffuse(int distance, cPixelBlock* d, int mx, int my) override;
    // Both against a box-blurred copy of the source.
    void unsharpMask(int radius, int amount, cPixelBlock* d, int mx, int my) override;
    void highPass(int radius, cPixelBlock* d, int mx, int my) override;
    void findEdges(cPixelBlock* d, int mx, int my) override;
    void findEdgesGray(cPixelBlock* d, int mx, int my) override;
    // Against the pixel `distance` away at `angle` (radians), at least one stored pixel.
    void emboss(float distance, float angle, int amount, cPixelBlock* d, int mx, int my) override;
    void embossGray(float distance, float angle, int amount, cPixelBlock* d, int mx,
                    int my) override;
    void relief(float distance, float angle, int amount, cPixelBlock* d, int mx, int my) override;
    void spareOperation(cPixelBlock* d, int mx, int my) override;
    void fill(int a, int b, int c) override;

    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    // Five-tap passes with doubling spacing.
    void multiScaleBlur(float radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    // Below 2.5 the radius is remapped before it reaches the Gaussian.
    void blur(double radius, cPixelBlock* d, int mx, int my) override;

    // Channel 0 only: the value of rank 2k^2 (k = radius / step), just below the middle, of a
    // window of 2 * radius / step + 1 samples a side; channels 1 and 2 are not written. The
    // two further parameters are not used.
    virtual void median(int radius, int unused1, int unused2, cPixelBlock* d, int mx, int my);
};
