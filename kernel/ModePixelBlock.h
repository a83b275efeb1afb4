// The constructors every per-mode block class shares: each fixes its mode and sample width.
#pragma once

#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

// Fixes a block class's mode and sample width at compile time, so that the constructors need not
// be told them. Self is the deriving class, which has to inherit these constructors because clone
// calls one of them on it.
template <class Self, int Mode, int PlaneBytes> class tModePixelBlock : public cPixelBlock {
public:
    static constexpr int kMode = Mode;
    static constexpr int kPlaneBytes = PlaneBytes;

    // The base is not given the mode here, so both fields are set before resetDescription runs.
    tModePixelBlock() {
        mode = Mode;
        planeBytes = PlaneBytes;
        resetDescription();
    }
    tModePixelBlock(const cRect& data, const cRect& active, int columnBytes, int scale,
                    int rowBytes)
        : cPixelBlock(data, active, PlaneBytes, columnBytes, scale, Mode, rowBytes) {}
    tModePixelBlock(int width, int height, int columnBytes, int border, int scale, int rowBytes,
                    int x, int y)
        : cPixelBlock(width, height, PlaneBytes, columnBytes, border, scale, Mode, rowBytes, x, y) {
    }
    tModePixelBlock(uint8_t* memory, const cRect& data, const cRect& active, int columnBytes,
                    int scale, int rowBytes)
        : cPixelBlock(memory, data, active, PlaneBytes, columnBytes, scale, Mode, rowBytes) {}
    tModePixelBlock(uint8_t* memory, int width, int height, int columnBytes, int border, int scale,
                    int rowBytes, int x, int y)
        : cPixelBlock(memory, width, height, PlaneBytes, columnBytes, border, scale, Mode, rowBytes,
                      x, y) {}
    // The only constructor here that takes its mode from the caller; clone passes the class's own.
    tModePixelBlock(int mode, const cPixelBlock& source, bool copyPixels)
        : cPixelBlock(mode, source, copyPixels) {}

    // Virtual, so code holding a plain cPixelBlock gets a copy of the same class, pixels included.
    cPixelBlock* clone() const override { return new Self(Mode, *this, true); }

protected:
    int fixedMode() const override { return Mode; }
};
