// The histogram window of a preview: the histograms of the unfiltered and of the filtered part
// that the preview shows, each bar in the average colour of its pixels. Computed once when the
// window is built; any click closes it.
#pragma once

#include "gui/Window.h"

class cColorHistogram;
class cHistogramFeedAction;
class cPixelBlock;

class cHistogramWindow : public GUI::cDialogModalWindow {
public:
    static constexpr int kWidth = 336;
    static constexpr int kHeight = 332;

    // The images are not owned and must stay while the window is built.
    cHistogramWindow(GUI::cWindow* parent, cPixelBlock* unfiltered, cPixelBlock* rendered);
    ~cHistogramWindow() override;

    void build() override;

    // [0] fills the rendered image's histogram, [1] the unfiltered image's.
    cHistogramFeedAction* actions[2];
    cColorHistogram* histograms[2]; // wrapped once
    cPixelBlock* unfiltered;
    cPixelBlock* rendered;
};
