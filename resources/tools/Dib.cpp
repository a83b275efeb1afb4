/*
 * Turns a canvas of float colours into the bytes of a bitmap resource. Both bitmap depths share
 * one encoder, which appends the pixel rows to the header, and a cursor is the 32-bit form behind
 * its hot spot.
 */
#include "resources/tools/Dib.h"

#include "platform/Dib.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamping comes first because a value outside 0 to 1 would wrap in the cast; 0.5 gives 127.5 and
// rounds to 128.
std::uint8_t byte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

std::vector<std::uint8_t> encode(const Canvas& canvas, int bitCount) {
    platform::DibHeader header;
    header.width = canvas.width();
    header.height = canvas.height(); // positive: rows bottom-up
    header.bitCount = std::uint16_t(bitCount);
    std::vector<std::uint8_t> out = platform::writeDibHeader(header);
    const std::size_t rowSize = std::size_t(platform::dibRowSize(canvas.width(), bitCount));
    out.reserve(out.size() + rowSize * canvas.height());
    for (int y = canvas.height() - 1; y >= 0; --y) {
        std::size_t rowStart = out.size();
        for (int x = 0; x < canvas.width(); ++x) {
            const Color& c = canvas.at(x, y);
            out.push_back(byte(c.b));
            out.push_back(byte(c.g));
            out.push_back(byte(c.r));
            if (bitCount == 32) out.push_back(byte(c.a));
        }
        // Zeros fill the row up to its stored size: three pixels at 24 bits take 9 bytes and are
        // padded to 12.
        out.resize(rowStart + rowSize, 0);
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> encodeDib24(const Canvas& canvas) {
    return encode(canvas, 24);
}

std::vector<std::uint8_t> encodeDib32(const Canvas& canvas) {
    return encode(canvas, 32);
}

std::vector<std::uint8_t> encodeCursor(const Canvas& canvas, int hotX, int hotY) {
    std::vector<std::uint8_t> out;
    for (int v : {hotX, hotY}) {
        out.push_back(std::uint8_t(v & 0xFF));
        // High byte second: 300 is written as 0x2C, 0x01.
        out.push_back(std::uint8_t(v >> 8 & 0xFF));
    }
    std::vector<std::uint8_t> dib = encodeDib32(canvas);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}
