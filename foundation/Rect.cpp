/*
 * Does the arithmetic of a rectangle held in 16-bit coordinates. Values given or computed in a
 * wider type are cut to their low 16 bits, so an overflow wraps instead of clamping: 40000 becomes
 * -25536.
 */
#include "foundation/Rect.h"

#include <algorithm>

namespace {
// Keeps the low 16 bits, read as signed.
int16_t cut(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
} // namespace

cRect::cRect(int l, int r, int t, int b) : left(cut(l)), right(cut(r)), top(cut(t)), bottom(cut(b)) {}

cRect::cRect(const platform::Rect& r)
    : left(cut(r.left)), right(cut(r.right)), top(cut(r.top)), bottom(cut(r.bottom)) {}

// platform::Rect is filled as left, top, right, bottom, so right and top change places.
platform::Rect cRect::toRECT() const { return platform::Rect{left, top, right, bottom}; }

void cRect::divide(int sx, int sy) {
    left = cut(left / sx);
    right = cut(right / sx);
    top = cut(top / sy);
    bottom = cut(bottom / sy);
}

void cRect::multiply(int sx, int sy) {
    left = cut(int64_t(left) * sx);
    right = cut(int64_t(right) * sx);
    top = cut(int64_t(top) * sy);
    bottom = cut(int64_t(bottom) * sy);
}

void cRect::offset(int dx, int dy) {
    left = cut(int64_t(left) + dx);
    right = cut(int64_t(right) + dx);
    top = cut(int64_t(top) + dy);
    bottom = cut(int64_t(bottom) + dy);
}

bool cRect::contains(int x, int y) const {
    return left <= x && x <= right && top <= y && y <= bottom;
}

cRect cRect::unite(const cRect& o) const {
    return cRect(std::min(left, o.left), std::max(right, o.right), std::min(top, o.top),
                 std::max(bottom, o.bottom));
}

cRect cRect::intersect(const cRect& o) const {
    int l = std::max(left, o.left), r = std::min(right, o.right);
    int t = std::max(top, o.top), b = std::min(bottom, o.bottom);
    // Rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 give l = r = 10.
    if (l >= r || t >= b) return cRect();
    return cRect(l, r, t, b);
}
