// Image mode codes (the host's numbering, plus 17 for the three-channel 32-bit block) and the
// per-mode tables.
#pragma once

#include <cstdint>

namespace ImageMode {
constexpr int kGray = 1;
constexpr int kRGB = 3;
constexpr int kCMYK = 4;
constexpr int kLab = 9;
constexpr int kGray16 = 10;
constexpr int kRGB16 = 11;
constexpr int kLab16 = 12;
constexpr int kCMYK16 = 13;
constexpr int kInt32 = 17;
constexpr int kCount = 20;
} // namespace ImageMode

// The tables are constant data; this only exists for the callers that refresh them at every
// host call, and does nothing.
void initImageModeTables();

// Every lookup answers 0 for a code outside 0..19 (codes can come from outside text).
int bytesPerChannel(int mode);
int bytesPerPixel(int mode);
int channelCount(int mode);
int colorSpace(int mode);
