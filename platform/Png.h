// PNG files: 8- and 16-bit gray, gray with alpha, RGB and RGBA, read and written with libpng.
#pragma once

#include "platform/ImageLimits.h"
#include "platform/TemporaryFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// An image held as interleaved samples, rows top to bottom without padding. 8-bit images hold
// one byte per sample; 16-bit images hold native-endian uint16_t samples in the same bytes.
struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0; // 1 gray, 2 gray + alpha, 3 RGB, 4 RGBA
    int bitDepth = 8; // 8 or 16
    std::vector<uint8_t> pixels;

    std::size_t bytesPerSample() const { return bitDepth == 16 ? 2 : 1; }
    std::size_t rowBytes() const { return std::size_t(width) * channels * bytesPerSample(); }
    // Sizes width x height and zeroes the pixels; false when the geometry is unusable.
    bool allocate(uint32_t w, uint32_t h, int channelCount, int depth);

    uint16_t sample(uint32_t x, uint32_t y, int c) const;
    void setSample(uint32_t x, uint32_t y, int c, uint16_t value);
};

// Largest decoded image readPng accepts, in bytes; a damaged header cannot demand more.
constexpr std::size_t kPngMaxBytes = std::size_t(1) << 31;

// Sees the image a header declares as readPng would give it (its size, channels and depth,
// no pixels); false with one line in error refuses the file.
using PngShapeCheck = std::function<bool(const PngImage& shape, std::string& error)>;

// Reads any PNG: palettes become RGB, gray below 8 bits becomes 8 bits, a transparency chunk
// becomes an alpha channel; 16-bit files stay 16-bit. On failure answers false and sets error
// to one line. An image beyond the limits, larger than the file's compressed image data (its
// IDAT chunks) can hold, or refused by check, is refused from its header, before any pixel is
// allocated or decoded.
bool readPng(const std::string& path, PngImage& image, std::string& error,
             const SizeLimits& limits = {}, const PngShapeCheck& check = {});

// Writes the image as it is (channels and depth) into the file's new content, for the caller
// to commit; false with one line in error on failure.
bool writePng(PendingFile& file, const PngImage& image, std::string& error);
// The same, written over the file at path (PendingFile).
bool writePng(const std::string& path, const PngImage& image, std::string& error);

} // namespace platform
