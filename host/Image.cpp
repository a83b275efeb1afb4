/*
 * Describes the supported image modes in one table and answers mode queries by searching it, from
 * a mode to its properties or back from a name or colour space. Image::allocate takes its layout
 * from the same table. uprightImage allocates a target in the same mode and fills it pixel by
 * pixel from the stored positions.
 */
#include "host/Image.h"

#include "hostapi/ColorServices.h"

#include <strings.h>

namespace host {

namespace {

struct ModeInfo {
    int mode;
    const char* name;
    int channels;
    int sampleBytes;
    int16_t space;
};

const ModeInfo kModes[] = {
    {hostapi::kModeGray8, "gray8", 1, 1, hostapi::kSpaceGray},
    {hostapi::kModeRGB8, "rgb8", 3, 1, hostapi::kSpaceRGB},
    {hostapi::kModeCMYK8, "cmyk8", 4, 1, hostapi::kSpaceCMYK},
    {hostapi::kModeLab8, "lab8", 3, 1, hostapi::kSpaceLab},
    {hostapi::kModeGray16, "gray16", 1, 2, hostapi::kSpaceGray},
    {hostapi::kModeRGB16, "rgb16", 3, 2, hostapi::kSpaceRGB},
    {hostapi::kModeLab16, "lab16", 3, 2, hostapi::kSpaceLab},
    {hostapi::kModeCMYK16, "cmyk16", 4, 2, hostapi::kSpaceCMYK},
};

// Null for an unsupported mode, which the callers turn into their own 0, -1 or false.
const ModeInfo* find(int mode) {
    for (const ModeInfo& m : kModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

} // namespace

int modeChannels(int mode) {
    return find(mode) ? find(mode)->channels : 0;
}
int modeSampleBytes(int mode) {
    return find(mode) ? find(mode)->sampleBytes : 0;
}
int16_t modeColorSpace(int mode) {
    return find(mode) ? find(mode)->space : -1;
}

// Each pair of space and sample size occurs once in the table, so the first match is the only one.
int modeOf(int16_t colorSpace, int sampleBytes) {
    for (const ModeInfo& m : kModes)
        if (m.space == colorSpace && m.sampleBytes == sampleBytes) return m.mode;
    return -1;
}

int parseMode(const std::string& text) {
    for (const ModeInfo& m : kModes)
        if (strcasecmp(text.c_str(), m.name) == 0 || text == std::to_string(m.mode)) return m.mode;
    return -1;
}

std::string modeName(int mode) {
    return find(mode) ? find(mode)->name : "mode " + std::to_string(mode);
}

bool Image::allocate(int32_t w, int32_t h, int imageMode, int extra) {
    const ModeInfo* info = find(imageMode);
    // The sides are bounded before they are multiplied: at most 32767 x 32767 pixels of 8 planes
    // and 2 bytes, about 17 billion, which cannot overflow a 64-bit size.
    if (!info || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || extra < 0 ||
        extra > 4 ||
        std::size_t(w) * std::size_t(h) * std::size_t(info->channels + extra) * info->sampleBytes >
            kMaxImageBytes)
        return false;
    width = w;
    height = h;
    mode = imageMode;
    planes = info->channels + extra;
    sampleSize = info->sampleBytes;
    // rowBytes() works from width, planes and sampleSize, so those are set first.
    pixels.assign(rowBytes() * std::size_t(h), 0);
    return true;
}

uint32_t densityField(double dotsPerInch) {
    // Clamping comes before the cast because a double outside the range of uint32_t has no defined
    // conversion.
    return uint32_t(std::clamp(dotsPerInch, 1.0, 65535.0) * hostapi::kFixedOne);
}

Image uprightImage(const Image& stored, int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    // Orientations 5 to 8 swap the axes, so the sides and the two densities change places.
    const bool turned = orientation >= 5;
    const int32_t w = stored.width, h = stored.height;
    Image upright;
    upright.allocate(turned ? h : w, turned ? w : h, stored.mode, stored.extraPlanes());
    upright.hRes = turned ? stored.vRes : stored.hRes;
    upright.vRes = turned ? stored.hRes : stored.vRes;
    const std::size_t bytes = stored.pixelBytes();
    for (int32_t y = 0; y < upright.height; ++y)
        for (int32_t x = 0; x < upright.width; ++x) {
            // Where the stored rows have the upright pixel (x, y).
            int32_t sx = x, sy = y;
            // For example, a stored 4 x 2 image with orientation 6 becomes 2 x 4: upright (0, 0)
            // comes from stored (0, 1), and upright (1, 3) from stored (3, 0).
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            default:
                sx = w - 1 - y, sy = x;
                break; // 8
            }
            std::memcpy(upright.pixel(x, y), stored.pixel(sx, sy), bytes);
        }
    return upright;
}

} // namespace host
