// The histogram of an 8-bit RGB image by brightness, each bin coloured with the average colour
// of its pixels, and the action that feeds an image of any mode into it.
#pragma once

#include "dialog/HistogramStatistics.h"
#include "dialog/ImageRenderAction.h"

// Bin (r + g + b) / 3 counts a pixel and sums its channels; after counting each bin holds the
// average colour of its pixels. The data side's references are wrappers of the component, so
// the histogram goes with the last graph, window or view that holds it.
class cColorHistogram : public cHistogramComponent {
public:
    // Counts the source, an 8-bit RGB block; the destination is left as it is.
    void process(cPixelBlock* source, cPixelBlock* destination) override;

    void addRef() override { wrap(); }
    void release() override { unwrap(); }
};

// Renders any image as 8-bit RGB through its graph (the image, then a colour histogram).
class cHistogramFeedAction : public cImageRenderAction {
public:
    cHistogramFeedAction();
};
