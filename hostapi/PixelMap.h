// Pixels a plug-in hands the host for display, with an optional mask.
#pragma once

#include "hostapi/Types.h"

namespace hostapi {

struct PixelMask {
    PixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};

struct PixelMap {
    int32_t version; // 1
    PixelRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* reserved;
    PixelMask* masks; // version 1 and later
};

constexpr int32_t kPixelMapVersion = 1;

} // namespace hostapi
