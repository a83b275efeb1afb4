// 8-bit RGB pictures held as PNG images, and the few operations the art tools need on them.
#pragma once

#include "platform/Png.h"

namespace picture {

// The image as 8-bit RGB: gray is repeated, alpha dropped, 16 bits cut to 8.
platform::PngImage toRgb8(const platform::PngImage& image);

// Each block of factor x factor pixels becomes their rounded mean; a partial last row or column
// of blocks is dropped.
platform::PngImage reduce(const platform::PngImage& rgb8, int factor);

// The part at (x, y) of the given size; it must lie inside the picture.
platform::PngImage crop(const platform::PngImage& rgb8, int x, int y, int width, int height);

} // namespace picture
