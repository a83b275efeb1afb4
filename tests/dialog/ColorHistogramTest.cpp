// The colour histogram of the histogram window: bins by brightness with the average colour of
// their pixels, fed from images of any mode through the feed action, and the window built over
// two images.
#include "dialog/ColorHistogram.h"
#include "dialog/HistogramView.h"
#include "dialog/HistogramWindow.h"

#include "gui/GUIArea.h"
#include "kernel/BlockHelpers.h"
#include "kernel/KernelTest.h"
#include "kernel/ProcessNode.h"

#include <gtest/gtest.h>

namespace {

using ColorHistogramTest = KernelTest;

// The histogram counted from the block, wrapped as a graph holds it.
struct Counted {
    explicit Counted(cPixelBlock& block) : histogram(new cColorHistogram()) {
        histogram->wrap();
        histogram->process(&block, nullptr);
    }
    ~Counted() { histogram->unwrap(); }
    cColorHistogram* histogram;
};

TEST_F(ColorHistogramTest, PureRedFallsInBin85WithItsOwnColour) {
    BlockPtr red = makeBlock(3, 7, 5, [](int, int, int c) { return c == 0 ? 255 : 0; });
    Counted counted(*red);
    cColorHistogram& h = *counted.histogram;
    EXPECT_EQ(h.bins()[85], 35);
    EXPECT_EQ(h.red()[85], 255);
    EXPECT_EQ(h.green()[85], 0);
    EXPECT_EQ(h.blue()[85], 0);
    int total = 0;
    for (int i = 0; i < h.binCount(); ++i) total += h.bins()[i];
    EXPECT_EQ(total, 35);
}

TEST_F(ColorHistogramTest, EachBinHoldsTheTruncatedAverageOfItsPixels) {
    // Three pixels in bin 20 (two of one colour, one of another), one alone in bin 200.
    const int pixels[4][3] = {{10, 20, 30}, {10, 20, 30}, {31, 20, 11}, {200, 201, 201}};
    BlockPtr block = makeBlock(3, 4, 1, [&](int i, int, int c) { return pixels[i][c]; });
    Counted counted(*block);
    cColorHistogram& h = *counted.histogram;
    EXPECT_EQ(h.bins()[20], 3);
    EXPECT_EQ(h.red()[20], 17); // (10 + 10 + 31) / 3
    EXPECT_EQ(h.green()[20], 20);
    EXPECT_EQ(h.blue()[20], 23); // (30 + 30 + 11) / 3
    EXPECT_EQ(h.bins()[200], 1);
    EXPECT_EQ(h.red()[200], 200);
    EXPECT_EQ(h.blue()[200], 201);
    h.clear();
    EXPECT_EQ(h.bins()[20], 0);
    EXPECT_EQ(h.red()[20], 0);
}

TEST_F(ColorHistogramTest, TheFeedActionCountsAnyModeAsEightBitRGB) {
    auto* action = new cHistogramFeedAction();
    action->retain();
    auto* histogram = new cColorHistogram();
    histogram->wrap();
    action->setNode(action->image()->feed(histogram));
    // A 16-bit block sampled at step 2: full red (32768 reads 255) and a grey of 128 * 100.
    BlockPtr source = makeBlock(
        11, 8, 4, [](int i, int, int c) { return i < 2 ? (c == 0 ? 32768 : 0) : 12800; }, 2);
    BlockPtr destination(source->clone());
    destination->lockMemory();
    histogram->bins()[7] = 99; // notify clears what an earlier render left
    action->notify();
    ASSERT_TRUE(action->render(source.get(), destination.get()));
    EXPECT_EQ(histogram->bins()[7], 0);
    EXPECT_EQ(histogram->bins()[85], 2 * source->rows());
    EXPECT_EQ(histogram->red()[85], 255);
    EXPECT_EQ(histogram->bins()[100], 2 * source->rows());
    EXPECT_EQ(histogram->green()[100], 100);
    static_cast<GUI::cAction*>(action)->release();
    histogram->unwrap();
}

TEST_F(ColorHistogramTest, TheWindowFillsTheUnfilteredAndTheRenderedHistogramsWhenBuilt) {
    BlockPtr unfiltered = uniformBlock(11, 6, 6, 256 * 128); // grey 256 reads 255
    BlockPtr rendered =
        makeBlock(11, 6, 6, [](int, int, int c) { return c == 2 ? 32768 : 0; }); // blue
    {
        cHistogramWindow window(nullptr, unfiltered.get(), rendered.get());
        window.build();
        EXPECT_EQ(window.histograms[1]->bins()[255], 36);
        EXPECT_EQ(window.histograms[0]->bins()[85], 36);
        EXPECT_EQ(window.histograms[0]->blue()[85], 255);
        // The upper view shows the unfiltered image, the lower the rendered one.
        int views = 0;
        for (auto& child : window.root->children)
            if (auto* view = dynamic_cast<cHistogramView*>(child.object)) {
                EXPECT_EQ(view->data(), window.histograms[view->y < 100 ? 1 : 0]);
                EXPECT_EQ(view->width, 256);
                EXPECT_EQ(view->height, 110);
                ++views;
            }
        EXPECT_EQ(views, 2);
    }
    // The window took no copies: the images are the caller's.
    EXPECT_NE(unfiltered->data, nullptr);
}

} // namespace
