// The component action that brings any region into the working form of every filter (16-bit RGB
// on the scale 0..2047), runs the filter's processing graph over it and brings the result back.
#pragma once

#include "kernel/ComponentAction.h"
#include "kernel/ImageModes.h"
#include "kernel/WorkingScale.h"

class cRGB16PixelBlock;

// Writes the block's active rectangle into the destination at the same coordinates; the rest of
// the destination is untouched.
void copyActiveRect(cPixelBlock& block, cPixelBlock* destination);

class cPreviewRenderAction : public cComponentAction {
public:
    cPreviewRenderAction();
    ~cPreviewRenderAction() override;

    // Converts the source to the working form, renders the graph over it and writes the active
    // rectangle of the result into the destination; the rest of the destination is untouched.
    bool render(cPixelBlock* source, cPixelBlock* destination) override;
    // The block the graph's source node reads: a view of the working copy while rendering.
    cPixelBlock* image() override;
    int imageMode() override { return ImageMode::kRGB16; }

private:
    cRGB16PixelBlock* image_;
};
