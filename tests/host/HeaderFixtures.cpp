/*
 * Makes JPEG, PNG and TIFF inputs for the tests, both well-formed ones and ones whose headers
 * claim more than their data holds. A JPEG starts in jpegOf, where libjpeg encodes a host::Image
 * in memory; the functions that take finished JPEG bytes then patch or splice them. Those that
 * must find a frame or scan share one walk over the markers, segmentsOf, and the offsets it yields
 * hold only until bytes are inserted or removed before them. PNGs are put together chunk by chunk,
 * and a large TIFF is one compressed tile written many times. A JPEG lookup that finds nothing
 * records a test failure and still returns a fallback value.
 */
#include "HeaderFixtures.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace hosttest {

namespace {

// A big-endian or little-endian number of `count` bytes.
std::string bytesOf(uint32_t value, int count, bool little = false) {
    // The shift stays below the width of uint32_t only while count is at most 4. 0x0112 in two
    // bytes is 01 12, or 12 01 when little.
    std::string out(std::size_t(count), '\0');
    for (int i = 0; i < count; ++i)
        out[std::size_t(little ? i : count - 1 - i)] = char(value >> (8 * i));
    return out;
}

// An APP1 payload whose first directory holds Orientation, in either byte order, as `count`
// values of `type` (1 BYTE, 3 SHORT, 4 LONG): the orientation, then 1s.
std::string exifWith(int orientation, bool little, int type, uint32_t count) {
    // Any type other than 1 and 3 is laid out in 4 bytes a value, while the entry still carries
    // the type number as given.
    const int size = type == 1 ? 1 : type == 3 ? 2 : 4;
    std::string values;
    for (uint32_t i = 0; i < count; ++i)
        values += bytesOf(i == 0 ? uint32_t(orientation) : 1, size, little);
    // Values of more than 4 bytes follow the directory, where the entry points.
    const uint32_t after = 8 + 2 + 2 * 12 + 4;
    // Offsets count from the byte-order mark, not from the "Exif" prefix, so the values after the
    // directory start at 8 + 2 + 24 + 4 = 38. Up to 4 bytes sit in the entry itself, padded at the
    // end: a big-endian SHORT of 6 is 00 06 00 00. Three SHORTs take 6 bytes, so the field holds
    // 38 instead.
    const std::string field = values.size() <= 4 ? values + std::string(4 - values.size(), '\0')
                                                 : bytesOf(after, 4, little);
    std::string tiff = little ? "II" : "MM";
    tiff += bytesOf(42, 2, little) + bytesOf(8, 4, little);
    tiff += bytesOf(2, 2, little); // two entries: a resolution unit, then the orientation
    tiff += bytesOf(0x0128, 2, little) + bytesOf(3, 2, little) + bytesOf(1, 4, little) +
            bytesOf(2, 2, little) + std::string(2, '\0');
    tiff += bytesOf(0x0112, 2, little) + bytesOf(uint32_t(type), 2, little) +
            bytesOf(count, 4, little) + field;
    tiff += bytesOf(0, 4, little);
    if (values.size() > 4) tiff += values;
    return std::string("Exif\0\0", 6) + tiff;
}

struct Segment {
    int marker;
    std::size_t start, end; // from the marker's 0xff to past the segment (and a scan's data)
};

// Walks the markers from just past the two-byte start marker. A segment's length counts its own
// two bytes but not the marker's, hence at + 2 + length. The walk stops at the end marker, at a
// byte that is not 0xff, or when fewer than 4 bytes are left, so damaged input gives a shorter
// list rather than an error. The end marker gets no entry.
std::vector<Segment> segmentsOf(const std::string& jpeg) {
    const auto byte = [&](std::size_t i) { return int(uint8_t(jpeg[i])); };
    std::vector<Segment> all;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && byte(at) == 0xff;) {
        const int marker = byte(at + 1);
        if (marker == 0xd9) break;
        // A length below 2 gives a segment of nothing after it.
        std::size_t end = at + 2 + std::size_t(std::max(byte(at + 2) << 8 | byte(at + 3), 2));
        // A scan's coded data runs to the next marker that is neither a stuffed 0xff nor a
        // restart.
        if (marker == 0xda)
            while (end + 1 < jpeg.size() && !(byte(end) == 0xff && byte(end + 1) != 0 &&
                                              !(byte(end + 1) >= 0xd0 && byte(end + 1) <= 0xd7)))
                ++end;
        all.push_back({marker, at, end});
        at = end;
    }
    return all;
}

} // namespace

// Encodes the image in memory with libjpeg's standard error handler, which ends the process on a
// fatal error, so a spec that libjpeg rejects stops the whole test run.
std::string jpegOf(const host::Image& image, const JpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = image.planes;
    info.in_color_space = image.planes == 3   ? JCS_RGB
                          : image.planes == 1 ? JCS_GRAYSCALE
                                              : JCS_UNKNOWN;
    // Needs the input colour space and component count set above, and resets density, arithmetic
    // coding and the scan script, so the settings from the spec must come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    // Colour at full resolution: blocks of one colour come back all but exactly.
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (spec.density != 0) {
        info.density_unit = spec.densityUnit;
        info.X_density = info.Y_density = spec.density;
    }
    info.arith_code = spec.arithmetic ? TRUE : FALSE;
    // libjpeg keeps a pointer to this script rather than a copy, so it has to outlive
    // jpeg_finish_compress.
    std::vector<jpeg_scan_info> script;
    for (const Scan& s : spec.scans) {
        jpeg_scan_info one{};
        // component_index has room for four entries, so a scan may name at most four components.
        one.comps_in_scan = int(s.components.size());
        for (std::size_t i = 0; i < s.components.size(); ++i)
            one.component_index[i] = s.components[i];
        one.Ss = s.first, one.Se = s.last, one.Ah = s.high, one.Al = s.low;
        script.push_back(one);
    }
    // A script given in the spec decides the scans by itself; spec.progressive counts only when
    // there is none.
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    } else if (spec.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // A marker can be written only between jpeg_start_compress and the first row. Even
    // orientations are written little-endian and odd ones big-endian, so a test that goes through
    // all eight meets both byte orders.
    if (spec.orientation != 0) {
        const std::string exif =
            exifWith(spec.orientation, spec.orientation % 2 == 0, spec.exifType, spec.exifCount);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          unsigned(exif.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixel(0, int32_t(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. The memory comes from malloc and
    // jpeg_destroy_compress leaves it alone, so it is copied and then freed here.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// Puts `times` copies in place of the scan counted from 0, the original included: 2 repeats it
// once, 0 removes it. Tables between scans are segments of their own and are not copied; the
// copies follow one another directly, so the same tables stay in force for each.
std::string repeatScan(const std::string& jpeg, int scan, int times) {
    int seen = 0;
    for (const Segment& s : segmentsOf(jpeg))
        if (s.marker == 0xda && seen++ == scan) {
            std::string copies;
            for (int i = 0; i < times; ++i) copies += jpeg.substr(s.start, s.end - s.start);
            return jpeg.substr(0, s.start) + copies + jpeg.substr(s.end);
        }
    ADD_FAILURE() << "no scan " << scan;
    return jpeg;
}

// Gives the offset of the frame marker's 0xff. From there the marker code is at +1, the sample
// precision at +4, the height at +5 and the width at +7. 0xc4, 0xc8 and 0xcc lie in the same range
// but do not start a frame.
std::size_t frameAt(const std::string& jpeg) {
    for (const Segment& s : segmentsOf(jpeg))
        if (s.marker >= 0xc0 && s.marker <= 0xcf && s.marker != 0xc4 && s.marker != 0xc8 &&
            s.marker != 0xcc)
            return s.start;
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Gives the offset of the 0xff of a scan counted from 0. The component count is at +4 and two
// bytes for each component follow, so in a scan of one component Ss is at +7 and Se at +8.
std::size_t scanAt(const std::string& jpeg, int scan) {
    int seen = 0;
    for (const Segment& s : segmentsOf(jpeg))
        if (s.marker == 0xda && seen++ == scan) return s.start;
    ADD_FAILURE() << "no scan " << scan;
    return 0;
}

std::string declaring(std::string jpeg, uint16_t width, uint16_t height) {
    const std::size_t frame = frameAt(jpeg);
    // A frame header holds the height before the width, high byte first: 30000 is 75 30. The coded
    // data stays that of the original size.
    const char size[] = {char(height >> 8), char(height), char(width >> 8), char(width)};
    jpeg.replace(frame + 5, 4, size, 4);
    return jpeg;
}

std::string withEmptyComment(std::string jpeg) {
    // A length of 0 is less than the two bytes the length field itself takes. segmentsOf counts it
    // as 2, so its walk goes on at the segment right after these four bytes.
    return jpeg.insert(2, std::string("\xff\xfe\x00\x00", 4));
}

std::string withFillBeforeEnd(std::string jpeg, std::size_t count) {
    // Takes the last two bytes to be the end marker, as in what jpegOf returns; the 0xff bytes go
    // directly before it.
    return jpeg.insert(jpeg.size() - 2, count, '\xff');
}

// One DC scan of all components together, then one scan for each AC coefficient of each component,
// since a progressive AC scan may hold only one component. That makes 1 + 63 x components: 64 for
// one, 190 for three. Coefficient k of component c is scan 63 * c + k, both c and scans counted
// from 0.
std::vector<Scan> scanPerCoefficient(int components, bool refined) {
    std::vector<Scan> scans(1);
    for (int c = 0; c < components; ++c) scans[0].components.push_back(c);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < 64; ++k) scans.push_back({{c}, k, k, 0, refined ? 1 : 0});
    // Refinement sends the low bit that the first pass held back with Al = 1, so these scans must
    // follow those. One component then has 1 + 63 + 63 = 127 scans.
    if (refined)
        for (int c = 0; c < components; ++c)
            for (int k = 1; k < 64; ++k) scans.push_back({{c}, k, k, 1, 0});
    return scans;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string chunk = bytesOf(uint32_t(data.size()), 4) + type + data;
    uint32_t crc = 0xffffffffu;
    // The checksum covers the type and the data but not the length, so it starts at byte 4. The
    // type must be four characters for the chunk to be well formed.
    for (std::size_t i = 4; i < chunk.size(); ++i) {
        crc ^= uint8_t(chunk[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (crc & 1 ? 0xedb88320u : 0);
    }
    return chunk + bytesOf(crc ^ 0xffffffffu, 4);
}

// The image data is the same 8 bytes whatever size is declared, while each chunk's checksum is
// right, so the header's claim is what a reader has to judge. `before` is inserted as it is and
// must already be whole chunks.
std::string pngDeclaring(uint32_t width, uint32_t height, int colorType,
                         const std::string& before) {
    const std::string header =
        bytesOf(width, 4) + bytesOf(height, 4) + char(8) + char(colorType) + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + before +
           pngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", "");
}

// The ASSERT macros return from this function only, so after a failure the caller goes on, perhaps
// without a usable file.
void writeUniformTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t samples,
                      uint16_t bits, uint16_t compression) {
    const uint32_t side = 512;
    // Both files must share these tags, because the raw tile from the first is valid in the second
    // only with the same tile size, sample layout and compression.
    const auto setUp = [&](TIFF* t, uint32_t w, uint32_t h) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(t, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(t, TIFFTAG_TILELENGTH, side);
    };
    // One tile, compressed by libtiff, read back raw.
    const std::string one = path + ".tile";
    TIFF* t = TIFFOpen(one.c_str(), "w");
    ASSERT_NE(t, nullptr);
    setUp(t, side, side);
    std::vector<uint8_t> pixels(std::size_t(TIFFTileSize(t)), 0x40);
    ASSERT_GE(TIFFWriteTile(t, pixels.data(), 0, 0, 0, 0), 0);
    TIFFClose(t);
    t = TIFFOpen(one.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> raw(pixels.size() + 1024);
    const tmsize_t rawBytes = TIFFReadRawTile(t, 0, raw.data(), tmsize_t(raw.size()));
    TIFFClose(t);
    std::remove(one.c_str());
    ASSERT_GT(rawBytes, 0);
    // BigTIFF is chosen by the uncompressed size, over 2 GiB: 30000 x 30000 with 3 samples of 16
    // bits is 5.4 GB. The 64-bit cast keeps that product from wrapping.
    t = TIFFOpen(path.c_str(),
                 width * uint64_t(height) * samples * bits / 8 > (1u << 31) ? "w8" : "w");
    ASSERT_NE(t, nullptr);
    setUp(t, width, height);
    // TIFF stores tiles at the edges in full size too, so the same bytes serve there. A side of
    // 30000 takes 59 tiles, 3481 in all.
    for (uint32_t tile = 0; tile < TIFFNumberOfTiles(t); ++tile)
        ASSERT_EQ(TIFFWriteRawTile(t, tile, raw.data(), rawBytes), rawBytes);
    TIFFClose(t);
}

// Each 16 x 16 block has one colour, so an 8 x 8 JPEG block never straddles two. At x = 20, y =
// 40, plane 1 the sample is (97 + 122 + 71) % 256 = 34.
host::Image blockPicture(int32_t width, int32_t height, int mode) {
    host::Image image;
    EXPECT_TRUE(image.allocate(width, height, mode, 0));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int p = 0; p < image.planes; ++p)
                image.setSample(x, y, p, uint32_t((x / 16 * 97 + y / 16 * 61 + p * 71) % 256));
    return image;
}

// Lays out an upright picture as a file with this orientation would store it, so that applying the
// orientation gives the picture back. The orientation must be 1 to 8, as it indexes the tables.
host::Image storedAs(const host::Image& upright, int orientation) {
    // The sides the 0th row and the 0th column run along, as the orientation names them.
    enum Side { top, bottom, left, right };
    static const Side rows[8] = {top, top, bottom, bottom, left, right, right, left};
    static const Side columns[8] = {left, right, right, left, top, top, bottom, bottom};
    // The two sides are always perpendicular, so below one of them sets x and the other y. For
    // orientation 6 the row side is right and the column side top: with a 3 x 2 picture, stored
    // row 2, column 1 comes from x = 3 - 1 - 2 = 0, y = 1.
    const Side row = rows[orientation - 1], column = columns[orientation - 1];
    const bool across = row == left || row == right; // rows stored as the picture's columns
    const int32_t w = upright.width, h = upright.height;
    host::Image stored;
    EXPECT_TRUE(
        stored.allocate(across ? h : w, across ? w : h, upright.mode, upright.extraPlanes()));
    for (int32_t r = 0; r < stored.height; ++r)
        for (int32_t c = 0; c < stored.width; ++c) {
            // Row r lies r pixels in from its side; column c lies c pixels in from its side.
            int32_t x = 0, y = 0;
            (row == top      ? y
             : row == bottom ? y
                             : x) = row == bottom  ? h - 1 - r
                                    : row == right ? w - 1 - r
                                                   : r;
            (column == left || column == right ? x : y) = column == right    ? w - 1 - c
                                                          : column == bottom ? h - 1 - c
                                                                             : c;
            std::memcpy(stored.pixel(c, r), upright.pixel(x, y), stored.pixelBytes());
        }
    return stored;
}

} // namespace hosttest
