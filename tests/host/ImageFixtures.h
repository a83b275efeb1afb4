// Image files made straight with the libraries or byte by byte, for layouts and declared sizes
// the host itself never writes, hostile ones among them.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

// A TIFF written straight with libtiff.
struct RawTiff {
    uint32_t width = 6, height = 4;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    bool tiled = false;
    uint32_t tileSide = 16;
    std::function<void(TIFF*)> extraTags;
    // The file's value of sample s at (x, y); 0 everywhere when not set.
    std::function<uint32_t(uint32_t x, uint32_t y, int s)> value;

    void write(const std::string& path) const;
};

// Sets entries of the first directory of a classic little-endian TIFF, each a single SHORT or
// LONG (a SHORT becomes a LONG where the value needs it).
void setTiffTags(std::string& bytes, const std::vector<std::pair<uint16_t, uint32_t>>& tags);

// A progressive JPEG of width x height gray pixels whose one scan gives each 8 x 8 block its
// DC in one bit: width x height / 512 bytes, which a decoder must hold whole before it gives
// the first row.
std::string progressiveJpeg(uint16_t width, uint16_t height);

// A gray PNG of width x height black pixels, after `texts` compressed text chunks that each
// hold textBytes of one letter (a few kilobytes each in the file).
void writeBlackPng(const std::string& path, uint32_t width, uint32_t height, int texts = 0,
                   std::size_t textBytes = 0);

} // namespace hosttest
