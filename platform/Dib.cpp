/*
 * Converts the 40-byte little-endian bitmap header to and from DibHeader, byte by byte, and
 * computes the padded size of a pixel row.
 */
#include "platform/Dib.h"

namespace platform {

namespace {
// Assembling the value from bytes makes the result independent of the host's byte order and of the
// alignment of p.
template <typename T> T readLE(const uint8_t* p) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = T(v | T(uint64_t(p[i]) << (8 * i)));
    return v;
}
template <typename T> void writeLE(uint8_t* p, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = uint8_t(uint64_t(v) >> (8 * i));
}
} // namespace

bool readDibHeader(const uint8_t* data, std::size_t size, DibHeader& out) {
    // A longer header passes too: its size field may exceed 40, and only the first 40 bytes are
    // read.
    if (data == nullptr || size < dibHeaderSize || readLE<uint32_t>(data) < dibHeaderSize)
        return false;
    out.width = int32_t(readLE<uint32_t>(data + 4));
    out.height = int32_t(readLE<uint32_t>(data + 8));
    out.bitCount = readLE<uint16_t>(data + 14);
    out.compression = readLE<uint32_t>(data + 16);
    out.usedColours = readLE<uint32_t>(data + 32);
    return true;
}

std::vector<uint8_t> writeDibHeader(const DibHeader& header) {
    std::vector<uint8_t> bytes(dibHeaderSize, 0);
    writeLE<uint32_t>(&bytes[0], uint32_t(dibHeaderSize));
    writeLE<uint32_t>(&bytes[4], uint32_t(header.width));
    writeLE<uint32_t>(&bytes[8], uint32_t(header.height));
    writeLE<uint16_t>(&bytes[12], 1);
    writeLE<uint16_t>(&bytes[14], header.bitCount);
    writeLE<uint32_t>(&bytes[16], header.compression);
    writeLE<uint32_t>(&bytes[32], header.usedColours);
    return bytes;
}

int64_t dibRowSize(int64_t width, int bitCount) {
    if (width < 0 || bitCount <= 0) return 0;
    // 10 pixels of 24 bits take 240 bits: (240 + 31) / 32 gives 8 words, so 32 bytes.
    const int64_t bytes = (width * bitCount + 31) / 32 * 4;
    return bytes > INT32_MAX ? 0 : bytes;
}

} // namespace platform
