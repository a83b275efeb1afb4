// A set of pixels kept as a list of disjoint rectangles (right and bottom exclusive).
#pragma once

#include "platform/Geometry.h"

#include <vector>

namespace platform {

enum class RegionKind { empty = 0, simple = 1, complex = 2 };

// The rectangles are kept in one canonical order: horizontal bands from top to bottom, each band
// split into runs from left to right, vertically adjacent bands with the same runs merged. Equal
// pixel sets therefore always give the same list.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    void unite(const Rect& r);
    void unite(const Region& other);
    void subtract(const Rect& r);
    void intersect(const Rect& r);
    void offset(int dx, int dy);
    void clear() { rects_.clear(); }

    RegionKind kind() const;
    bool isEmpty() const { return rects_.empty(); }
    // Smallest rectangle holding the region; all zeros when empty.
    Rect bounds() const;
    bool contains(int x, int y) const;
    const std::vector<Rect>& rects() const { return rects_; }

private:
    enum class Op { unite, subtract, intersect };
    void combine(const std::vector<Rect>& other, Op op);

    std::vector<Rect> rects_;
};

} // namespace platform
