// Device-independent bitmaps without file header (40-byte info header, pixel rows bottom-up),
// the form in which the skin's bitmaps and cursors are stored as resources.
#pragma once

#include "resources/tools/Canvas.h"

#include <cstdint>
#include <vector>

// 24 bits per pixel; rows padded to four bytes. The canvas is taken as opaque.
std::vector<std::uint8_t> encodeDib24(const Canvas& canvas);

// 32 bits per pixel, blue, green, red and straight alpha.
std::vector<std::uint8_t> encodeDib32(const Canvas& canvas);

// A cursor: the hot spot x, y as two little-endian int16, then the 32-bit bitmap.
std::vector<std::uint8_t> encodeCursor(const Canvas& canvas, int hotX, int hotY);
