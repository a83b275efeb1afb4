/*
 * Checks the 16-bit arithmetic of cRect, the fields of the exception classes and the module
 * handle. expectRect compares in cRect's constructor order (left, right, top, bottom), whereas
 * platform::Rect is filled as left, top, right, bottom. The module handle outlives a single call,
 * so its test sets it before reading and leaves it null.
 */
#include "foundation/Exception.h"
#include "foundation/ModuleHandle.h"
#include "foundation/Rect.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const cRect& r, int l, int rt, int t, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.bottom, b);
}

TEST(Rect, ConstructionKeepsRecordOrderAndCutsTo16Bits) {
    expectRect(cRect(), 0, 0, 0, 0);
    expectRect(cRect(1, 2, 3, 4), 1, 2, 3, 4);
    platform::Rect win{70000, -2, 65535, 32768};
    // 70000 wraps to 4464, 65535 to -1 and 32768 to -32768.
    expectRect(cRect(win), 70000 - 65536, 65535 - 65536, -2, -32768);
    platform::Rect back = cRect(-5, 7, -9, 11).toRECT();
    EXPECT_EQ(back.left, -5);
    EXPECT_EQ(back.top, -9);
    EXPECT_EQ(back.right, 7);
    EXPECT_EQ(back.bottom, 11);
}

TEST(Rect, ArithmeticTruncatesAndWraps) {
    cRect r(-3, 5, -7, 9);
    r.divide(2, 2);
    // Division rounds toward zero: -3 / 2 gives -1 and -7 / 2 gives -3, not -4.
    expectRect(r, -1, 2, -3, 4);
    cRect m(300, 2, 1, 1);
    m.multiply(300, 1);
    // 300 * 300 is 90000, which wraps to 90000 - 65536 = 24464.
    expectRect(m, 24464, 600, 1, 1);
    cRect o(32767, 0, 0, 0);
    o.offset(1, -1);
    expectRect(o, -32768, 1, -1, -1);
}

TEST(Rect, ContainsIsInclusiveOnEveryEdge) {
    cRect r(0, 10, 0, 10);
    struct Case { int x, y; bool in; } cases[] = {
        {0, 0, true}, {10, 10, true}, {0, 10, true}, {10, 0, true}, {5, 5, true},
        {-1, 5, false}, {11, 5, false}, {5, -1, false}, {5, 11, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(Rect, IntersectAndUnite) {
    cRect a(0, 10, 0, 10);
    // Sharing only the edge x = 10 counts as no overlap, although contains() accepts edge points.
    expectRect(a.intersect(cRect(10, 20, 0, 10)), 0, 0, 0, 0);
    expectRect(a.intersect(cRect(5, 20, 5, 20)), 5, 10, 5, 10);
    expectRect(a.intersect(cRect(8, 2, 0, 10)), 0, 0, 0, 0); // inverted
    // An all-zero rectangle is not skipped: it pulls left and top from 5 down to 0.
    expectRect(cRect(5, 10, 5, 10).unite(cRect()), 0, 10, 0, 10);
}

TEST(Exception, FieldsAndDefaults) {
    ZAN_STD::cMessageException m("Operation not supported");
    EXPECT_EQ(m.line(), 0);
    ASSERT_NE(m.file(), nullptr);
    EXPECT_STREQ(m.file(), "");
    KERNEL::cMEMException mem("out of memory");
    mem.setLine(42);
    mem.setFile("kernel\\src\\Memory");
    EXPECT_EQ(mem.line(), 42);
    EXPECT_STREQ(mem.file(), "kernel\\src\\Memory");
    ZAN_STD::cException* raised = new KERNEL::cMEMException("x", 3, "kernel\\src\\Memory");
    try {
        throw raised;
    } catch (ZAN_STD::cException* e) {
        EXPECT_EQ(e->line(), 3);
        // Thrown as a pointer, so the handler owns the object.
        delete e;
    }
}

TEST(ModuleHandle, ClearedHandleIsNull) {
    int anchor = 0;
    setModuleHandle(&anchor);
    EXPECT_EQ(getModuleHandle(), &anchor);
    clearModuleHandle();
    EXPECT_EQ(getModuleHandle(), nullptr);
}

} // namespace
