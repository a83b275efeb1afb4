// RGB at 16 bits per channel: the working block of every filter (samples 0..2047 while a filter
// runs, the host's 0..32768 otherwise).
#pragma once

#include "kernel/ModePixelBlock.h"

#include <cstdint>
#include <functional>

class cRGB16PixelBlock : public tModePixelBlock<cRGB16PixelBlock, ImageMode::kRGB16, 2> {
public:
    using cPixelBlock::blur;
    using cPixelBlock::boxBlur;
    using cPixelBlock::gaussianBlur;
    using cPixelBlock::invert;
    using tModePixelBlock::tModePixelBlock;

    // Presents another block's pixels through this object (see copyDescriptor).
    void assign(const cPixelBlock& block) { copyDescriptor(block); }

    void fill(int a, int b, int c) override;
    // Each channel := 65280 - sample, modulo 65536.
    void invert(cPixelBlock* d, int mx, int my) override;
    void shiftLeft(int n) override;
    void shiftRight(int n) override;
    void gaussianBlur(double radius, cPixelBlock* d, int mx, int my) override;
    void boxBlur(float radius, cPixelBlock* d, int mx, int my) override;
    // The box blur of the active rectangle, as boxBlur(radius) into a copy of this block gives
    // it there, handed over row by row instead of written: rows(stored row, samples) gets each
    // row of the result over the active rectangle's columns, three samples a pixel, top to
    // bottom. False, with no row handed over, for a geometry the rows cannot follow.
    bool boxBlurRows(float radius, const std::function<void(int, const uint16_t*)>& rows);
    void blur(double radius, cPixelBlock* d, int mx, int my) override;
};
