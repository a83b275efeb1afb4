// The window system's own rectangle and point: 32-bit, in the order left, top, right, bottom.
#pragma once

#include <cstdint>

namespace platform {

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace platform
