// Lab at 8 and 16 bits per channel: no image operations of their own.
#pragma once

#include "kernel/ModePixelBlock.h"

class cLabPixelBlock : public tModePixelBlock<cLabPixelBlock, 9, 1> {
public:
    using tModePixelBlock::tModePixelBlock;
};

class cLab16PixelBlock : public tModePixelBlock<cLab16PixelBlock, 12, 2> {
public:
    using tModePixelBlock::tModePixelBlock;
};
