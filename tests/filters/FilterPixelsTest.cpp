#include "filters/common/FilterPixels.h"
#include "FilterTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProtectCurve, WorkedValues) {
    struct Case {
        int shadows, highlights;
        cProtectConstants k;
        int x, expected;
    } cases[] = {
        {0, 0, {6, 6, 3, 0, 2}, 0, 0},        {0, 0, {6, 6, 3, 0, 2}, 1024, 1024},
        {0, 0, {6, 6, 3, 0, 2}, 2047, 2047},  {0, 100, {6, 6, 3, 0, 2}, 0, 0},
        {0, 100, {6, 6, 3, 0, 2}, 1024, 942}, {0, 100, {6, 6, 3, 0, 2}, 2047, 1719},
    };
    for (const Case& c : cases) {
        cToneCurve p;
        buildProtectCurve(p, c.shadows, c.highlights, c.k);
        EXPECT_EQ(p.lookup(c.x), c.expected) << c.shadows << "/" << c.highlights << " at " << c.x;
    }
}

TEST_F(FilterTest, PixelLoopVisitsEveryPixelWithInclusiveBoundsAndClamps) {
    auto src =
        workingBlock(3, 2, [](int x, int y, int c) { return c == 0 ? 100 * x + 10 * y : 0; });
    auto aux = workingBlock(3, 2, [](int x, int, int c) { return c == 1 ? 7 * x : 0; });
    auto dst = flatBlock(3, 2, 0, 0, 0);
    int visits = 0;
    forEachDataPixelInclusive<1>(
        *src, *dst, {aux.get()},
        [&](int x, int y, const cRGB& in, const std::array<cRGB, 1>& a, int out[3]) {
            ++visits;
            EXPECT_EQ(in.r, 100 * std::min(x, 2) + 10 * std::min(y, 1));
            EXPECT_EQ(a[0].g, 7 * std::min(x, 2));
            out[0] = in.r + a[0].g;
            out[1] = -5;
            out[2] = 5000;
        });
    EXPECT_EQ(visits, 4 * 3); // (right - left + 1) x (bottom - top + 1)
    EXPECT_EQ(pixelAt(*dst, 2, 1), (std::array<int, 3>{210 + 14, 0, 2047}));
}

// Over the destination's active rectangle the loop stops before its right and bottom sides,
// unless they are the data rectangle's: there it goes on to the position one past them, which
// lands on the last column and row again.
TEST_F(FilterTest, ActiveLoopCoversTheActiveRectangleAndRevisitsOnlyTheDataEdge) {
    struct Case {
        cRect active;
        int visits;
        std::array<int, 3> lastVisit; // x, y and the column it was written to
    } cases[] = {
        {cRect(1, 3, 1, 3), 2 * 2, {2, 2, 2}},
        {cRect(2, 5, 0, 4), 4 * 5, {5, 4, 4}},
    };
    for (const Case& c : cases) {
        auto src = workingBlock(5, 4, [](int x, int y, int) { return 10 * x + y; });
        auto dst = flatBlock(5, 4, 7, 7, 7);
        dst->activeRect = c.active;
        int visits = 0;
        std::array<int, 3> last{};
        forEachActivePixelInclusive(*src, *dst, [&](int x, int y, const cRGB& in, int out[3]) {
            ++visits;
            last = {x, y, in.r / 10};
            out[0] = out[1] = out[2] = 100 + x;
        });
        EXPECT_EQ(visits, c.visits);
        EXPECT_EQ(last, c.lastVisit);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool inside = x >= c.active.left && x < c.active.right && y >= c.active.top &&
                                    y < c.active.bottom;
                const int edge = x == 4 && c.active.right == 5 ? 5 : x;
                EXPECT_EQ(pixelAt(*dst, x, y)[0], inside ? 100 + edge : 7) << x << "," << y;
            }
    }
}

// A rectangle with no pixels is not visited at all, not even at the data rectangle's edge, where
// the inclusive bounds would land one position past it on the last column or row again.
TEST_F(FilterTest, AnEmptyRectangleIsNeverVisited) {
    struct Case {
        const char* name;
        cRect data, active;
    } cases[] = {
        {"no columns at the right edge", cRect(0, 5, 0, 4), cRect(5, 5, 0, 4)},
        {"no rows at the bottom edge", cRect(0, 5, 0, 4), cRect(0, 5, 4, 4)},
        {"an empty data rectangle", cRect(0, 0, 0, 0), cRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = workingBlock(5, 4, [](int x, int y, int) { return 10 * x + y; });
        auto dst = flatBlock(5, 4, 7, 7, 7);
        for (cPixelBlock* b : {src.get(), dst.get()}) {
            b->dataRect = c.data;
            b->activeRect = c.active;
        }
        int visits = 0;
        auto count = [&](int, int, const cRGB&, int out[3]) {
            ++visits;
            out[0] = out[1] = out[2] = 0;
        };
        forEachActivePixelInclusive(*src, *dst, count);
        if (c.data.width() == 0) forEachDataPixelInclusive(*src, *dst, count);
        forEachActivePixelBlurred(*src, *dst, 2.0f,
                                  [&](int x, int y, const cRGB& in, const std::array<cRGB, 1>&,
                                      int out[3]) { count(x, y, in, out); });
        EXPECT_EQ(visits, 0);
        dst->dataRect = dst->activeRect = cRect(0, 5, 0, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(pixelAt(*dst, x, y), (std::array<int, 3>{7, 7, 7})) << x << "," << y;
    }
}

// Blocks whose pixels carry a further plane go through the cursors sample by sample; the loop
// must visit the same positions in the same order and leave the same results.
TEST_F(FilterTest, BlocksOfAnotherLayoutLoopAsPackedOnes) {
    auto spaced = [](const cPixelBlock& packed) {
        BlockPtr b(createPixelBlockOfSize(packed.dataRect.width(), packed.dataRect.height(), 2, 8,
                                          0, packed.scale, 11, 0, 0, 0));
        b->lockMemory();
        for (int j = 0; j < packed.rows(); ++j)
            for (int i = 0; i < packed.columns(); ++i)
                for (int c = 0; c < 3; ++c) setSample(*b, i, j, c, sampleAt(packed, i, j, c));
        return b;
    };
    for (int step : {1, 3}) {
        BlockPtr src = makeBlock(
            11, 10, 7, [](int x, int y, int c) { return 100 * x + 10 * y + c; }, step);
        BlockPtr aux = makeBlock(
            11, 10, 7, [](int x, int y, int) { return 3 * x + y; }, step);
        BlockPtr a(src->emptyCopy()), b = spaced(*src), bAux = spaced(*aux), bSrc = spaced(*src);
        a->lockMemory();
        std::vector<std::array<int, 2>> visitsA, visitsB;
        auto f = [](std::vector<std::array<int, 2>>& visits) {
            return
                [&visits](int x, int y, const cRGB& in, const std::array<cRGB, 1>& x2, int out[3]) {
                    visits.push_back({x, y});
                    out[0] = in.r + x;
                    out[1] = x2[0].g - y;
                    out[2] = in.b * 3;
                };
        };
        forEachDataPixelInclusive<1>(*src, *a, {aux.get()}, f(visitsA));
        forEachDataPixelInclusive<1>(*bSrc, *b, {bAux.get()}, f(visitsB));
        EXPECT_EQ(visitsA, visitsB) << "step " << step;
        for (int j = 0; j < src->rows(); ++j)
            for (int i = 0; i < src->columns(); ++i)
                EXPECT_EQ(pixelAt(*a, i, j), pixelAt(*b, i, j))
                    << i << "," << j << " step " << step;
    }
}

// The blurred rows that reach the loop straight from the blur are those of a blurred copy, at
// the same positions and in the same order, the edge positions one past the data included;
// blocks whose rows the blur cannot hand over go through the copy.
TEST_F(FilterTest, BlurredRowsAreThoseOfABlurredCopy) {
    struct Case {
        int width, height, step;
        cRect active;
        float radius;
    } cases[] = {
        {30, 20, 1, cRect(0, 30, 0, 20), 3.0f}, {30, 20, 1, cRect(5, 30, 4, 20), 4.0f},
        {30, 20, 1, cRect(0, 22, 3, 15), 2.5f}, {40, 31, 1, cRect(12, 28, 9, 25), 13.0f},
        {30, 21, 3, cRect(0, 30, 0, 21), 6.0f}, {25, 15, 2, cRect(2, 23, 2, 13), 3.0f},
        {9, 5, 1, cRect(0, 9, 0, 5), 30.0f},
    };
    for (const Case& c : cases) {
        BlockPtr src = makeBlock(
            11, c.width, c.height,
            [](int x, int y, int ch) { return (97 * x + 31 * y + 500 * ch) % 2048; }, c.step);
        src->activeRect = c.active;
        BlockPtr fast(src->emptyCopy()), slow(src->emptyCopy()), blurred(src->emptyCopy());
        fast->lockMemory();
        slow->lockMemory();
        blurred->lockMemory();
        for (BlockPtr* b : {&fast, &slow})
            for (int j = 0; j < src->rows(); ++j)
                for (int i = 0; i < src->columns(); ++i)
                    for (int ch = 0; ch < 3; ++ch) setSample(**b, i, j, ch, 7);
        std::vector<std::array<int, 2>> visitsFast, visitsSlow;
        auto rowOf = [](std::vector<std::array<int, 2>>& visits) {
            return [&visits](int x, int y, int count, const uint16_t* in,
                             const std::array<const uint16_t*, 1>& aux, int32_t* out) {
                visits.push_back({x, y});
                for (int i = 0; i < 3 * count; ++i) out[i] = in[i] / 2 + aux[0][i] + x - y;
            };
        };
        forEachActiveRowBlurred(*src, *fast, c.radius, rowOf(visitsFast));
        src->boxBlur(c.radius, blurred.get());
        forEachActiveRowInclusive<1>(*src, *slow, {blurred.get()}, rowOf(visitsSlow));
        EXPECT_EQ(visitsFast, visitsSlow) << c.width << "x" << c.height << " step " << c.step;
        for (int j = 0; j < src->rows(); ++j)
            for (int i = 0; i < src->columns(); ++i)
                ASSERT_EQ(pixelAt(*fast, i, j), pixelAt(*slow, i, j))
                    << i << "," << j << " of " << c.width << "x" << c.height;
    }
}

} // namespace
