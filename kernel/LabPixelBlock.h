// Lab at 8 and 16 bits per channel: no image operations of their own.
#pragma once

#include "kernel/ModePixelBlock.h"

class cLabPixelBlock : public tModePixelBlock<cLabPixelBlock, ImageMode::kLab, 1> {
public:
    using tModePixelBlock::tModePixelBlock;
};

class cLab16PixelBlock : public tModePixelBlock<cLab16PixelBlock, ImageMode::kLab16, 2> {
public:
    using tModePixelBlock::tModePixelBlock;
};
