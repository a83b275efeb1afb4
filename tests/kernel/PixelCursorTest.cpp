/*
 * Checks where a pixel cursor lands and how it moves inside, at the edge of and outside a block's
 * data rectangle. The blocks from indexBlock() store their own coordinates as pixel values, so a
 * value read names the column or row the cursor stands on. columnsVisited() and rowsVisited()
 * collect these along a walk, while other tests look at the cursor's position and counters
 * directly.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using PixelCursor = KernelTest;

// Stored columns (or rows) a cursor delivers in `count` reads, moving after each.
std::vector<int> columnsVisited(cPixelBlock& b, int x, int y, int count) {
    cPixelCursor c;
    b.cursor(c, x, y);
    std::vector<int> seen;
    // The cursor is read before it moves, so the first entry is the column it was placed on.
    for (int k = 0; k < count; ++k, c.right()) seen.push_back(int(c.get<uint8_t>(0)));
    return seen;
}

std::vector<int> rowsVisited(cPixelBlock& b, int x, int y, int count) {
    cPixelCursor c;
    b.cursor(c, x, y);
    std::vector<int> seen;
    for (int k = 0; k < count; ++k, c.down()) seen.push_back(int(c.get<uint8_t>(1)));
    return seen;
}

// Channel 0 holds the stored column, channel 1 the stored row.
BlockPtr indexBlock(int w, int h, int scale = 1) {
    return makeBlock(
        3, w, h, [](int i, int j, int c) { return c == 0   ? i
                                                  : c == 1 ? j
                                                           : 0; }, scale);
}

TEST_F(PixelCursor, PlacementsAroundTheDataRectangle) {
    BlockPtr b = indexBlock(10, 5);
    // Columns -3, -2 and -1 repeat column 0; the fourth read is column 0 itself, and then the walk
    // goes on to 1 and 2.
    EXPECT_EQ(columnsVisited(*b, -3, 2, 6), (std::vector<int>{0, 0, 0, 0, 1, 2}));

    cPixelCursor right;
    b->cursor(right, 12, 2);
    // Column 12 lies 3 past the last column, 9, where the cursor is held; columnsAfter keeps the
    // distance.
    EXPECT_EQ(right.columnsAfter, 3);
    EXPECT_EQ(right.x, 9);
    EXPECT_EQ(right.columnsLeft, 1);
    EXPECT_EQ(columnsVisited(*b, 12, 2, 3), (std::vector<int>{9, 9, 9}));

    cPixelCursor below;
    b->cursor(below, 4, 7);
    EXPECT_EQ(below.y, 4);
    EXPECT_EQ(below.rowsAfter, 3);
    EXPECT_EQ(rowsVisited(*b, 4, -1, 3), (std::vector<int>{0, 0, 1}));
}

TEST_F(PixelCursor, LastColumnAndRowRepeatWithCountersUnchanged) {
    BlockPtr b = indexBlock(10, 5);
    cPixelCursor c;
    b->cursor(c, 9, 4);
    const cPixelCursor before = c;
    c.right();
    c.down();
    EXPECT_EQ(c.channel0, before.channel0);
    EXPECT_EQ(c.x, before.x);
    // A count of 1 means the cursor is on the last column; it stays at 1 however often the cursor
    // is moved on, so the edge pixel is repeated.
    EXPECT_EQ(c.columnsLeft, 1);
    EXPECT_EQ(c.rowsLeft, 1);
}

struct StepCase {
    int x;
    int column;
    int columnsAfter;
};

// The stored column is (x + 1) / 2: 3 gives 2, while 2 and 1 both give 1. For x = 9 the result 5
// is past the last of five stored columns, so the cursor is held at 4 with one column after.
TEST_F(PixelCursor, StepTwoRoundsHalvesUp) {
    BlockPtr b = indexBlock(10, 10, 2);
    for (const StepCase& s : {StepCase{3, 2, 0}, StepCase{2, 1, 0}, StepCase{1, 1, 0},
                              StepCase{0, 0, 0}, StepCase{9, 4, 1}}) {
        cPixelCursor c;
        b->cursor(c, s.x, 0);
        EXPECT_EQ(c.x, s.column) << "x " << s.x;
        EXPECT_EQ(c.columnsAfter, s.columnsAfter) << "x " << s.x;
    }
}

// One block has no locked memory, the other no columns. In both cases the cursor must have
// somewhere harmless to read zeros from, and a put must not show up in a later read or in another
// block.
TEST_F(PixelCursor, UnlockedOrEmptyBlockReadsZerosAndWritesNothing) {
    BlockPtr unlocked(createPixelBlockOfSize(4, 4, 1, 3, 0, 1, 3, 0, 0, 0));
    BlockPtr emptyRect = makeBlock(3, 0, 3, [](int, int, int) { return 9; });
    BlockPtr guard = uniformBlock(3, 2, 2, 77);
    for (cPixelBlock* b : {unlocked.get(), emptyRect.get()}) {
        cPixelCursor c;
        b->cursor(c, 0, 0);
        EXPECT_EQ(c.get<uint8_t>(0), 0);
        EXPECT_EQ(c.get<uint8_t>(2), 0);
        c.put<uint8_t>(0, 200);
        c.right();
        c.down();
        EXPECT_EQ(c.x, 0);
    }
    EXPECT_EQ(sampleAt(*guard, 1, 1, 2), 77);
}

TEST_F(PixelCursor, RectangleOffTheStepNeverReachesPastTheStoredColumns) {
    // Data (1, 6) at step 2 stores two columns; right / 2 alone would allow a third.
    BlockPtr b(createPixelBlockOnRects(cRect(1, 6, 0, 2), cRect(1, 6, 0, 2), 1, 3, 2, 3, 0));
    b->lockMemory();
    cPixelCursor c;
    b->cursor(c, 6, 0);
    // Only columns 0 and 1 are stored, so a position of 2 would already read outside the row.
    EXPECT_LT(c.x, b->columns());
}
} // namespace
