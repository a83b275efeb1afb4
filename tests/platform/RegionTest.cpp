/*
 * Checks a region, a set of pixels kept as a list of rectangles, under union, subtraction,
 * intersection and moving. Results are judged by the number of rectangles, their total area and
 * their bounds. Right and bottom edges are exclusive, so rectangles that only touch do not
 * overlap.
 */
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Rect;
using platform::Region;
using platform::RegionKind;

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The sum is the region's true area only while no rectangles overlap, which the union test checks
// separately.
int area(const Region& r) {
    int sum = 0;
    for (const Rect& x : r.rects()) sum += (x.right - x.left) * (x.bottom - x.top);
    return sum;
}

struct UnionCase {
    const char* name;
    std::vector<Rect> added;
    std::size_t count;
    int pixels;
};

} // namespace

TEST(Region, UnionKeepsDisjointCanonicalRectangles) {
    // Overlaps count once: the corner case covers 100 + 100 - 25 = 175 pixels, in bands of 50, 75
    // and 50. The cross covers 20 + 20 - 4 = 36, in bands of 8, 20 and 8.
    const UnionCase cases[] = {
        {"nothing", {}, 0, 0},
        {"an empty rectangle", {{5, 5, 5, 9}}, 0, 0},
        {"one", {{0, 0, 10, 10}}, 1, 100},
        {"three apart", {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}}, 3, 300},
        {"contained", {{0, 0, 10, 10}, {2, 2, 5, 5}}, 1, 100},
        {"side by side merge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, 200},
        {"stacked merge", {{0, 0, 10, 10}, {0, 10, 10, 20}}, 1, 200},
        {"overlapping corner", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 3, 175},
        {"cross", {{4, 0, 6, 10}, {0, 4, 10, 6}}, 3, 36},
    };
    for (const UnionCase& c : cases) {
        Region r;
        for (const Rect& a : c.added) r.unite(a);
        EXPECT_EQ(r.rects().size(), c.count) << c.name;
        EXPECT_EQ(area(r), c.pixels) << c.name;
        // Compares each pair once.
        for (std::size_t i = 0; i < r.rects().size(); ++i)
            for (std::size_t j = i + 1; j < r.rects().size(); ++j) {
                const Rect& a = r.rects()[i];
                const Rect& b = r.rects()[j];
                const bool overlap =
                    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << c.name;
            }
    }
}

// Equal pixels must give equal lists, in the same order, whichever rectangle came first.
TEST(Region, OrderOfAddingDoesNotChangeTheList) {
    Region a, b;
    a.unite(Rect{0, 0, 10, 10});
    a.unite(Rect{5, 5, 15, 15});
    b.unite(Rect{5, 5, 15, 15});
    b.unite(Rect{0, 0, 10, 10});
    ASSERT_EQ(a.rects().size(), b.rects().size());
    for (std::size_t i = 0; i < a.rects().size(); ++i)
        EXPECT_TRUE(sameRect(a.rects()[i], b.rects()[i]));
}

TEST(Region, KindBoundsSubtractAndIntersect) {
    Region r;
    EXPECT_EQ(r.kind(), RegionKind::empty);
    EXPECT_TRUE(sameRect(r.bounds(), Rect{}));
    r.unite(Rect{0, 0, 30, 30});
    EXPECT_EQ(r.kind(), RegionKind::simple);
    // A hole in the middle leaves 900 - 100 = 800 pixels in four rectangles: above, left, right
    // and below.
    r.subtract(Rect{10, 10, 20, 20});
    EXPECT_EQ(r.kind(), RegionKind::complex);
    EXPECT_EQ(r.rects().size(), 4u);
    EXPECT_EQ(area(r), 800);
    EXPECT_FALSE(r.contains(15, 15));
    EXPECT_TRUE(r.contains(5, 15));
    EXPECT_TRUE(sameRect(r.bounds(), Rect{0, 0, 30, 30}));
    // The strip left of the hole was cut into three bands, which must merge into one rectangle
    // again.
    r.intersect(Rect{0, 0, 10, 30});
    EXPECT_EQ(r.kind(), RegionKind::simple);
    EXPECT_TRUE(sameRect(r.rects()[0], Rect{0, 0, 10, 30}));
    r.offset(5, -5);
    EXPECT_TRUE(sameRect(r.rects()[0], Rect{5, -5, 15, 25}));
    // A rectangle of no width holds no pixels, so nothing is left.
    r.intersect(Rect{100, 100, 100, 200});
    EXPECT_TRUE(r.isEmpty());
}
