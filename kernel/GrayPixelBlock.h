// Grayscale at 8 and 16 bits per channel.
#pragma once

#include "kernel/ModePixelBlock.h"

class cGrayPixelBlock : public tModePixelBlock<cGrayPixelBlock, ImageMode::kGray, 1> {
public:
    using tModePixelBlock::tModePixelBlock;
    // (a + b + c) / 3, its low 8 bits.
    void fill(int a, int b, int c) override;
};

class cGray16PixelBlock : public tModePixelBlock<cGray16PixelBlock, ImageMode::kGray16, 2> {
public:
    using tModePixelBlock::tModePixelBlock;
    // This class has no block over caller memory on rectangles.
    cGray16PixelBlock(uint8_t*, const cRect&, const cRect&, int, int, int) = delete;
    // (a + b + c) / 3, its low 16 bits.
    void fill(int a, int b, int c) override;
};
