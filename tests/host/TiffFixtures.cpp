/*
 * Makes TIFF files for reader tests, either by patching tags in a file that a RawTiff wrote or by
 * laying out a little-endian TIFF by hand around a JPEG's bytes. The hand-made ones share one
 * builder, which computes the offsets first and then appends header, JPEG, directory and tables in
 * that same order, so the arithmetic and the writing must change together.
 */
#include "TiffFixtures.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hosttest {

// A file that libtiff cannot open records a test failure and gives back a zero offset and size.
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

namespace {

// A JPEG TIFF whose every strip or tile is the one JPEG file's bytes: one strip of the whole
// image (tileSide 0), or tiles of tileSide pixels a side.
std::string jpegTiff(const std::string& jpeg, uint32_t width, uint32_t height, uint16_t samples,
                     uint16_t photometric, uint16_t compression, uint32_t tileSide) {
    // Lowest byte first, as the II mark in the header demands: 0x0102 in two bytes goes out as 02
    // 01.
    const auto put = [](std::string& out, uint32_t value, int count) {
        for (int k = 0; k < count; ++k) out += char(value >> (8 * k));
    };
    // Rounded up both ways, since a partly covered tile counts whole: 100 x 50 pixels in tiles of
    // 64 give 2 x 1 = 2 pieces.
    const uint32_t pieces =
        tileSide == 0 ? 1
                      : ((width + tileSide - 1) / tileSide) * ((height + tileSide - 1) / tileSide);
    // The JPEG file right after the header, then the directory, then the pieces' places and
    // sizes where there are several.
    const uint32_t data = 8, directory = uint32_t(data + jpeg.size() + jpeg.size() % 2);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // TIFF wants directory entries in ascending tag order, so whatever is inserted below must
    // carry higher tags.
    std::vector<Entry> entries = {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, width},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, height},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 8},
        {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, compression},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, photometric},
    };
    const uint32_t size = uint32_t(jpeg.size());
    if (tileSide == 0) {
        entries.insert(entries.end(), {{TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, data},
                                       {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, samples},
                                       {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, height},
                                       {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, size}});
        // Only old-style JPEG reads these two.
        if (compression == COMPRESSION_OJPEG)
            entries.insert(entries.end(), {{TIFFTAG_JPEGIFOFFSET, TIFF_LONG, 1, data},
                                           {TIFFTAG_JPEGIFBYTECOUNT, TIFF_LONG, 1, size}});
    } else {
        // Offsets and byte counts must stay the last two entries: the code below replaces their
        // values by position.
        entries.insert(entries.end(), {{TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, samples},
                                       {TIFFTAG_TILEWIDTH, TIFF_LONG, 1, tileSide},
                                       {TIFFTAG_TILELENGTH, TIFF_LONG, 1, tileSide},
                                       {TIFFTAG_TILEOFFSETS, TIFF_LONG, pieces, data},
                                       {TIFFTAG_TILEBYTECOUNTS, TIFF_LONG, pieces, size}});
    }
    // Several pieces' places and sizes lie after the directory.
    const uint32_t offsets = directory + 2 + 12 * uint32_t(entries.size()) + 4;
    // One LONG fits in the entry itself; several do not, so the entry then holds the place of a
    // table. Ten entries put the first table at directory + 2 + 120 + 4.
    if (pieces > 1) {
        entries[entries.size() - 2].value = offsets;
        entries.back().value = offsets + 4 * pieces;
    }
    std::string out("II*\0", 4);
    put(out, directory, 4);
    out += jpeg;
    // Matches the padding counted in `directory`: 101 JPEG bytes put it at 8 + 101 + 1 = 110.
    if (jpeg.size() % 2) out += '\0';
    put(out, uint32_t(entries.size()), 2);
    for (const Entry& e : entries) {
        put(out, e.tag, 2);
        put(out, e.type, 2);
        put(out, e.count, 4);
        // A SHORT written as four little-endian bytes keeps its value in the first two, where a
        // reader looks for it.
        put(out, e.value, 4);
    }
    put(out, 0, 4); // no next directory
    if (pieces > 1) {
        for (uint32_t i = 0; i < pieces; ++i) put(out, data, 4);
        for (uint32_t i = 0; i < pieces; ++i) put(out, size, 4);
    }
    return out;
}

} // namespace

std::string jpegStripTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                          uint16_t samples, uint16_t photometric, uint16_t compression) {
    return jpegTiff(jpeg, width, height, samples, photometric, compression, 0);
}

std::string sharedJpegTilesTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                                uint32_t tileSide) {
    return jpegTiff(jpeg, width, height, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG, tileSide);
}

// The kinds are captured by value, so the returned function outlives the caller's vector.
std::function<void(TIFF*)> extraSampleKinds(std::vector<uint16_t> kinds) {
    return [kinds](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(kinds.size()), kinds.data());
    };
}

} // namespace hosttest
