// CMYK at 8 and 16 bits per channel: the blurs over four channels.
#pragma once

#include "kernel/ModePixelBlock.h"

// Declares the CMYK blurs once for both depths, with the concrete class passed in as Self. The
// using declarations keep the base overloads of the three names visible, since the overrides would
// otherwise hide them. The two concrete classes add only inherited constructors.
template <class Self, int Mode, int PlaneBytes>
class tCMYKPixelBlock : public tModePixelBlock<Self, Mode, PlaneBytes> {
public:
    using tModePixelBlock<Self, Mode, PlaneBytes>::tModePixelBlock;
    using cPixelBlock::blur;
    using cPixelBlock::boxBlur;
    using cPixelBlock::gaussianBlur;

    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    void blur(double radius, cPixelBlock* d, int mx, int my) override;
};

class cCMYKPixelBlock : public tCMYKPixelBlock<cCMYKPixelBlock, ImageMode::kCMYK, 1> {
public:
    using tCMYKPixelBlock::tCMYKPixelBlock;
};

class cCMYK16PixelBlock : public tCMYKPixelBlock<cCMYK16PixelBlock, ImageMode::kCMYK16, 2> {
public:
    using tCMYKPixelBlock::tCMYKPixelBlock;
};
