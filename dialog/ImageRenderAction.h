// The component action of the histograms: its image block, of one mode, shows the source's
// pixels (or a converted copy of them) to the graph, and the graph's output is written into the
// destination at the same place.
#pragma once

#include "kernel/ComponentAction.h"

class cImageRenderAction : public cComponentAction {
public:
    // The block is wrapped for the action's life; mode is the one it holds.
    cImageRenderAction(cPixelBlock* image, int mode);
    ~cImageRenderAction() override;

    // Nothing when disabled.
    bool render(cPixelBlock* source, cPixelBlock* destination) override;
    cPixelBlock* image() override { return image_; }
    int imageMode() override { return mode_; }

private:
    cPixelBlock* image_;
    int mode_;
};
