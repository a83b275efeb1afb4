/*
 * Checks fill, shift and invert on small pixel blocks whose samples are known in advance. Each
 * test runs an operation and reads single samples back, so the expected numbers also fix how a
 * result is cut to the sample width. The rectangle tests probe both sides of the edge where
 * writing must stop.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include <gtest/gtest.h>

namespace {
using SimpleOperations = KernelTest;

struct FillCase {
    int mode;
    int a, b, c;
    int64_t stored;
};

TEST_F(SimpleOperations, FillStoresPerClass) {
    // Values too wide for the sample keep their low bits: 300 becomes 300 - 256 = 44 in mode 1,
    // and 70000 becomes 70000 - 65536 = 4464 in mode 10.
    for (const FillCase& f :
         {FillCase{1, 100, 200, 300, 200}, FillCase{1, -1, 0, 0, 0}, FillCase{1, 300, 300, 300, 44},
          FillCase{10, 70000, 70000, 70000, 4464}, FillCase{11, 65537, 2, 3, 1},
          FillCase{17, -7, 2, 3, -7}}) {
        BlockPtr b = uniformBlock(f.mode, 2, 2, 5);
        b->fill(f.a, f.b, f.c);
        EXPECT_EQ(sampleAt(*b, 1, 1, 0), f.stored) << "mode " << f.mode << " a " << f.a;
    }
}

TEST_F(SimpleOperations, FillTouchesOnlyTheActiveRectangleAtItsStep) {
    BlockPtr b = uniformBlock(11, 12, 6, 5, 2); // 6 x 3 stored pixels
    b->activeRect = cRect(0, 10, 0, 4);
    b->fill(1, 1, 1);
    int filled = 0;
    for (int j = 0; j < b->rows(); ++j)
        for (int i = 0; i < b->columns(); ++i) filled += sampleAt(*b, i, j, 0) == 1;
    // Columns x = 0, 2, 4, 6, 8 and rows y = 0, 2 give 5 * 2 = 10; x = 10 and y = 4 are already
    // outside.
    EXPECT_EQ(filled, 10);
    EXPECT_EQ(sampleAt(*b, 5, 0, 0), 5);
    EXPECT_EQ(sampleAt(*b, 0, 2, 0), 5);
}

TEST_F(SimpleOperations, ShiftsAreUnsignedSixteenBit) {
    BlockPtr b = makeBlock(11, 2, 1, [](int i, int, int) { return i == 0 ? 32768 : 32752; });
    b->shiftRight(4);
    EXPECT_EQ(sampleAt(*b, 0, 0, 0), 2048);
    EXPECT_EQ(sampleAt(*b, 1, 0, 0), 2047);
    BlockPtr c = makeBlock(11, 2, 1, [](int i, int, int) { return i == 0 ? 2047 : 4096; });
    c->shiftLeft(4);
    EXPECT_EQ(sampleAt(*c, 0, 0, 1), 32752);
    EXPECT_EQ(sampleAt(*c, 1, 0, 1), 0);
}

TEST_F(SimpleOperations, InvertIn16BitWrapsAndIn32BitIsSigned) {
    BlockPtr b = makeBlock(11, 3, 1, [](int i, int, int) {
        return i == 0 ? 0 : i == 1 ? 65280 : 65535;
    });
    BlockPtr d = uniformBlock(11, 3, 1, 1);
    // Each sample becomes 65280 - v, so 65535 gives -255, stored as 65281.
    b->invert(d.get());
    EXPECT_EQ(sampleAt(*d, 0, 0, 0), 65280);
    EXPECT_EQ(sampleAt(*d, 1, 0, 1), 0);
    EXPECT_EQ(sampleAt(*d, 2, 0, 2), 65281);

    BlockPtr w = makeBlock(17, 2, 1, [](int i, int, int) { return i == 0 ? 70000 : INT32_MIN; });
    BlockPtr e = uniformBlock(17, 2, 1, 0);
    w->invert(e.get());
    EXPECT_EQ(sampleAt(*e, 0, 0, 0), -4720);
    // The sum is formed unsigned because 65280 + 2^31 overflows int32_t; it wraps to -2147418368.
    EXPECT_EQ(sampleAt(*e, 1, 0, 0), int64_t(int32_t(uint32_t(65280) + 2147483648u)));
}

TEST_F(SimpleOperations, InvertCoversTheActiveRectangleGrownByTheMargins) {
    BlockPtr b = uniformBlock(11, 10, 10, 100);
    b->activeRect = cRect(0, 4, 4, 6);
    BlockPtr d = uniformBlock(11, 10, 10, 7);
    d->activeRect = b->activeRect;

    b->invert(d.get());
    EXPECT_EQ(sampleAt(*d, 3, 4, 0), 65180);
    EXPECT_EQ(sampleAt(*d, 4, 4, 0), 7) << "outside the active rectangle";

    BlockPtr m = uniformBlock(11, 10, 10, 7);
    m->activeRect = b->activeRect;
    // The margins extend the rectangle to x 0..6 and y 1..8; the left side stays at the block's
    // edge.
    b->invert(m.get(), 3, 3);
    EXPECT_EQ(sampleAt(*m, 6, 1, 0), 65180) << "grown right and up";
    EXPECT_EQ(sampleAt(*m, 7, 4, 0), 7);
    EXPECT_EQ(sampleAt(*m, 0, 8, 0), 65180);
    EXPECT_EQ(sampleAt(*m, 0, 9, 0), 7);
    EXPECT_EQ(b->activeRect, cRect(0, 4, 4, 6)) << "restored";
    EXPECT_EQ(m->activeRect, cRect(0, 4, 4, 6));
}
} // namespace
