#include "host/Image.h"

#include "hostapi/ColorServices.h"

#include <cstring>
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
    if (!info || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || extra < 0 ||
        extra > 4)
        return false;
    width = w;
    height = h;
    mode = imageMode;
    planes = info->channels + extra;
    pixels.assign(rowBytes() * std::size_t(h), 0);
    return true;
}

uint32_t Image::sample(int32_t x, int32_t y, int plane) const {
    const uint8_t* p = pixel(x, y);
    if (sampleBytes() == 1) return p[plane];
    uint16_t v;
    std::memcpy(&v, p + 2 * plane, 2);
    return v;
}

void Image::setSample(int32_t x, int32_t y, int plane, uint32_t value) {
    uint8_t* p = pixel(x, y);
    if (sampleBytes() == 1) {
        p[plane] = static_cast<uint8_t>(value);
    } else {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p + 2 * plane, &v, 2);
    }
}

uint16_t from8To16(uint32_t v) {
    return static_cast<uint16_t>((v * 32768 + 127) / 255);
}

uint8_t from16To8(uint32_t v) {
    if (v > 32768) v = 32768;
    return static_cast<uint8_t>((v * 255 + 16384) / 32768);
}

uint16_t fromFile16(uint32_t v) {
    return static_cast<uint16_t>((v * 32768 + 32767) / 65535);
}

uint16_t toFile16(uint32_t v) {
    if (v > 32768) v = 32768;
    return static_cast<uint16_t>((v * 65535 + 16384) / 32768);
}

} // namespace host
