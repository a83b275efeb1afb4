// Basic types, codes and constants of the host's plug-in interface.
#pragma once

// <stdint.h> rather than <cstdint>: the layout check compiles these headers freestanding.
#include <stdint.h>

namespace hostapi {

// Rectangle in the host's order; right and bottom are exclusive.
struct HostRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// A size or position, vertical first.
struct HostPoint {
    int16_t v;
    int16_t h;
};

// 32-bit rectangle of the pixel-display call, same order.
struct PixelRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// 16.16 fixed point.
using Fixed = int32_t;
constexpr Fixed kFixedOne = 0x10000;

// A block of host memory reached through the handle suite; the host's handles point at a
// pointer to their data, so that *handle is the data while the handle is locked.
struct HandleRecord;
using HostHandle = HandleRecord*;

// Result codes of the host calls and of the plug-in's entry point.
constexpr int16_t kNoError = 0;
constexpr int16_t kParameterError = -50;
constexpr int16_t kOutOfMemory = -108;
constexpr int16_t kUserCanceled = -128;

// Entry-point selectors.
constexpr int16_t kSelectorAbout = 0;
constexpr int16_t kSelectorParameters = 1;
constexpr int16_t kSelectorPrepare = 2;
constexpr int16_t kSelectorStart = 3;
constexpr int16_t kSelectorContinue = 4;
constexpr int16_t kSelectorFinish = 5;

// Image modes of the filter record.
constexpr int16_t kModeBitmap = 0;
constexpr int16_t kModeGray8 = 1;
constexpr int16_t kModeIndexed = 2;
constexpr int16_t kModeRGB8 = 3;
constexpr int16_t kModeCMYK8 = 4;
constexpr int16_t kModeHSL = 5;
constexpr int16_t kModeHSB = 6;
constexpr int16_t kModeMultichannel = 7;
constexpr int16_t kModeDuotone = 8;
constexpr int16_t kModeLab8 = 9;
constexpr int16_t kModeGray16 = 10;
constexpr int16_t kModeRGB16 = 11;
constexpr int16_t kModeLab16 = 12;
constexpr int16_t kModeCMYK16 = 13;

// The 16-bit modes carry samples 0..32768.
constexpr int32_t kSample16Max = 32768;

// A four-character code as a 32-bit value, first character most significant: 'par1'.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

} // namespace hostapi
