/*
 * Makes test images in three ways: TIFFs through libtiff, a progressive JPEG assembled byte by
 * byte, and a PNG from libpng whose chunks are then copied by hand. A TIFF's bytes can afterwards
 * go through setTiffTags, so that its directory declares something other than what was written.
 * The void functions report failure through gtest's ASSERT macros, which end just the function
 * they stand in, so a caller runs on unless it checks.
 */
#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace hosttest {

void RawTiff::write(const std::string& path) const {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // Called before the tile or strip layout is set and before pixels are written, since libtiff
    // refuses to change layout tags once writing has begun.
    if (extraTags) extraTags(t);
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    // Three samples in separate planes give groups = 3 and perGroup = 1; interleaved they give 1
    // and 3.
    const int groups = separate ? samples : 1, perGroup = separate ? 1 : samples;
    auto pack = [&](std::vector<uint8_t>& row, uint32_t x0, uint32_t count, uint32_t y, int g) {
        // Rounded up to whole bytes: six 1-bit samples take (6 + 7) / 8 = 1 byte. The zero fill
        // matters because the 1-bit branch just sets bits in a reused buffer.
        row.assign((std::size_t(count) * perGroup * bits + 7) / 8, 0);
        for (uint32_t i = 0; i < count; ++i)
            for (int s = 0; s < perGroup; ++s) {
                const std::size_t at = std::size_t(i) * perGroup + s;
                const uint32_t x = x0 + i;
                // Tiles can reach past the right and bottom edges; there the sample is 0 and the
                // callback is not asked.
                const uint32_t v = x < width && y < height && value ? value(x, y, g + s) : 0;
                if (bits == 16) {
                    uint16_t w = uint16_t(v);
                    std::memcpy(&row[2 * at], &w, 2);
                } else if (bits == 8) {
                    row[at] = uint8_t(v);
                } else if (v) {
                    // The leftmost sample takes the highest bit: sample 10 lands in byte 1 as 0x80
                    // >> 2 = 0x20.
                    row[at / 8] |= uint8_t(0x80 >> (at % 8));
                }
            }
    };
    std::vector<uint8_t> row;
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tileSide);
        std::vector<uint8_t> tile(TIFFTileSize(t));
        for (int g = 0; g < groups; ++g)
            for (uint32_t ty = 0; ty < height; ty += tileSide)
                for (uint32_t tx = 0; tx < width; tx += tileSide) {
                    const std::size_t rowBytes = TIFFTileRowSize(t);
                    // Packs the padding rows too, so nothing of the previous tile stays in the
                    // shared buffer: with height 4 and side 16, rows 4 to 15 become zeros.
                    for (uint32_t r = 0; r < tileSide; ++r) {
                        pack(row, tx, tileSide, ty + r, g);
                        std::memcpy(&tile[r * rowBytes], row.data(), row.size());
                    }
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), tx, ty, 0, uint16_t(g)), 0);
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2u);
        for (int g = 0; g < groups; ++g)
            for (uint32_t y = 0; y < height; ++y) {
                pack(row, 0, width, y, g);
                ASSERT_GE(TIFFWriteScanline(t, row.data(), y, uint16_t(g)), 0);
            }
    }
    TIFFClose(t);
}

// Overwrites entries in place and adds none: a tag that is missing, or whose count is not 1, ends
// the function with a fatal failure, the tags before it already changed.
void setTiffTags(std::string& bytes, const std::vector<std::pair<uint16_t, uint32_t>>& tags) {
    auto get = [&](std::size_t at, int count) {
        uint32_t v = 0;
        for (int k = count - 1; k >= 0; --k) v = v << 8 | uint8_t(bytes[at + k]);
        return v;
    };
    auto put = [&](std::size_t at, uint32_t v, int count) {
        for (int k = 0; k < count; ++k) bytes[at + k] = char(v >> (8 * k));
    };
    ASSERT_EQ(bytes.compare(0, 2, "II"), 0);
    const std::size_t directory = get(4, 4);
    const uint32_t count = get(directory, 2);
    for (const auto& [tag, value] : tags) {
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i) {
            // Entries of 12 bytes follow the 2-byte count, with the tag at 0, type at 2, count at
            // 4 and value at 8; entry 1 starts at directory + 14.
            const std::size_t entry = directory + 2 + 12 * i;
            if (get(entry, 2) != tag) continue;
            ASSERT_EQ(get(entry + 4, 4), 1u) << "tag " << tag;
            if (get(entry + 2, 2) == TIFF_SHORT && value > 0xffff) put(entry + 2, TIFF_LONG, 2);
            // A single SHORT or LONG sits in the entry itself. With the low byte first, a SHORT's
            // value fills the first two bytes and the other two become 0.
            put(entry + 8, value, 4);
            found = true;
        }
        ASSERT_TRUE(found) << "tag " << tag;
    }
}

std::string progressiveJpeg(uint16_t width, uint16_t height) {
    auto segment = [](uint8_t marker, const std::string& body) {
        // The length counts its own two bytes but not the marker: the 65-byte quantizer body is
        // declared as 67.
        const std::size_t length = body.size() + 2;
        return std::string{char(0xff), char(marker), char(length >> 8), char(length & 0xff)} + body;
    };
    auto twoBytes = [](uint16_t v) { return std::string{char(v >> 8), char(v & 0xff)}; };
    std::string jpeg("\xff\xd8", 2);
    jpeg += segment(0xdb, std::string(1, '\0') + std::string(64, '\x01')); // flat quantizer
    // Progressive frame: 8 bits, the size, one component sampled 1 x 1 with table 0.
    jpeg += segment(0xc2, std::string(1, '\x08') + twoBytes(height) + twoBytes(width) +
                              std::string("\x01\x01\x11\x00", 4));
    // DC table 0: a single code of one bit, for a difference of 0.
    jpeg += segment(0xc4, std::string(1, '\0') + std::string(1, '\x01') + std::string(15, '\0') +
                              std::string(1, '\0'));
    // The first DC scan of component 1.
    jpeg += segment(0xda, std::string("\x01\x01\x00\x00\x00\x00", 6));
    const std::size_t blocks = std::size_t((width + 7) / 8) * ((height + 7) / 8);
    jpeg += std::string((blocks + 7) / 8, '\0');
    // 10 x 9 pixels make 2 x 2 = 4 blocks, so the one byte becomes 0xff >> 4 = 0x0f: four zero
    // bits, one code per block, then the padding. The shift is at least 1, so the byte cannot be
    // 0xff, which would need a stuffed zero after it.
    if (blocks % 8) jpeg.back() = char(0xff >> (blocks % 8)); // padded with ones
    return jpeg + std::string("\xff\xd9", 2);
}

void writeBlackPng(const std::string& path, uint32_t width, uint32_t height, int texts,
                   std::size_t textBytes) {
    // Written to memory with at most one text chunk, which is then repeated: the text is held
    // and compressed once, however many chunks the file has.
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, like the strings: a libpng error jumps back there, and jumping past the
    // destructor of a live object is undefined behaviour.
    std::vector<png_byte> row(width, 0);
    std::string letters(texts > 0 ? textBytes : 0, 'a');
    char key[] = "Comment";
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_zTXt;
    chunk.key = key;
    chunk.text = letters.data();
    chunk.text_length = letters.size();
    bool written = false;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_set_write_fn(
            png, &bytes,
            [](png_structp p, png_bytep data, png_size_t n) {
                static_cast<std::string*>(png_get_io_ptr(p))
                    ->append(reinterpret_cast<const char*>(data), n);
            },
            nullptr);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (texts > 0) png_set_text(png, info, &chunk, 1);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_write_info(png, info);
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
        png_write_end(png, info);
        written = true;
    }
    // Reached after success and error alike, and ahead of the assertion, which would return
    // without freeing.
    png_destroy_write_struct(&png, &info);
    ASSERT_TRUE(written);
    // The signature, then chunks of a 4-byte length, a 4-byte type, the data and a 4-byte CRC.
    std::string out = bytes.substr(0, 8);
    // The 12 covers length, type and CRC: IHDR at 8 has 13 bytes of data and takes 25, so the next
    // chunk starts at 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const auto byte = [&](std::size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
        const std::size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        const std::string whole = bytes.substr(at, length + 12);
        const bool text = bytes.compare(at + 4, 4, "zTXt") == 0;
        // A chunk copied whole keeps a valid CRC, which covers just its type and data.
        for (int i = 0; i < (text ? texts : 1); ++i) out += whole;
        at += length + 12;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

} // namespace hosttest
