// The zone statistics of the panel: bins, zones and their boundaries, and the lazy re-render
// through the statistics action.
#include "dialog/HistogramStatistics.h"

#include "kernel/BlockHelpers.h"
#include "kernel/KernelTest.h"
#include "kernel/ProcessNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using HistogramStatisticsTest = KernelTest;

// Feeds small synthetic blocks to the statistics component and compares the resulting shares, in
// per mille of the counted samples, with expected values held in this struct. The first tests call
// process() directly; the last ones run the component at the end of a node graph, where an action
// or the data adapter decides whether a render is needed.
struct Zones {
    int specular, highlightDetail, pureBlack, shadowDetail;
    bool operator==(const Zones& o) const {
        return specular == o.specular && highlightDetail == o.highlightDetail &&
               pureBlack == o.pureBlack && shadowDetail == o.shadowDetail;
    }
};

// The test framework finds this operator through the struct's namespace and uses it to print both
// sides of a failed comparison.
std::ostream& operator<<(std::ostream& out, const Zones& z) {
    return out << "{" << z.specular << ", " << z.highlightDetail << ", " << z.pureBlack << ", "
               << z.shadowDetail << "}";
}

// The order must match the fields of Zones: all four are ints, so swapped values would still
// compile.
Zones zonesOf(const cHistogramStatistics& s) {
    return {s.specular, s.highlightDetail, s.pureBlack, s.shadowDetail};
}

// A one-row 16-bit RGB block whose pixels are grey at the given values.
BlockPtr greys(const std::vector<int>& values) {
    // The generator ignores the row and the channel, so all three channels of a pixel get the same
    // value and fall into the same bin.
    return makeBlock(11, int(values.size()), 1,
                     [&](int i, int, int) { return values[std::size_t(i)]; });
}

// A sample's bin is its value divided by 8, so 3 * 8 + 7 = 31 is the last value of bin 3 and 32
// the first of bin 4. Values such as 1000, in bin 125, belong to no zone but still count in the
// total, which is why the four shares need not add up to 1000.
TEST_F(HistogramStatisticsTest, ZonesAndTheirBoundaries) {
    struct Case {
        const char* what;
        std::vector<int> values;
        Zones expected;
    } cases[] = {
        {"all white", {2047, 2047, 2047, 2047}, {1000, 0, 0, 0}},
        {"half black, half at 1000", {0, 1000, 0, 1000}, {0, 0, 500, 0}},
        {"bin 252 is specular, 251 highlight detail", {252 * 8, 251 * 8}, {500, 500, 0, 0}},
        {"bin 247 is highlight detail, 246 none", {247 * 8, 246 * 8 + 7}, {0, 500, 0, 0}},
        {"bin 3 is pure black, 4 shadow detail", {3 * 8 + 7, 4 * 8}, {0, 0, 500, 500}},
        {"bin 10 is shadow detail, 11 none", {10 * 8 + 7, 11 * 8}, {0, 0, 0, 500}},
        {"above the scale counts in bin 255", {4000, 100}, {500, 0, 0, 0}},
        // Each zone share truncates: one of three is 333.
        {"per mille truncates", {0, 1000, 1000}, {0, 0, 333, 0}},
    };
    for (const Case& c : cases) {
        cHistogramStatistics statistics;
        BlockPtr block = greys(c.values);
        // The counts come from the source alone, so no destination is passed.
        statistics.process(block.get(), nullptr);
        EXPECT_EQ(zonesOf(statistics), c.expected) << c.what;
    }
}

TEST_F(HistogramStatisticsTest, BinsAreTheChannelMeanClampedWithZoneColours) {
    cHistogramStatistics statistics;
    // 30 grey pixels at bin 100, one pure red pixel: red counts once in bin 255, green and blue
    // once in bin 0, so each of those bins holds 1 / 3 = 0.
    BlockPtr block =
        makeBlock(11, 31, 1, [](int i, int, int c) { return i < 30 ? 800 : (c == 0 ? 2047 : 0); });
    statistics.process(block.get(), nullptr);
    // 800 / 8 = 100, and the 30 samples of each channel average to 30.
    EXPECT_EQ(statistics.bins()[100], 30);
    EXPECT_EQ(statistics.bins()[255], 0);
    EXPECT_EQ(statistics.bins()[0], 0);
    // The colour tables are indexed by bin. Bin 254 lies in the specular zone, 250 in highlight
    // detail, 2 in pure black and 8 in shadow detail; bin 100 is in none and has no red.
    EXPECT_EQ(statistics.red()[254], 240);
    EXPECT_EQ(statistics.blue()[250], 204);
    EXPECT_EQ(statistics.green()[2], 146);
    EXPECT_EQ(statistics.red()[8], 248);
    EXPECT_EQ(statistics.red()[100], 0);
    // 10600 samples in one bin: the bin shows 3400, the zone counts them all.
    cHistogramStatistics big;
    BlockPtr white = uniformBlock(11, 100, 106, 2047);
    big.process(white.get(), nullptr);
    EXPECT_EQ(big.bins()[255], 3400);
    // Were the limited 3400 set against all 10600 pixels, the share would be only 320.
    EXPECT_EQ(big.specular, 1000);
}

TEST_F(HistogramStatisticsTest, AnEmptySampleLeavesTheZonesAtZero) {
    cHistogramStatistics statistics;
    BlockPtr block = greys({0, 2047});
    // The rectangle takes left, right, top, bottom, so this one is zero columns wide. The block
    // still holds a black and a white pixel, which would give 500 each if the rectangle were
    // ignored, and the total to divide by is zero.
    block->activeRect = cRect(0, 0, 0, 1);
    statistics.process(block.get(), nullptr);
    EXPECT_EQ(zonesOf(statistics), (Zones{0, 0, 0, 0}));
}

// Only the active rectangle counts, one stored pixel per sampling step.
TEST_F(HistogramStatisticsTest, CountsTheActiveRectangleAtTheBlocksStep) {
    struct Case {
        const char* what;
        int scale;
        cRect active;
        Zones expected;
    } cases[] = {
        {"every pixel", 1, cRect(0, 4, 0, 1), {500, 0, 500, 0}},
        {"the right half only", 1, cRect(2, 4, 0, 1), {1000, 0, 0, 0}},
        // Eight image columns at step 2 are four stored pixels.
        {"step 2", 2, cRect(0, 8, 0, 2), {500, 0, 500, 0}},
    };
    for (const Case& c : cases) {
        // Four stored columns at either scale, since a step of 2 keeps every second image column.
        const int width = 4 * c.scale;
        // The generator's i counts stored columns, not image columns: at step 2 the black half is
        // stored columns 0 and 1, image columns 0 to 3.
        BlockPtr block = makeBlock(
            11, width, c.scale, [](int i, int, int) { return i < 2 ? 0 : 2047; }, c.scale);
        block->activeRect = c.active;
        cHistogramStatistics statistics;
        statistics.process(block.get(), nullptr);
        EXPECT_EQ(zonesOf(statistics), c.expected) << c.what;
    }
}

// Halves every sample and counts its runs, so that a test sees when the graph ran.
class cHalve : public cProcessorComponent {
public:
    // The node is given the address of divisor, so a plain assignment to it can be noticed at the
    // next render without a call to notify().
    void registerParameters(cProcessNode* node) override { node->addInt(&divisor, nullptr); }
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    void process(cPixelBlock* source, cPixelBlock* destination) override {
        ++runs;
        // Integer division truncates, and divisor must not be zero.
        for (int j = 0; j < source->rows(); ++j)
            for (int i = 0; i < source->columns(); ++i)
                for (int c = 0; c < 3; ++c)
                    setSample(*destination, i, j, c, sampleAt(*source, i, j, c) / divisor);
    }
    int32_t divisor = 2;
    int runs = 0;
};

// The adapter renders on demand: the first access runs the graph, later ones reuse the result
// until a registered parameter differs.
TEST_F(HistogramStatisticsTest, StatisticsFollowParameterChangesAndAreReusedOtherwise) {
    auto* action = new cStatisticsRenderAction();
    action->retain();
    auto* halve = new cHalve();
    auto* statistics = new cHistogramStatistics();
    // Each feed() returns the node it added, so the chain runs image, halve, statistics, and the
    // action holds the last node. The statistics therefore see the divided samples.
    action->setNode(action->image()->feed(halve)->feed(statistics));
    BlockPtr sample = uniformBlock(11, 4, 4, 2047);
    {
        cHistogramDataAdapter adapter(action, statistics, *sample);
        adapter.addRef();
        EXPECT_EQ(adapter.bins()[127], 16); // 2047 / 2 = 1023, bin 127
        // Nothing has changed since bins(), so this access must not run the graph again.
        adapter.red();
        EXPECT_EQ(halve->runs, 1);
        halve->divisor = 1;
        // Undivided, 2047 falls into bin 255. Bin 127 must drop back to 0, which shows that a new
        // run starts from cleared counts.
        EXPECT_EQ(adapter.bins()[127], 0);
        EXPECT_EQ(adapter.bins()[255], 16);
        // The zones are read from the component itself, so they are current only after an adapter
        // access has rendered.
        EXPECT_EQ(statistics->specular, 1000);
        EXPECT_EQ(halve->runs, 2);
    }
    // Gives back the reference taken by retain(), after the adapter has gone out of scope.
    static_cast<GUI::cAction*>(action)->release();
}

TEST_F(HistogramStatisticsTest, ADisabledActionRendersNothing) {
    cStatisticsRenderAction action;
    auto* statistics = new cHistogramStatistics();
    action.setNode(action.image()->feed(statistics));
    action.disable();
    BlockPtr sample = uniformBlock(11, 2, 2, 2047);
    // The fill of 5 differs from the sample's 2047, so a render that wrote to the destination
    // would show.
    BlockPtr destination = uniformBlock(11, 2, 2, 5);
    EXPECT_FALSE(action.render(sample.get(), destination.get()));
    // A run over this white sample would have set specular to 1000.
    EXPECT_EQ(statistics->specular, 0);
    EXPECT_EQ(sampleAt(*destination, 1, 1, 0), 5);
}

} // namespace
