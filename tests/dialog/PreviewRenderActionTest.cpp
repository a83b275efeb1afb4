#include "dialog/PreviewRenderAction.h"

#include "kernel/ImageModes.h"
#include "kernel/MemoryHandle.h"
#include "kernel/PixelBlock.h"
#include "kernel/PixelLoop.h"
#include "resources/tools/HeapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// 2047 - w on the working scale, or nothing at all.
class cWorkingInvert : public cProcessorComponent {
public:
    explicit cWorkingInvert(bool active) : active_(active) {}
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    bool isActive() override { return active_; }
    void process(cPixelBlock* source, cPixelBlock* destination) override {
        forEachActivePixelPair(*source, *destination, 0, 0,
                               [](const cPixelCursor& s, const cPixelCursor& d) {
                                   for (int c = 0; c < 3; ++c)
                                       d.put<uint16_t>(c, uint16_t(2047 - s.get<uint16_t>(c)));
                               });
    }

private:
    bool active_;
};

// Each pixel takes the stored one above it (the top row keeps its own): a graph whose border is
// that one row, `step` image rows at a preview's step, which says whether it reads only within
// that border.
class cPixelAbove : public cProcessorComponent {
public:
    cPixelAbove(bool withinBorder, int step) : withinBorder_(withinBorder), step_(step) {}
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override {
        out[0] = 0;
        out[1] = step_;
    }
    void notify() override {}
    bool readsWithinBorder() override { return withinBorder_; }
    void process(cPixelBlock* source, cPixelBlock* destination) override {
        const cRect& a = destination->activeRect;
        for (int y = a.top; y < a.bottom; y += step_)
            for (int x = a.left; x < a.right; x += step_) {
                cPixelCursor s, d;
                source->cursor(s, x, std::max<int>(y - step_, source->dataRect.top));
                destination->cursor(d, x, y);
                for (int c = 0; c < 3; ++c) d.put<uint16_t>(c, s.get<uint16_t>(c));
            }
    }

private:
    bool withinBorder_;
    int step_;
};

class RenderActionTest : public ::testing::Test {
protected:
    void SetUp() override { cMemoryHandle::setHost(&host); }
    void TearDown() override {
        EXPECT_EQ(host.liveBuffers(), 0u);
        cMemoryHandle::setHost(nullptr);
    }

    // An action whose graph inverts (or passes the image through).
    std::unique_ptr<cPreviewRenderAction> makeAction(bool invert) {
        auto action = std::make_unique<cPreviewRenderAction>();
        action->setNode(action->image()->feed(new cWorkingInvert(invert)));
        return action;
    }

    cHeapHost host;
};

// A block over `pixels` of one row, all of it active.
std::unique_ptr<cPixelBlock> row(int mode, std::vector<uint8_t>& pixels, int columns) {
    const int channelBytes = bytesPerChannel(mode), pixelBytes = bytesPerPixel(mode);
    return std::unique_ptr<cPixelBlock>(
        createPixelBlockOverMemory(pixels.data(), columns, 1, channelBytes, pixelBytes, 0, 1, mode,
                                   columns * pixelBytes, 0, 0));
}

std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

} // namespace

TEST_F(RenderActionTest, sixteenBitSamplesLoseTheirLowFourBits) {
    const std::vector<uint16_t> in = {0, 15, 16, 1000, 32767, 32768, 40000, 65535, 17};
    std::vector<uint8_t> source = bytesOf(in), destination(source.size(), 0);
    auto s = row(11, source, 3), d = row(11, destination, 3);
    auto action = makeAction(false);
    EXPECT_TRUE(action->render(s.get(), d.get()));
    const std::vector<uint16_t> want = {0, 0, 16, 992, 32752, 32752, 32752, 32752, 16};
    EXPECT_EQ(destination, bytesOf(want));
}

TEST_F(RenderActionTest, eightBitImagesComeBackExactlyAndInvertExactly) {
    for (int mode : {3, 1}) {
        SCOPED_TRACE(mode);
        const int channels = bytesPerPixel(mode);
        std::vector<uint8_t> source(256 * channels);
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i / channels);
        std::vector<uint8_t> copy(source.size()), inverse(source.size());
        auto s = row(mode, source, 256);
        auto c = row(mode, copy, 256), v = row(mode, inverse, 256);
        makeAction(false)->render(s.get(), c.get());
        makeAction(true)->render(s.get(), v.get());
        EXPECT_EQ(copy, source);
        for (std::size_t i = 0; i < source.size(); ++i) ASSERT_EQ(inverse[i], 255 - source[i]) << i;
    }
}

TEST_F(RenderActionTest, onlyTheActiveRectangleOfAnEnabledActionIsWritten) {
    std::vector<uint8_t> source(6 * 3, 100), destination(6 * 3, 7);
    auto s = row(3, source, 6), d = row(3, destination, 6);
    s->activeRect = d->activeRect = cRect(2, 4, 0, 1);
    auto action = makeAction(true);
    action->render(s.get(), d.get());
    for (int x = 0; x < 6; ++x) EXPECT_EQ(destination[x * 3], x >= 2 && x < 4 ? 155 : 7) << x;

    std::vector<uint8_t> untouched = destination;
    action->disable();
    EXPECT_FALSE(action->render(s.get(), d.get()));
    EXPECT_EQ(destination, untouched);
}

// Without a graph there is no result: nothing is written, and a watched change is still
// pending, so that the preview renders again; a render that gives a result takes it.
TEST_F(RenderActionTest, anActionWithoutAGraphLeavesTheDestinationAlone) {
    std::vector<uint8_t> source(4 * 3, 100), destination(4 * 3, 7);
    auto s = row(3, source, 4), d = row(3, destination, 4);
    cPreviewRenderAction action;
    int32_t watched = 0;
    action.values().watchInt(&watched);
    action.values().commit();
    watched = 5;
    EXPECT_FALSE(action.render(s.get(), d.get()));
    EXPECT_EQ(destination, std::vector<uint8_t>(4 * 3, 7));
    EXPECT_TRUE(action.needsUpdate());

    action.setNode(action.image()->feed(new cWorkingInvert(false)));
    EXPECT_TRUE(action.render(s.get(), d.get()));
    EXPECT_FALSE(action.needsUpdate());
}

// At a step larger than 1 a row holds fewer stored pixels than its width; each is scaled once.
TEST_F(RenderActionTest, workingScaleVisitsEveryStoredPixelOnce) {
    const std::vector<uint16_t> in = {32768, 32768, 32768, 1600, 1600, 1600};
    std::vector<uint8_t> pixels = bytesOf(in);
    std::unique_ptr<cPixelBlock> block(
        createPixelBlockOverMemory(pixels.data(), 10, 4, 2, 6, 0, 4, 11, 12, 0, 0));
    ASSERT_EQ(block->columns(), 2);
    ASSERT_EQ(block->rows(), 1);
    toWorkingScale(*block);
    EXPECT_EQ(pixels, bytesOf({2047, 2047, 2047, 100, 100, 100}));
    fromWorkingScale(*block);
    EXPECT_EQ(pixels, bytesOf({32752, 32752, 32752, 1600, 1600, 1600}));
}

// A graph that reads within its border runs in bands of rows; the rows a band reads above its
// own are the source's as they were, even when the destination is the source and the band above
// has been written already. Previews sample the image a step apart: the same holds there.
TEST_F(RenderActionTest, bandsReadTheSourceAsItWasWhenTheDestinationIsTheSource) {
    const int width = 3, height = 300; // stored pixels; several bands
    std::vector<uint8_t> original(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = uint8_t(i * 7 / 3);
    for (int step : {1, 3}) {
        SCOPED_TRACE(step);
        auto run = [&](bool withinBorder, bool inPlace) {
            std::vector<uint8_t> source = original, destination(original.size(), 0);
            std::vector<uint8_t>& target = inPlace ? source : destination;
            auto block = [&](std::vector<uint8_t>& pixels) {
                return std::unique_ptr<cPixelBlock>(createPixelBlockOverMemory(
                    pixels.data(), width * step, height * step, 1, 3, 0, step, 3, width * 3, 0, 0));
            };
            auto s = block(source), d = block(target);
            cPreviewRenderAction action;
            action.setNode(action.image()->feed(new cPixelAbove(withinBorder, step)));
            EXPECT_TRUE(action.render(s.get(), d.get()));
            return target;
        };
        const std::vector<uint8_t> whole = run(false, false);
        for (int y = 1; y < height; ++y)
            ASSERT_EQ(whole[std::size_t(y) * width * 3], original[std::size_t(y - 1) * width * 3])
                << y;
        EXPECT_EQ(run(true, false), whole);
        EXPECT_EQ(run(true, true), whole);
    }
}
