// The host's document: one image in one of the filter record's image modes.
#pragma once

#include "hostapi/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace host {

// Largest side the filter record can describe (16-bit coordinates).
constexpr int32_t kMaxImageSide = 32767;
// Largest image the host holds, in bytes: a damaged header cannot make it take more.
constexpr std::size_t kMaxImageBytes = std::size_t(1) << 32;

// Colour channels of a supported mode (gray 1, RGB and Lab 3, CMYK 4); 0 for other modes.
int modeChannels(int mode);
// 1 or 2 for a supported mode; 0 otherwise.
int modeSampleBytes(int mode);
// The colour-services space of a supported mode; -1 otherwise.
int16_t modeColorSpace(int mode);
// The supported mode of a colour space and sample size; -1 when there is none.
int modeOf(int16_t colorSpace, int sampleBytes);
// Parses "rgb8".."lab16" or a mode number; -1 when the text names no supported mode.
int parseMode(const std::string& text);
std::string modeName(int mode);

// Interleaved samples, colour planes first and then the extra (transparency) planes, rows packed
// top to bottom. 8-bit modes hold 0..255, 16-bit modes native-endian 0..32768.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int mode = -1;
    int planes = 0;     // colour planes + extra planes
    int sampleSize = 0; // bytes per sample, set with the mode by allocate
    // Dots per inch in unsigned 16.16: every density a file gives, 1 to 65535 and fractions.
    uint32_t hRes = 72u << 16;
    uint32_t vRes = 72u << 16;
    std::vector<uint8_t> pixels;

    // Sizes the image and zeroes it; false (image unchanged) for an unusable geometry or mode.
    bool allocate(int32_t w, int32_t h, int imageMode, int extraPlanes);

    int colorPlanes() const { return modeChannels(mode); }
    int extraPlanes() const { return planes - colorPlanes(); }
    int sampleBytes() const { return sampleSize; }
    std::size_t pixelBytes() const { return std::size_t(planes) * sampleBytes(); }
    std::size_t rowBytes() const { return pixelBytes() * std::size_t(width); }

    uint8_t* pixel(int32_t x, int32_t y) {
        return pixels.data() + std::size_t(y) * rowBytes() + std::size_t(x) * pixelBytes();
    }
    const uint8_t* pixel(int32_t x, int32_t y) const {
        return pixels.data() + std::size_t(y) * rowBytes() + std::size_t(x) * pixelBytes();
    }
    uint32_t sample(int32_t x, int32_t y, int plane) const {
        const uint8_t* p = pixel(x, y);
        if (sampleSize == 1) return p[plane];
        uint16_t v;
        std::memcpy(&v, p + 2 * plane, 2);
        return v;
    }
    void setSample(int32_t x, int32_t y, int plane, uint32_t value) {
        uint8_t* p = pixel(x, y);
        if (sampleSize == 1) {
            p[plane] = static_cast<uint8_t>(value);
        } else {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p + 2 * plane, &v, 2);
        }
    }
};

// A density a file gives, in dots per inch, as an image holds it (16.16), within 1 to 65535.
uint32_t densityField(double dotsPerInch);

// The picture stored with a TIFF or EXIF orientation (2..8: mirrored, turned, or both), turned
// to stand upright as it is meant to be seen; 1 and other values leave it as stored.
Image uprightImage(const Image& stored, int orientation);

// Sample scale conversions between 8 bits, the host's 16 bits (0..32768) and files' 16 bits.
inline uint16_t from8To16(uint32_t v) {
    return static_cast<uint16_t>((v * 32768 + 127) / 255);
}
inline uint8_t from16To8(uint32_t v) {
    return static_cast<uint8_t>((std::min<uint32_t>(v, 32768) * 255 + 16384) / 32768);
}
inline uint16_t fromFile16(uint32_t v) {
    return static_cast<uint16_t>((v * 32768 + 32767) / 65535);
}
inline uint16_t toFile16(uint32_t v) {
    return static_cast<uint16_t>((std::min<uint32_t>(v, 32768) * 65535 + 16384) / 32768);
}

} // namespace host
