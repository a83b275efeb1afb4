/*
 * Exercises pixel blocks from creation to text form: the mode tables, the class and memory layout
 * the factories choose, rectangle arithmetic, refused operations, and writing and parsing a block
 * as a value. Rectangles are given as left, right, top, bottom. Memory starts unlocked in a block
 * that owns it, so pixels can be read only after lockMemory(). The closing test is about the
 * random generator, which installing a kernel host seeds again.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "foundation/Exception.h"
#include "kernel/Int32PixelBlock.h"
#include "kernel/MemoryHandle.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace {
using PixelBlock = KernelTest;

TEST(ImageModes, TablesOfTheWorkingModes) {
    EXPECT_EQ(bytesPerPixel(11), 6);
    EXPECT_EQ(bytesPerChannel(17), 4);
    EXPECT_EQ(channelCount(13), 4);
    EXPECT_EQ(colorSpace(1), 4);
    EXPECT_EQ(colorSpace(2), -1);
    // Codes from outside text must not index past the tables.
    EXPECT_EQ(bytesPerPixel(-1), 0);
    EXPECT_EQ(bytesPerPixel(400), 0);
}

TEST_F(PixelBlock, FactoryPicksTheClassByMode) {
    BlockPtr rgb16(createPixelBlock(11));
    EXPECT_EQ(typeid(*rgb16), typeid(cRGB16PixelBlock));
    EXPECT_EQ(rgb16->mode, 11);
    EXPECT_EQ(rgb16->dataRect, cRect());
    EXPECT_EQ(rgb16->data, nullptr);
    EXPECT_EQ(rgb16->memory, nullptr);
    BlockPtr multichannel(createPixelBlock(7));
    // Mode 7 has no class of its own here: the factory answers the plain base block, and its mode
    // is 0 rather than the 7 asked for.
    EXPECT_EQ(typeid(*multichannel), typeid(cPixelBlock));
    EXPECT_EQ(multichannel->mode, 0);
}

struct OwnMemoryCase {
    int scale;
    int rowBytes;
    int bytes;
};

// The rectangle is 5 by 3 at 6 bytes a pixel. At scale 1 a row takes 30 bytes and three rows 90,
// held in 92; at scale 2 two columns and one row remain, which is 12 bytes. Both sizes agree with
// rounding the total, not the row, up to a multiple of four.
TEST_F(PixelBlock, OwnMemoryRowBytesAndSize) {
    for (const OwnMemoryCase& c : {OwnMemoryCase{1, 30, 92}, OwnMemoryCase{2, 12, 12}}) {
        BlockPtr b(
            createPixelBlockOnRects(cRect(0, 5, 0, 3), cRect(0, 5, 0, 3), 2, 6, c.scale, 11, 0));
        EXPECT_EQ(b->rowBytes, c.rowBytes) << "scale " << c.scale;
        EXPECT_EQ(b->memory->size(), c.bytes) << "scale " << c.scale;
        EXPECT_EQ(b->data, nullptr) << "own memory starts unlocked";
    }
}

TEST_F(PixelBlock, GeometryHelpers) {
    BlockPtr b(createPixelBlockOfSize(100, 50, 2, 6, 10, 1, 11, 0, 0, 0));
    EXPECT_EQ(b->dataRect, cRect(0, 100, 0, 50));
    // The border of 10 is taken off each side of the data rectangle.
    EXPECT_EQ(b->activeRect, cRect(10, 90, 10, 40));

    // The arguments are the new left and top of the data rectangle; the active one moves by the
    // same distance, so its left goes from 10 to 210.
    b->moveTo(200, 300);
    EXPECT_EQ(b->dataRect, cRect(200, 300, 300, 350));
    EXPECT_EQ(b->activeRect, cRect(210, 290, 310, 340));

    BlockPtr e(
        createPixelBlockOnRects(cRect(0, 100, 0, 100), cRect(2, 98, 10, 90), 2, 6, 1, 11, 0));
    int applied[4];
    // Growth stops at the data rectangle: of the 5 columns asked for, only 2 are free on either
    // side, while all 5 rows fit above and below. The old active rectangle is returned so that a
    // caller can put it back.
    const cRect before = e->expandActive(5, 5, applied);
    EXPECT_EQ(std::vector<int>(applied, applied + 4), (std::vector<int>{2, 2, 5, 5}));
    EXPECT_EQ(e->activeRect, cRect(0, 100, 5, 95));
    e->activeRect = before;
    EXPECT_EQ(e->activeRect, cRect(2, 98, 10, 90));
}

TEST_F(PixelBlock, UnsupportedOperationRaisesAndLeavesBothBlocks) {
    BlockPtr src = makeBlock(11, 3, 2, [](int i, int j, int c) { return i + 10 * j + 100 * c; });
    BlockPtr dst = uniformBlock(11, 3, 2, 7);
    try {
        src->toGray(dst.get());
        FAIL() << "no exception";
    } catch (ZAN_STD::cMessageException* e) {
        // The exception is thrown as a pointer, so whoever catches it has to delete it.
        std::unique_ptr<ZAN_STD::cMessageException> owned(e);
        EXPECT_STREQ(e->message(), "Operation not supported");
        EXPECT_STREQ(e->file(), "kernel\\src\\PixelBlock");
    }
    // The source still holds 2 + 10 * 1 + 100 * 2 = 212, and the destination its uniform 7.
    EXPECT_EQ(sampleAt(*src, 2, 1, 2), 212);
    EXPECT_EQ(sampleAt(*dst, 2, 1, 2), 7);
    BlockPtr lab(createPixelBlock(9));
    EXPECT_EQ(raisedMessage([&] { lab->boxBlur(3.0f, lab.get()); }), "Operation not supported");
}

TEST_F(PixelBlock, ValueTextRoundTripsGeometryAndPixels) {
    BlockPtr b = makeBlock(11, 4, 3, [](int i, int j, int c) { return i * 1000 + j * 10 + c; });
    // An active rectangle smaller than the data one shows up a reader that mixes the two.
    b->activeRect = cRect(1, 3, 1, 2);
    const int32_t size = b->textSize();
    std::vector<char> text(size_t(size) + 1, 0);
    char* pos = text.data();
    int32_t index = 0;
    b->serialize(text.data(), pos, index);
    // The length is taken from how far pos moved, not from the size textSize() answered.
    const size_t written = size_t(pos - text.data());
    std::string withTail(text.data(), written);
    withTail += " tail";

    cRGB16PixelBlock fresh;
    const char* rpos = withTail.c_str();
    int32_t rindex = 0;
    fresh.parse(withTail.c_str(), rpos, rindex);
    // The writer ends with a space that the reader leaves unread, hence one character less.
    EXPECT_EQ(size_t(rpos - withTail.c_str()), written - 1) << "ends just after the pixel value";
    EXPECT_EQ(rindex, index);
    EXPECT_EQ(fresh.dataRect, b->dataRect);
    EXPECT_EQ(fresh.activeRect, b->activeRect);
    EXPECT_EQ(fresh.rowBytes, b->rowBytes);
    EXPECT_EQ(fresh.data, nullptr) << "memory is unlocked after reading";
    fresh.lockMemory();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(sampleAt(fresh, i, j, c), sampleAt(*b, i, j, c));
}

TEST_F(PixelBlock, DamagedValueTextLeavesAnEmptyBlock) {
    // Row bytes far below what the rectangle needs: believing it would read past the memory.
    const char* text = " Parameter0 6  Parameter1 2  Parameter2 \"\v\\0\"  Parameter3 2 "
                       " Parameter4 1  Parameter5 \"\\0\\0d\\0\\0\\0d\\0\"  Parameter6 \"\" "
                       " Parameter7 \"ab\" ";
    cRGB16PixelBlock b;
    const char* pos = text;
    int32_t index = 0;
    b.parse(text, pos, index);
    EXPECT_EQ(b.dataRect, cRect());
    EXPECT_EQ(b.memory, nullptr);
    // The index moves past all eight values even though the block is refused, so a value that
    // follows would still find its own number.
    EXPECT_EQ(index, 8);
}
} // namespace

namespace {
// The fixed time stands in for the clock, so seeding by hand with 12345 and installing a host must
// start the same sequence. Its first two draws are kept and compared after each installation.
TEST(KernelHost, EveryHostCallReseedsTheGeneratorFromTheClock) {
    setenv("TINTORA_FIXED_TIME", "12345", 1);
    Random::seed(12345);
    const int first = Random::draw(), second = Random::draw();
    cHeapHost host;
    setKernelHost(&host);
    EXPECT_EQ(Random::draw(), first);
    setKernelHost(&host);
    EXPECT_EQ(Random::draw(), first) << "the sequence starts anew at every call";
    EXPECT_EQ(Random::draw(), second);
    EXPECT_EQ(kernelHost(), &host);
    // Host and environment outlive the test, so both are put back for the tests that follow.
    setKernelHost(nullptr);
    unsetenv("TINTORA_FIXED_TIME");
}
} // namespace
