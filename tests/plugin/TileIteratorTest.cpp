/*
 * Tests how cTileIterator cuts a filter rectangle into tiles and how far the rectangle to read
 * around each tile reaches. One helper runs the iterator to its end and collects both rectangles,
 * which the tests compare with fixed results or check pixel by pixel. The iterator takes a host
 * rectangle while the results are expected as cRect, so the conversion between the two is
 * exercised as well.
 */
#include "kernel/TileIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Tile {
    cRect tile;
    cRect read;
};

// Every tile of one run, in the iterator's order.
std::vector<Tile> walk(const cRect& filter, int width, int height, int overlap) {
    cTileIterator tiles(toHostRect(filter), width, height, overlap);
    std::vector<Tile> out;
    // The rectangles are read only after first() has set the iterator on a tile. The bound of 1000
    // ends the loop even if next() keeps answering true; the largest grid here needs 8 columns by
    // 10 rows.
    tiles.first();
    do {
        Tile t;
        tiles.tileRect(t.tile);
        tiles.overlapRect(t.read);
        out.push_back(t);
    } while (tiles.next() && out.size() < 1000);
    return out;
}

struct RowCase {
    const char* name;
    int left, right;
    std::vector<Tile> expected; // one row; the rectangles' vertical sides are 0..100
};

cRect r(int l, int rr) {
    return cRect(l, rr, 0, 100);
}

} // namespace

// With W = 700 and O = 100, a rest of at most 800 becomes one tile. At 1600 wide the first tile
// leaves 900, so another 700 is cut and the last tile takes 200. Each read rectangle adds 100 on
// both sides, clipped to the filter rectangle.
TEST(TileIterator, cutsOneRowAsDocumented) {
    const std::vector<RowCase> cases = {
        {"1500 wide", 0, 1500, {{r(0, 700), r(0, 800)}, {r(700, 1500), r(600, 1500)}}},
        {"1600 wide",
         0,
         1600,
         {{r(0, 700), r(0, 800)}, {r(700, 1400), r(600, 1500)}, {r(1400, 1600), r(1300, 1600)}}},
        {"exactly W + O is one tile", 0, 800, {{r(0, 800), r(0, 800)}}},
        {"one more than W + O", 0, 801, {{r(0, 700), r(0, 800)}, {r(700, 801), r(600, 801)}}},
        {"selection not at 0", 500, 1000, {{r(500, 1000), r(500, 1000)}}},
        {"one pixel", 0, 1, {{r(0, 1), r(0, 1)}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Tile> got = walk(cRect(c.left, c.right, 0, 100), 700, 700, 100);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].tile, c.expected[i].tile) << "tile " << i;
            EXPECT_EQ(got[i].read, c.expected[i].read) << "tile " << i;
        }
    }
}

TEST(TileIterator, walksRowsTopToBottomAndCoversTheRectangleOnce) {
    // A selection at 500..1000 wide and 30..1630 high: every row is one 500-column tile.
    std::vector<Tile> got = walk(cRect(500, 1000, 30, 1630), 700, 700, 100);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].tile, cRect(500, 1000, 30, 730));
    EXPECT_EQ(got[0].read, cRect(500, 1000, 30, 830));
    EXPECT_EQ(got[1].tile, cRect(500, 1000, 730, 1430));
    EXPECT_EQ(got[1].read, cRect(500, 1000, 630, 1530));
    EXPECT_EQ(got[2].tile, cRect(500, 1000, 1430, 1630));
    EXPECT_EQ(got[2].read, cRect(500, 1000, 1330, 1630));

    // A grid: the tiles partition the filter rectangle and each read rectangle lies inside it.
    const cRect filter(0, 1537, 0, 1999);
    std::vector<Tile> grid = walk(filter, 200, 200, 50);
    // One counter per pixel; the index needs no offset because this filter rectangle starts at 0,
    // 0.
    std::vector<int> covered(filter.width() * filter.height(), 0);
    for (const Tile& t : grid) {
        EXPECT_EQ(t.read.intersect(filter), t.read);
        // The union equals the read rectangle only if the tile lies inside it.
        EXPECT_EQ(t.read.unite(t.tile), t.read);
        for (int y = t.tile.top; y < t.tile.bottom; ++y)
            for (int x = t.tile.left; x < t.tile.right; ++x) ++covered[y * filter.width() + x];
    }
    for (int n : covered) ASSERT_EQ(n, 1);
}

TEST(TileIterator, nextAfterTheLastTileKeepsItAndHostOrderIsTopLeftBottomRight) {
    // 250 is exactly 200 + 50 and 240 is less, so a single tile covers everything.
    cTileIterator tiles(toHostRect(cRect(0, 250, 0, 240)), 200, 200, 50);
    tiles.first();
    EXPECT_FALSE(tiles.next());
    EXPECT_FALSE(tiles.next());
    cRect tile;
    tiles.tileRect(tile);
    EXPECT_EQ(tile, cRect(0, 250, 0, 240));

    hostapi::HostRect host;
    tiles.hostOverlapRect(host);
    EXPECT_EQ(host.top, 0);
    EXPECT_EQ(host.left, 0);
    EXPECT_EQ(host.bottom, 240);
    EXPECT_EQ(host.right, 250);
    EXPECT_EQ(fromHostRect(host), cRect(0, 250, 0, 240));
}
