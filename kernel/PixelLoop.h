// The loops of the image operations: every stored pixel of the active rectangle, row by row,
// through cursors. Empty or unlocked blocks are left at once.
#pragma once

#include "kernel/PixelBlock.h"

#include <algorithm>

// Restores the active rectangles of the given blocks when it goes; a block named twice is
// grown once.
class cActiveScope {
public:
    explicit cActiveScope(std::initializer_list<cPixelBlock*> blocks) {
        for (cPixelBlock* b : blocks)
            if (b && std::find(blocks_, blocks_ + count_, b) == blocks_ + count_) {
                blocks_[count_] = b;
                saved_[count_++] = b->activeRect;
            }
    }
    ~cActiveScope() { restore(); }
    cActiveScope(const cActiveScope&) = delete;
    cActiveScope& operator=(const cActiveScope&) = delete;

    void grow(int mx, int my) {
        for (int i = 0; i < count_; ++i) blocks_[i]->expandActive(mx, my);
    }
    void restore() {
        for (int i = 0; i < count_; ++i) blocks_[i]->activeRect = saved_[i];
    }

private:
    cPixelBlock* blocks_[4] = {};
    cRect saved_[4];
    int count_ = 0;
};

inline bool hasPixels(const cPixelBlock& b) {
    return b.data && b.scale >= 1 && b.columns() > 0 && b.rows() > 0;
}

// f(cursor) for every pixel of the block's active rectangle.
template <class F> void forEachPixel(const cPixelBlock& b, F f) {
    if (!hasPixels(b)) return;
    const cRect& a = b.activeRect;
    for (int y = a.top; y < a.bottom; y += b.scale) {
        cPixelCursor c;
        b.cursor(c, a.left, y);
        for (int x = a.left; x < a.right; x += b.scale) {
            f(c);
            c.right();
        }
    }
}

// f(x, y, source cursor, destination cursor) over the source's active rectangle grown by the
// margins, the destination's grown alike; (x, y) is the image position of the source cursor.
template <class F>
void forEachPositionPair(cPixelBlock& src, cPixelBlock& dst, int mx, int my, F f) {
    if (!hasPixels(src) || !hasPixels(dst)) return;
    cActiveScope scope{&src, &dst};
    scope.grow(mx, my);
    const cRect& a = src.activeRect;
    for (int y = a.top; y < a.bottom; y += src.scale) {
        cPixelCursor s, d;
        src.cursor(s, a.left, y);
        dst.cursor(d, dst.activeRect.left, y);
        for (int x = a.left; x < a.right; x += src.scale) {
            f(x, y, s, d);
            s.right();
            d.right();
        }
    }
}

// f(source cursor, destination cursor) over the same pixels.
template <class F> void forEachPixelPair(cPixelBlock& src, cPixelBlock& dst, int mx, int my, F f) {
    forEachPositionPair(src, dst, mx, my,
                        [&f](int, int, const cPixelCursor& s, const cPixelCursor& d) { f(s, d); });
}
