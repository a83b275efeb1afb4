/*
 * Tests how pixel blocks are converted between modes, copied, clipped, enlarged and viewed. Simple
 * changes of width follow fixed arithmetic, checked one pixel at a time from a table; other mode
 * pairs go through the host's colour converter, a test double that records its modes and calls.
 * Fast paths, for packed rows and for part of an image, are held to the results of the slower or
 * fuller path. Converted copies and clones come back unlocked and must be locked before their
 * samples are read.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "foundation/Exception.h"
#include "kernel/WorkingScale.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {
using Conversion = KernelTest;

// One pixel before and after conversion. Both arrays hold three values, so neither mode may have
// more than three channels.
struct ConvertCase {
    int from;
    int to;
    std::array<int64_t, 3> in;
    std::array<int64_t, 3> out; // channels the destination has
};

class ConversionTable : public KernelTest, public ::testing::WithParamInterface<ConvertCase> {};

// Reads as many channels as the destination mode has, so the surplus values in `out` are ignored
// when the destination is gray.
TEST_P(ConversionTable, OnePixel) {
    const ConvertCase& c = GetParam();
    BlockPtr src = makeBlock(c.from, 1, 1, [&](int, int, int ch) { return c.in[size_t(ch)]; });
    BlockPtr dst(src->convertedCopy(c.to));
    ASSERT_EQ(dst->mode, c.to);
    EXPECT_EQ(dst->data, nullptr) << "copies come back unlocked";
    dst->lockMemory();
    const int channels = bytesPerPixel(c.to) / bytesPerChannel(c.to);
    for (int ch = 0; ch < channels; ++ch)
        EXPECT_EQ(sampleAt(*dst, 0, 0, ch), c.out[size_t(ch)]) << "channel " << ch;
}

// Division truncates: 32752 / 128 is 255.875 and gives 255, and 70000 is limited to 65535 before
// halving to 32767.
INSTANTIATE_TEST_SUITE_P(
    Widths, ConversionTable,
    ::testing::Values(
        // 8 -> 16: min(v, 255) * 128; 8 -> 32: v * 256.
        ConvertCase{3, 11, {255, 128, 0}, {32640, 16384, 0}},
        ConvertCase{3, 17, {255, 128, 0}, {65280, 32768, 0}},
        // 16 -> 8: min(v, 32767) / 128; to gray: channel 0 only, no luminance.
        ConvertCase{11, 3, {32768, 32752, 16}, {255, 255, 0}},
        ConvertCase{11, 1, {32768, 0, 32768}, {255, 0, 0}},
        // 16 -> 16 limits to 32767; gray replicates into RGB.
        ConvertCase{10, 11, {32768, 0, 0}, {32767, 32767, 32767}},
        // 16 -> 32: min(v, 32767) * 2.
        ConvertCase{11, 17, {32768, 100, 1}, {65534, 200, 2}},
        // 32 -> 16: min(v, 65535) / 2, read unsigned: negative counts as large.
        ConvertCase{17, 11, {65280, 70000, -1}, {32640, 32767, 32767}},
        // 32 -> 8: min(v, 65535) / 256.
        ConvertCase{17, 3, {65535, 256, -5}, {255, 1, 255}},
        ConvertCase{1, 3, {200, 0, 0}, {200, 200, 200}}));

// Through the converter: 255 - v on 8-bit components, shifted back at the destination's width.
TEST_F(Conversion, OtherPairsGoThroughTheColourConverter) {
    // Pixel 1 holds 1280, 1536 and 1792, which divide by 128 to 10, 12 and 14. Pixel 0 has another
    // colour, so the converter is called twice.
    BlockPtr rgb16 = makeBlock(11, 2, 1, [](int i, int, int ch) { return i * 1280 + ch * 256; });
    BlockPtr cmyk(rgb16->convertedCopy(4));
    cmyk->lockMemory();
    EXPECT_EQ(host.converter.sourceMode, 11);
    EXPECT_EQ(host.converter.destinationMode, 4);
    EXPECT_EQ(host.converter.calls, 2);
    // Pixel 1: components (10, 12, 14) -> (245, 243, 241); the fourth keeps what the previous
    // pixel's conversion left (255 - 0 = 255 turned back to 0).
    EXPECT_EQ(sampleAt(*cmyk, 1, 0, 0), 245);
    EXPECT_EQ(sampleAt(*cmyk, 1, 0, 2), 241);

    // Widening back to 16 bits: r * 128, no limit.
    BlockPtr back(cmyk->convertedCopy(13));
    back->lockMemory();
    // 255 - 245 restores the component 10, and 10 * 128 = 1280 is the sample the pixel started
    // with.
    EXPECT_EQ(sampleAt(*back, 1, 0, 0), (255 - 245) * 128);
}

// The call count shows that black really reached the converter and was not answered from an empty
// cache slot.
TEST_F(Conversion, BlackConvertsThroughTheConverterLikeAnyColour) {
    BlockPtr black = uniformBlock(3, 1, 1, 0);
    BlockPtr lab(black->convertedCopy(9));
    lab->lockMemory();
    EXPECT_EQ(sampleAt(*lab, 0, 0, 0), 255);
    EXPECT_EQ(host.converter.calls, 1);
}

// Rows of packed pixels are converted many samples at a time; pixels with a further plane one at
// a time. Every 8- and 16-bit sample value must come out the same either way: converted, into
// the working scale and back out of it.
TEST_F(Conversion, PackedRowsConvertEveryValueAsPixelByPixel) {
    // 21846 columns of three samples make 65538, just enough for a row to hold every 16-bit value.
    constexpr int kColumns = 65536 / 3 + 1;
    // The spaced form adds one further plane per pixel, 4 bytes instead of 3 or 8 instead of 6,
    // which rules out the packed path. The added plane is neither filled nor compared.
    auto block = [](int mode, bool spaced) {
        const int columnBytes = bytesPerPixel(mode) + (spaced ? bytesPerChannel(mode) : 0);
        BlockPtr b(createPixelBlockOfSize(kColumns, 2, bytesPerChannel(mode), columnBytes, 0, 1,
                                          mode, 0, 0, 0));
        b->lockMemory();
        return b;
    };
    // Both forms get the same values. The second row is shifted by one, so a value meets another
    // channel and another place in the row there.
    auto valued = [&](int mode, bool spaced) {
        BlockPtr b = block(mode, spaced);
        const int values = bytesPerChannel(mode) == 1 ? 256 : 65536;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < kColumns; ++i)
                for (int c = 0; c < 3; ++c) setSample(*b, i, j, c, (3 * i + c + j) % values);
        return b;
    };
    auto expectSame = [](const cPixelBlock& a, const cPixelBlock& b) {
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < kColumns; ++i)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(sampleAt(a, i, j, c), sampleAt(b, i, j, c)) << i << "," << j;
    };
    for (int from : {3, 11}) {
        SCOPED_TRACE(from);
        BlockPtr packed = valued(from, false), spaced = valued(from, true);
        // The temporary working copies live until the call returns, so the references passed here
        // stay valid.
        expectSame(*workingCopy(*packed), *workingCopy(*spaced));
        for (int to : {3, 11}) {
            SCOPED_TRACE(to);
            BlockPtr a = block(to, false), b = block(to, true);
            packed->convertTo(a.get());
            spaced->convertTo(b.get());
            expectSame(*a, *b);
            // The step below reads `packed` as a working block, which needs 16-bit samples, so the
            // 8-bit source stops here.
            if (from != 11) continue;
            // Any 16-bit value as a working sample, shifted back out.
            writeFromWorkingScale(*packed, *a);
            writeFromWorkingScale(*packed, *b);
            expectSame(*a, *b);
        }
    }
}

// A working copy of an area, at a step and off the origin: every stored pixel whose image
// position lies within the area grown by one step is converted as the whole copy converts it.
TEST_F(Conversion, AWorkingCopyOfAnAreaConvertsTheStoredPixelsAroundIt) {
    const int step = 3, x0 = 7, y0 = 4;
    BlockPtr source = makeBlock(
        11, 61, 40, [](int i, int j, int c) { return (i * 977 + j * 331 + c * 101) % 65536; }, step,
        x0, y0);
    BlockPtr whole = workingCopy(*source);
    // One area lies inside the image, the other two at its edges. For the area from 0 to 5 the
    // growth by 3 reaches up to x = 7, so the first stored column counts although the area itself
    // ends before it.
    for (const cRect& area : {cRect(20, 44, 11, 26), cRect(0, 5, 40, 100), cRect(60, 70, 0, 9)}) {
        SCOPED_TRACE(testing::Message() << area.left << "," << area.top);
        BlockPtr part = workingCopy(*source, area);
        // The partial copy keeps the full data rectangle, so the same indices name the same pixel
        // in both copies.
        ASSERT_EQ(part->dataRect, source->dataRect);
        for (int j = 0; j < source->rows(); ++j)
            for (int i = 0; i < source->columns(); ++i) {
                const int x = x0 + i * step, y = y0 + j * step;
                // Samples further out are not compared, since the partial copy promises nothing
                // about them. For columns 20 to 44 the range is 17 to 46, which takes in the
                // stored columns x = 19 to 46.
                if (x < area.left - step || x >= area.right + step || y < area.top - step ||
                    y >= area.bottom + step)
                    continue;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(sampleAt(*part, i, j, c), sampleAt(*whole, i, j, c)) << i << "," << j;
            }
    }
}

// A difference in size is passed over silently when the modes agree but raises an exception when
// they differ. The target keeps its 9 in both cases.
TEST_F(Conversion, CopyToBetweenSizesAndModes) {
    BlockPtr ten = uniformBlock(3, 10, 1, 5);
    BlockPtr eleven = uniformBlock(3, 11, 1, 9);
    ten->copyTo(eleven.get());
    EXPECT_EQ(sampleAt(*eleven, 0, 0, 0), 9) << "equal modes, other size: nothing copied";

    BlockPtr wide = uniformBlock(11, 11, 1, 9);
    EXPECT_EQ(raisedMessage([&] { ten->copyTo(wide.get()); }), "Copy operation not supported");
    EXPECT_EQ(sampleAt(*wide, 0, 0, 0), 9);
}

TEST_F(Conversion, CopyBetweenColumnStridesKeepsExtraPlanes) {
    std::vector<uint8_t> host4 = {1, 2, 3, 4, 5, 6, 7, 8};
    // The block lies directly over the vector, four bytes per pixel for three channels, so the
    // vector must outlive it. Pixel 1 starts at byte 4, hence the 5 and 7 read below.
    BlockPtr wide(createPixelBlockOverMemory(host4.data(), 2, 1, 1, 4, 0, 1, 3, 8, 0, 0));
    BlockPtr narrow = uniformBlock(3, 2, 1, 0);
    wide->copyTo(narrow.get());
    EXPECT_EQ(sampleAt(*narrow, 1, 0, 0), 5);
    EXPECT_EQ(sampleAt(*narrow, 1, 0, 2), 7);

    BlockPtr fresh = uniformBlock(3, 2, 1, 100);
    fresh->copyTo(wide.get());
    // Bytes 4 and 8 belong to the extra plane and must survive a copy into the other three.
    EXPECT_EQ(host4, (std::vector<uint8_t>{100, 100, 100, 4, 100, 100, 100, 8}));
}

TEST_F(Conversion, SubBlockClipsAtTheLeftEdge) {
    BlockPtr b = makeBlock(3, 100, 50, [](int i, int j, int c) { return c == 0 ? i : j; });
    // Columns -5 to 14 are asked for; the five left of the edge fall away and 15 remain. Channel 0
    // holds the column and the others the row, so the first sample shows column 0, row 2.
    BlockPtr sub(b->subBlock(-5, 2, 20, 4));
    EXPECT_EQ(sub->dataRect, cRect(0, 15, 0, 4));
    EXPECT_EQ(sub->activeRect, cRect(0, 15, 0, 4));
    EXPECT_EQ(sampleAt(*sub, 0, 0, 0), 0);
    EXPECT_EQ(sampleAt(*sub, 0, 0, 1), 2);
    // The sub-block has no memory of its own and reads its parent's, so `b` must stay alive and
    // locked.
    EXPECT_EQ(sub->memory, nullptr);
}

TEST_F(Conversion, CopyRectBetweenModesNeverWritesPastTheDestination) {
    // The source part is 6 wide, the destination clips it to 2: only 2 columns change.
    BlockPtr src = uniformBlock(3, 6, 1, 255);
    BlockPtr dst = uniformBlock(11, 4, 1, 1);
    // Source columns 0 to 6 go to column 2 of a block four wide. The end of each range sits in the
    // high 16 bits, and 255 arrives as 255 * 128 = 32640.
    src->copyRect(dst.get(), 2, 0, 0, 0, uint32_t(6) << 16, uint32_t(1) << 16);
    EXPECT_EQ(sampleAt(*dst, 1, 0, 0), 1);
    EXPECT_EQ(sampleAt(*dst, 2, 0, 0), 32640);
    EXPECT_EQ(sampleAt(*dst, 3, 0, 0), 32640);
}

TEST_F(Conversion, ScaleUpReplicatesPixels) {
    // The four pixels hold 1 to 4, and each must fill a 2 x 2 square of the target.
    BlockPtr src = makeBlock(3, 2, 2, [](int i, int j, int) { return 1 + i + 2 * j; });
    BlockPtr dst = uniformBlock(3, 4, 4, 0);
    src->scaleUp(2, dst.get());
    const int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sampleAt(*dst, i, j, 2), expected[j][i]);
}

TEST_F(Conversion, ScaleUpErrorsAndSmallDestinations) {
    BlockPtr src = uniformBlock(3, 2, 2, 9);
    BlockPtr dst = uniformBlock(3, 4, 4, 0);
    auto messageOf = [&](int factor, cPixelBlock* d) {
        return raisedMessage([&] { src->scaleUp(factor, d); });
    };
    EXPECT_EQ(messageOf(0, dst.get()), "scale factor has to be greater than 2");
    // Three channels spread over four bytes per pixel, a layout that the enlargement refuses.
    BlockPtr four(createPixelBlockOfSize(4, 4, 1, 4, 0, 1, 3, 0, 0, 0));
    four->lockMemory();
    EXPECT_EQ(messageOf(2, four.get()), "bytesPixel value not supported");
    // A destination too small for the factor gets only what fits.
    BlockPtr small = uniformBlock(3, 3, 3, 0);
    // Three columns hold one whole 2 x 2 square; the next would cross the edge and is left out, so
    // (2, 2) keeps its 0.
    EXPECT_EQ(messageOf(2, small.get()), "");
    EXPECT_EQ(sampleAt(*small, 1, 1, 0), 9);
    EXPECT_EQ(sampleAt(*small, 2, 2, 0), 0);
}

TEST_F(Conversion, CloneIsUnlockedUntilLockedAndViewsShareMemory) {
    BlockPtr b = uniformBlock(10, 3, 3, 1234);
    BlockPtr c(b->clone());
    EXPECT_EQ(c->data, nullptr);
    cPixelCursor empty;
    // A cursor on an unlocked block can still be read and gives zeros; the clone's samples appear
    // once it is locked.
    c->cursor(empty, 1, 1);
    EXPECT_EQ(empty.get<uint16_t>(0), 0);
    c->lockMemory();
    EXPECT_EQ(sampleAt(*c, 2, 2, 0), 1234);

    BlockPtr view(b->createView());
    // typeid gives the run-time class of the object, here the plain base class. The view points at
    // the same samples, so it must not outlive `b`.
    EXPECT_EQ(typeid(*view), typeid(cPixelBlock)) << "no 16-bit gray class over memory on rects";
    EXPECT_EQ(view->data, b->data);
    EXPECT_EQ(view->mode, 10);
}
} // namespace
