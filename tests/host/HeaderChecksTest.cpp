// What image headers say before any pixel is read: a PNG's capacity from its image data, JPEG
// scans that must form a progression, densities carried whole, and messages that name what is
// not supported.
#include "HeaderFixtures.h"
#include "HostTestSupport.h"
#include "ImageFixtures.h"
#include "support/Bounded.h"

#include "host/ExifOrientation.h"
#include "host/ImageFile.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>

using namespace hosttest;

namespace {

// Reading the file is refused with `says`, and costs no more than 64 MB.
void expectRefusedCheaply(const std::string& path, const std::string& says) {
    EXPECT_TRUE(testsupport::finishesWithin(
        20,
        [&] {
            host::Image image;
            std::string error;
            EXPECT_FALSE(host::readImage(path, image, error));
            EXPECT_EQ(error, path + ": " + says);
        },
        uint64_t(64) << 20));
}

} // namespace

// A 2 MB private chunk before a 100-byte image data chunk that declares 23000 x 23000 RGB took
// 1.5 GB before the data was found missing: the file's size was counted, not its image data.
// So did 2 MB of application segments before a JPEG's few hundred bytes of scan data, and a
// 57-byte PNG whose image data chunk declares 2 GiB that the file does not have: the chunk's
// declared length was counted, not the bytes there.
TEST(ImageHeaders, AnImageIsBoundedByItsImageDataNotItsOtherChunks) {
    ScratchDir dir;
    std::string lying = pngDeclaring(26000, 26000);
    lying.replace(lying.find("IDAT") - 4, 4, std::string("\x7f\xff\xff\xff", 4));
    std::string padded = jpegOf(blockPicture(16, 16));
    const std::size_t frame = frameAt(padded);
    padded.replace(frame + 5, 4, std::string("\x75\x30\x75\x30", 4)); // 30000 x 30000
    for (int i = 0; i < 32; ++i)
        padded.insert(2, std::string("\xff\xe9\xff\xff", 4) + std::string(65533, 'x'));
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"padded.png", pngDeclaring(23000, 23000, 2, pngChunk("prVt", std::string(2 << 20, 'x'))),
         "declares an image of 1587023000 bytes, more than its 8 bytes of image data can hold"},
        {"lying.png", lying,
         "declares an image of 2028026000 bytes, more than its 24 bytes of image data can hold"},
        {"padded.jpg", padded, "declares an image of 2700000000 bytes, more than its "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file(c.name), c.bytes);
        EXPECT_TRUE(testsupport::finishesWithin(
            20,
            [&] {
                host::Image image;
                std::string error;
                EXPECT_FALSE(host::readImage(dir.file(c.name), image, error));
                EXPECT_NE(error.find(c.says), std::string::npos) << error;
                EXPECT_NE(error.find(" bytes of image data can hold"), std::string::npos) << error;
            },
            uint64_t(64) << 20));
    }
    // Chunks of their own between the header and the data are still passed over.
    writeText(dir.file("chunks.png"), pngDeclaring(1, 1, 0, pngChunk("prVt", "private")));
    host::Image image;
    std::string error;
    EXPECT_FALSE(host::readImage(dir.file("chunks.png"), image, error));
    EXPECT_EQ(error.find("declares"), std::string::npos) << error;
}

// libjpeg lets a coefficient's first scan come again, and reads scans without end: a file of
// thousands of scans took minutes, and was accepted.
TEST(ImageHeaders, JpegScansFormAProgressionAndAreBounded) {
    ScratchDir dir;
    const host::Image rgb = blockPicture(64, 48), gray = blockPicture(64, 48, hostapi::kModeGray8);
    const auto progressive = [](const host::Image& image, std::vector<Scan> scans,
                                bool arithmetic = false) {
        JpegSpec spec;
        spec.progressive = true;
        spec.scans = std::move(scans);
        spec.arithmetic = arithmetic;
        return jpegOf(image, spec);
    };
    const std::string perCoefficient = progressive(rgb, scanPerCoefficient(3));
    const std::string arithmetic = progressive(rgb, scanPerCoefficient(3), true);
    // Components that share one ID, as some writers give them: each ID in a scan names the next
    // component that has it.
    std::string oneId = jpegOf(rgb);
    for (int c = 0; c < 3; ++c)
        oneId[frameAt(oneId) + 10 + 3 * c] = oneId[scanAt(oneId, 0) + 5 + 2 * c] = 1;
    // The last scan of the first component repeated: the AC scans of a component are 1..63.
    struct Case {
        const char* name;
        std::string bytes;
        const char* says; // "" when the file reads
    } cases[] = {
        {"a first scan again", repeatScan(progressive(gray, scanPerCoefficient(1)), 63, 3),
         "its scans do not form a valid progression (component 1, coefficient 63)"},
        {"the DC scan again", repeatScan(progressive(gray, scanPerCoefficient(1)), 0, 2),
         "do not form a valid progression (component 1, coefficient 0)"},
        {"arithmetic, a first scan again", repeatScan(arithmetic, 5, 2),
         "do not form a valid progression (component 1, coefficient 5)"},
        {"190 valid scans", perCoefficient, "the JPEG file has more than 100 scans"},
        {"190 valid arithmetic scans", arithmetic, "more than 100 scans"},
        {"libjpeg's progression", progressive(rgb, {}), ""},
        {"64 valid scans", progressive(gray, scanPerCoefficient(1)), ""},
        {"sequential", jpegOf(rgb), ""},
        {"components of one ID", oneId, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("in.jpg"), c.bytes);
        host::Image image;
        std::string error;
        const bool read = host::readImage(dir.file("in.jpg"), image, error);
        EXPECT_EQ(read, *c.says == '\0') << error;
        if (*c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        } else if (read) {
            EXPECT_EQ(image.width, 64);
        }
    }
}

// A 4 KB arithmetic-coded file that declares 30000 x 30000 and repeats an AC scan took seconds
// and 1.8 GB before "its scans do not form a valid progression": its first scans were decoded
// over the whole declared image before the wrong one was met. The markers are judged first.
TEST(ImageHeaders, JpegScansAreJudgedBeforeAnyIsDecoded) {
    ScratchDir dir;
    JpegSpec spec;
    spec.progressive = true;
    spec.arithmetic = true;
    spec.scans = scanPerCoefficient(1);
    const host::Image gray = blockPicture(64, 48, hostapi::kModeGray8);
    const std::string perCoefficient = jpegOf(gray, spec);
    spec.scans = scanPerCoefficient(1, true); // 127 valid scans
    const std::string refined = jpegOf(gray, spec);
    // Scans the decoder itself refuses, or warns of, only when it comes to them.
    std::string backwards = perCoefficient, acFirst = perCoefficient;
    backwards[scanAt(backwards, 2) + 7] = 9; // coefficients 9 to 2
    acFirst[scanAt(acFirst, 0) + 7] = acFirst[scanAt(acFirst, 0) + 8] = 5;
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"an AC scan again", repeatScan(perCoefficient, 3, 2),
         "the JPEG data is damaged: its scans do not form a valid progression (component 1, "
         "coefficient 3)"},
        {"coefficients backwards", backwards,
         "the JPEG data is damaged: its scans do not form a valid progression (scan 3: Ss=9, "
         "Se=2, Ah=0, Al=0)"},
        {"an AC scan first", acFirst,
         "the JPEG data is damaged: its scans do not form a valid progression (component 1, "
         "coefficient 0)"},
        {"127 scans", refined, "the JPEG file has more than 100 scans (at most 100 are read)"},
        {"an AC scan again behind a comment of no length",
         withEmptyComment(repeatScan(perCoefficient, 3, 2)),
         "the JPEG data is damaged: its scans do not form a valid progression (component 1, "
         "coefficient 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("in.jpg"), declaring(c.bytes, 30000, 30000));
        expectRefusedCheaply(dir.file("in.jpg"), c.says);
    }
    // The same scans over the picture's own size read.
    writeText(dir.file("in.jpg"), perCoefficient);
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(dir.file("in.jpg"), image, error)) << error;
}

// 40000 << 16 does not fit a signed 16.16: such a density lost its resolution tags on the way to
// a TIFF, and 65535 came out as 0. A TIFF's own density stopped at 32767. A JPEG's density in
// dots per centimetre came out as 72 dpi. Either file's centimetres are carried as inches, to
// the same 65535 dpi.
TEST(ImageHeaders, DensitiesAreCarriedExactly) {
    ScratchDir dir;
    const struct {
        uint16_t perUnit;
        bool centimetres;
        double dpi;    // as the image holds it
        uint16_t jpeg; // as a JPEG is written: whole dots per inch
    } cases[] = {
        {1, false, 1, 1},
        {300, false, 300, 300},
        {32767, false, 32767, 32767},
        {32768, false, 32768, 32768},
        {40000, false, 40000, 40000},
        {65535, false, 65535, 65535},
        {1, true, 2.54, 3},
        {118, true, 299.72, 300},
        {25801, true, 65534.54, 65535},
        {25802, true, 65535, 65535},
        {65535, true, 65535, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.perUnit) + (c.centimetres ? " per cm" : " per inch"));
        JpegSpec spec;
        spec.density = c.perUnit;
        spec.densityUnit = c.centimetres ? 2 : 1;
        writeText(dir.file("in.jpg"), jpegOf(blockPicture(16, 16), spec));
        RawTiff tiff;
        tiff.extraTags = [&c](TIFF* t) {
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT,
                         c.centimetres ? RESUNIT_CENTIMETER : RESUNIT_INCH);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, float(c.perUnit));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, float(c.perUnit));
        };
        tiff.write(dir.file("in.tif"));
        for (const char* name : {"in.jpg", "in.tif"}) {
            SCOPED_TRACE(name);
            host::Image image;
            std::string error;
            ASSERT_TRUE(host::readImage(dir.file(name), image, error)) << error;
            // Whole dots per inch exactly; others to the last of 16 bits of fraction.
            EXPECT_NEAR(double(image.hRes), c.dpi * 65536, c.centimetres ? 1 : 0);
            EXPECT_EQ(image.vRes, image.hRes);
            ASSERT_TRUE(host::writeImage(dir.file("out.tif"), image, error)) << error;
            TIFF* out = TIFFOpen(dir.file("out.tif").c_str(), "r");
            ASSERT_NE(out, nullptr);
            float x = 0, y = 0;
            EXPECT_TRUE(TIFFGetField(out, TIFFTAG_XRESOLUTION, &x));
            EXPECT_TRUE(TIFFGetField(out, TIFFTAG_YRESOLUTION, &y));
            TIFFClose(out);
            EXPECT_NEAR(x, c.dpi, c.centimetres ? 1e-4 * c.dpi : 0);
            EXPECT_EQ(y, x);
            ASSERT_TRUE(host::writeImage(dir.file("out.jpg"), image, error)) << error;
            host::Image back;
            ASSERT_TRUE(host::readImage(dir.file("out.jpg"), back, error)) << error;
            EXPECT_EQ(back.hRes, uint32_t(c.jpeg) << 16);
        }
    }
}

// Files this build cannot decode were said to be damaged, and a PNG wider than libpng's own
// default limit had "Invalid IHDR data".
TEST(ImageHeaders, MessagesNameWhatIsNotSupported) {
    ScratchDir dir;
    const std::string good = jpegOf(blockPicture(16, 16));
    const std::size_t frame = frameAt(good);
    std::string twelveBit = good, lossless = good, noHeight = good;
    twelveBit[frame + 4] = 12;
    lossless[frame + 1] = char(0xc3);
    noHeight[frame + 5] = noHeight[frame + 6] = 0;
    host::Image twoPlanes;
    ASSERT_TRUE(twoPlanes.allocate(16, 16, hostapi::kModeGray8, 1));
    writeUniformTiff(dir.file("wide16.tif"), 30000, 30000, 3, 16, COMPRESSION_LERC);
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"12-bit JPEG", twelveBit, ": 12-bit JPEG samples are not supported (only 8-bit ones)"},
        {"lossless JPEG", lossless, ": lossless JPEG (frame marker 0xc3) is not supported"},
        {"DNL JPEG", noHeight,
         ": a JPEG whose height is given after its data (a DNL marker) is not supported"},
        {"two-component JPEG", jpegOf(twoPlanes),
         ": a JPEG of 2 components is not supported (only gray, colour and CMYK ones)"},
        {"PNG past libpng's own limit", pngDeclaring(1000001, 1),
         ": the image is 1000001 x 1 pixels, more than 32767 pixels a side"},
        {"30000 x 30000 16-bit RGB", readText(dir.file("wide16.tif")),
         ": the 30000 x 30000 image takes 5.4 GB in rgb16, more than the 4 GiB one image may take "
         "here"},
    };
    const auto readAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            writeText(dir.file("in"), c.bytes);
            host::Image image;
            std::string error;
            EXPECT_FALSE(host::readImage(dir.file("in"), image, error));
            EXPECT_EQ(error, dir.file("in") + c.says);
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(30, readAll, uint64_t(64) << 20));
}

// Only Orientation is read from an EXIF block, and nothing beyond its end.
TEST(ImageHeaders, ExifOrientationIsReadWithinItsBlock) {
    const auto exif = [](const std::string& tiff) { return std::string("Exif\0\0", 6) + tiff; };
    // Big-endian, one entry: Orientation, SHORT, 1 value.
    const auto entry = [](char type, char value) {
        return std::string("\x01\x12\x00", 3) + type + std::string("\x00\x00\x00\x01\x00", 5) +
               value + std::string(2, '\0');
    };
    const std::string head("MM\x00\x2a\x00\x00\x00\x08\x00\x01", 10);
    // Orientation of any type and count, its 4-byte field given whole.
    const auto entryOf = [](char type, char count, const std::string& field) {
        return std::string("\x01\x12\x00", 3) + type + std::string(3, '\0') + count + field;
    };
    // Beyond one entry and the next directory's offset: 8 + 2 + 12 + 4.
    const std::string after("\x00\x00\x00\x1a", 4), none(4, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        int orientation;
    } cases[] = {
        {"6", exif(head + entry(3, 6)), 6},
        {"8", exif(head + entry(3, 8)), 8},
        {"out of range", exif(head + entry(3, 9)), 1},
        {"a LONG of 6 x 65536", exif(head + entry(4, 6)), 1},
        {"a LONG", exif(head + entryOf(4, 1, std::string("\0\0\0\x06", 4))), 6},
        {"a BYTE", exif(head + entryOf(1, 1, std::string("\x07\0\0\0", 4))), 7},
        {"two SHORTs", exif(head + entryOf(3, 2, std::string("\0\x05\0\x01", 4))), 5},
        {"three SHORTs beyond the entry",
         exif(head + entryOf(3, 3, after) + none + std::string("\0\x03\0\x01\0\x01", 6)), 3},
        {"two LONGs beyond the entry",
         exif(head + entryOf(4, 2, after) + none + std::string("\0\0\0\x08\0\0\0\x01", 8)), 8},
        {"a first value cut short", exif(head + entryOf(4, 2, after) + none + std::string(2, '\0')),
         1},
        {"values far beyond the block",
         exif(head + entryOf(3, 3, std::string("\xff\xff\xff\xf0", 4))), 1},
        {"no values", exif(head + entryOf(3, 0, std::string("\0\x06\0\0", 4))), 1},
        {"a signed SHORT", exif(head + entryOf(8, 1, std::string("\0\x06\0\0", 4))), 1},
        {"entry cut short", exif(head + entry(3, 6)).substr(0, 6 + 10 + 11), 1},
        {"directory beyond the block",
         exif(std::string("MM\x00\x2a\x00\x00\x10\x00", 8) + entry(3, 6)), 1},
        {"a count beyond the block", exif(std::string("MM\x00\x2a\x00\x00\x00\x08\xff\xff", 10)),
         1},
        {"no EXIF prefix", head + entry(3, 6), 1},
        {"empty", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            host::exifOrientation(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
            c.orientation);
    }
}

// Memory that ran out in the decoder was reported as damaged data.
TEST(ImageHeaders, MemoryThatRunsOutInTheDecoderIsSaidSo) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "the sanitizer ends a failed allocation";
    ScratchDir dir;
    // Half a megabyte of one bit a block: 512 MB of coefficients before the first row.
    writeText(dir.file("in.jpg"), progressiveJpeg(16000, 16000));
    expectRefusedCheaply(dir.file("in.jpg"), "out of memory while decoding the JPEG data");
}
