/*
 * Converts, shrinks and cuts pictures sample by sample. Each function leaves its input alone,
 * returns a new 8-bit RGB image and throws when the request does not fit the picture.
 */
#include "resources/tools/Picture.h"

#include <stdexcept>

namespace picture {

platform::PngImage toRgb8(const platform::PngImage& image) {
    platform::PngImage out;
    if (!out.allocate(image.width, image.height, 3, 8) || image.channels < 1)
        throw std::runtime_error("unusable picture geometry");
    // One or two channels mean gray, with or without alpha, so channel 0 feeds all three colours.
    const bool gray = image.channels < 3;
    // Keeps the high byte without rounding: 0xABCD becomes 0xAB.
    const int shift = image.bitDepth == 16 ? 8 : 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.setSample(x, y, c, uint16_t(image.sample(x, y, gray ? 0 : c) >> shift));
    return out;
}

platform::PngImage reduce(const platform::PngImage& rgb8, int factor) {
    if (factor < 1) throw std::runtime_error("reduce: factor below 1");
    platform::PngImage out;
    if (!out.allocate(rgb8.width / uint32_t(factor), rgb8.height / uint32_t(factor), 3, 8))
        throw std::runtime_error("reduce: picture smaller than the factor");
    // Adding half the area before dividing rounds to nearest: for factor 2, samples 10, 10, 11, 11
    // sum to 42, and (42 + 2) / 4 gives 11.
    const uint32_t f = uint32_t(factor), area = f * f;
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                // Reads stay inside because the output size was rounded down: width 10 with factor
                // 3 gives 3 columns, reading up to source column 8.
                for (uint32_t j = 0; j < f; ++j)
                    for (uint32_t i = 0; i < f; ++i) sum += rgb8.sample(x * f + i, y * f + j, c);
                out.setSample(x, y, c, uint16_t((sum + area / 2) / area));
            }
    return out;
}

platform::PngImage crop(const platform::PngImage& rgb8, int x, int y, int width, int height) {
    // The sign tests are needed besides the bounds: x = -1 with width 5 ends at 4, which the
    // right-edge test alone would accept.
    if (x < 0 || y < 0 || width < 1 || height < 1 || uint32_t(x + width) > rgb8.width ||
        uint32_t(y + height) > rgb8.height)
        throw std::runtime_error("crop: the part lies outside the picture");
    platform::PngImage out;
    out.allocate(uint32_t(width), uint32_t(height), 3, 8);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            for (int c = 0; c < 3; ++c)
                out.setSample(uint32_t(i), uint32_t(j), c,
                              rgb8.sample(uint32_t(x + i), uint32_t(y + j), c));
    return out;
}

} // namespace picture
