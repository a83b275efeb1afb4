/*
 * Looks up sample size, pixel size, channel count and colour space per image mode in one constant
 * table. The four public lookups go through a single bounds check, so they can be called with
 * whatever int a text supplied.
 */
#include "kernel/ImageModes.h"

namespace {
// A zero size alone does not mark an unlisted mode: code 2 has 0 bytes per channel but 3 per
// pixel.
struct ModeEntry {
    int8_t bytesPerChannel, bytesPerPixel, channelCount, colorSpace;
};

// Indexed by the mode code; unlisted codes hold zeros.
constexpr ModeEntry kModes[ImageMode::kCount] = {
    {1, 1, 1, 1}, {1, 1, 1, 4}, {0, 3, 3, -1}, {1, 3, 3, 0}, {1, 4, 4, 2},
    {0, 3, 3, 5}, {0, 3, 3, 1}, {0, 0, 0, -1}, {0, 1, 1, 4}, {1, 3, 3, 3},
    {2, 2, 1, 4}, {2, 6, 3, 0}, {2, 6, 3, 3},  {2, 8, 4, 2}, {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {4, 12, 3, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
};

const ModeEntry& entry(int mode) {
    static constexpr ModeEntry none{0, 0, 0, 0};
    return mode >= 0 && mode < ImageMode::kCount ? kModes[mode] : none;
}
} // namespace

void initImageModeTables() {}

int bytesPerChannel(int mode) {
    return entry(mode).bytesPerChannel;
}
int bytesPerPixel(int mode) {
    return entry(mode).bytesPerPixel;
}
int channelCount(int mode) {
    return entry(mode).channelCount;
}
int colorSpace(int mode) {
    return entry(mode).colorSpace;
}
