// Device-independent bitmaps: the 40-byte info header, an optional colour table and pixel rows,
// stored bottom-up when the height is positive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr std::size_t dibHeaderSize = 40;

struct DibHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0; // only 0 (plain rows) is drawn
    uint32_t usedColours = 0;
};

// Reads the header at the start of `data`; false when fewer than 40 bytes are given or the
// header's own size field is below 40.
bool readDibHeader(const uint8_t* data, std::size_t size, DibHeader& out);
// The 40 header bytes for `header` (planes 1, no resolution).
std::vector<uint8_t> writeDibHeader(const DibHeader& header);
// Bytes per row: width times bits per pixel, rounded up to whole 32-bit words; 0 for a
// negative width or a size that does not fit in 31 bits.
int64_t dibRowSize(int64_t width, int bitCount);

// A bitmap ready to draw; pointers are not owned.
struct DibImage {
    DibHeader header;
    const uint8_t* colourTable = nullptr; // 4 bytes per entry: blue, green, red, unused
    int colourCount = 0;
    const uint8_t* bits = nullptr;
};

} // namespace platform
