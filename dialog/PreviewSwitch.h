// The last node of every preview's graph: shows either the image as it came (on) or the
// filtered image (off), so that a preview can be switched between the two without rebuilding
// its graph.
#pragma once

#include "kernel/FilterComponent.h"

#include <cstdint>

class cPreviewSwitch : public cDualProcessorComponent {
public:
    cPreviewSwitch() = default;

    // The flag is watched: toggling it makes the graph render again.
    void registerParameters(cProcessNode* node) override;
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    // The destination starts as a copy of the first input; the second replaces it when off.
    void process(cPixelBlock* first, cPixelBlock* second, cPixelBlock* destination) override;

    void toggle() { flag = flag ? 0 : 1; }
    bool isOn() const { return flag != 0; }

private:
    uint8_t flag = 1;
};
