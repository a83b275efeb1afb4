/*
 * Sorts the pixels of an 8-bit RGB block into bins by mean channel value, then turns each bin's
 * colour sums into averages.
 */
#include "dialog/ColorHistogram.h"

#include "kernel/ImageModes.h"
#include "kernel/PixelLoop.h"
#include "kernel/RGBPixelBlock.h"

void cColorHistogram::process(cPixelBlock* source, cPixelBlock*) {
    if (source == nullptr || source->mode != ImageMode::kRGB) return;
    forEachActivePixel(*source, [this](const cPixelCursor& p) {
        const int r = p.get<uint8_t>(0), g = p.get<uint8_t>(1), b = p.get<uint8_t>(2);
        // Whole division: 200, 100, 30 falls into bin 110, and white into 255.
        const std::size_t i = std::size_t((r + g + b) / 3);
        ++bins_[i];
        red_[i] += r;
        green_[i] += g;
        blue_[i] += b;
    });
    // An empty bin would divide by zero, and a single pixel is its own average.
    for (std::size_t i = 0; i < bins_.size(); ++i)
        if (bins_[i] > 1) {
            red_[i] /= bins_[i];
            green_[i] /= bins_[i];
            blue_[i] /= bins_[i];
        }
}

cHistogramFeedAction::cHistogramFeedAction()
    : cImageRenderAction(new cRGBPixelBlock(), ImageMode::kRGB) {}
