// A window surface as it crosses a module boundary: the drawing context a plug-in hands the
// host's pixel display. The host and every plug-in carry their own copy of the window system, so
// this is plain data that either side can draw into, never an object of one side.
#pragma once

#include <cstdint>

namespace platform {

struct SurfaceView {
    uint32_t* pixels = nullptr; // 0x00RRGGBB, the top row first
    int32_t rowPixels = 0;      // pixels from the start of one row to the next
    int32_t width = 0;
    int32_t height = 0;
    // What the drawing may touch, right and bottom exclusive, inside the surface.
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
};

} // namespace platform
