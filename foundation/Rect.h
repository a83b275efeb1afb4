// Rectangle of four signed 16-bit coordinates in the order left, right, top, bottom.
#pragma once

#include "platform/Geometry.h"

#include <cstdint>

class cRect {
public:
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;

    cRect() = default;
    cRect(int left, int right, int top, int bottom);
    explicit cRect(const platform::Rect& r);

    platform::Rect toRECT() const;

    // Truncating signed division; divisors are at least 1.
    void divide(int sx, int sy);
    void multiply(int sx, int sy);
    void offset(int dx, int dy);

    // Both edges inclusive.
    bool contains(int x, int y) const;
    cRect unite(const cRect& other) const;
    // Right and bottom exclusive; no overlap gives the all-zero rectangle.
    cRect intersect(const cRect& other) const;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return left >= right || top >= bottom; }

    bool operator==(const cRect& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool operator!=(const cRect& o) const { return !(*this == o); }
};
