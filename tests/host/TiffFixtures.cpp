#include "TiffFixtures.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hosttest {

FirstPiece firstPiece(const std::string& path) {
    FirstPiece piece;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(t, nullptr) << path;
    if (t == nullptr) return piece;
    piece.offset = TIFFGetStrileOffset(t, 0);
    piece.bytes = TIFFGetStrileByteCount(t, 0);
    TIFFClose(t);
    return piece;
}

std::string tiffDeclaring(const RawTiff& tiff, const std::string& path, uint32_t width,
                          uint32_t height, uint32_t rowsPerStrip, std::size_t fileBytes) {
    tiff.write(path);
    std::string bytes = testsupport::readText(path);
    if (tiff.tiled)
        setTiffTags(bytes, {{TIFFTAG_IMAGEWIDTH, width},
                            {TIFFTAG_IMAGELENGTH, height},
                            {TIFFTAG_TILEWIDTH, width},
                            {TIFFTAG_TILELENGTH, height}});
    else
        setTiffTags(bytes, {{TIFFTAG_IMAGEWIDTH, width},
                            {TIFFTAG_IMAGELENGTH, height},
                            {TIFFTAG_ROWSPERSTRIP, rowsPerStrip}});
    if (bytes.size() < fileBytes) bytes.resize(fileBytes, '\0');
    return bytes;
}

std::string jpegStripTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                          uint16_t samples, uint16_t photometric, uint16_t compression) {
    const auto put = [](std::string& out, uint32_t value, int count) {
        for (int k = 0; k < count; ++k) out += char(value >> (8 * k));
    };
    // The JPEG file right after the header, then the directory.
    const uint32_t data = 8, directory = uint32_t(data + jpeg.size() + jpeg.size() % 2);
    std::string out("II*\0", 4);
    put(out, directory, 4);
    out += jpeg;
    if (jpeg.size() % 2) out += '\0';
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, width},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, height},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, compression},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, photometric},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, data},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, samples},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, uint32_t(jpeg.size())},
        // Only old-style JPEG reads these two.
        {TIFFTAG_JPEGIFOFFSET, TIFF_LONG, data},
        {TIFFTAG_JPEGIFBYTECOUNT, TIFF_LONG, uint32_t(jpeg.size())},
    };
    const std::size_t count = std::size(entries) - (compression == COMPRESSION_OJPEG ? 0 : 2);
    put(out, uint32_t(count), 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& e = entries[i];
        put(out, e.tag, 2);
        put(out, e.type, 2);
        put(out, 1, 4);
        put(out, e.value, 4);
    }
    put(out, 0, 4); // no next directory
    return out;
}

std::function<void(TIFF*)> extraSampleKinds(std::vector<uint16_t> kinds) {
    return [kinds](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(kinds.size()), kinds.data());
    };
}

} // namespace hosttest
