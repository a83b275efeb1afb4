/*
 * Checks how the host reads and writes TIFF, PNG and JPEG files, sound and malformed. The
 * round-trip tests write a generated image into a scratch folder, read it back and compare mode
 * and samples; the refusal tests build files with a misleading header or damaged data and look for
 * the expected message. Where a wrong reader could take gigabytes or block, the files are made
 * first and the reads sit in a lambda given to testsupport::finishesWithin, which bounds them as a
 * group.
 */
#include "HeaderFixtures.h"
#include "HostTestSupport.h"
#include "ImageFixtures.h"
#include "TiffFixtures.h"
#include "support/Bounded.h"

#include "host/ColorEngine.h"
#include "host/ImageFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace hosttest;

namespace {

const int kModes[] = {1, 3, 4, 9, 10, 11, 12, 13};

// Steps of 40 per column, 9 per row and 50 per sample, wrapped to a byte: x 5, y 10, sample 2
// gives 200 + 90 + 100 = 390, so 134. A swapped row, column or component therefore shows up as a
// wrong value.
uint32_t gradient(uint32_t x, uint32_t y, int s) {
    return (x * 40 + y * 9 + uint32_t(s) * 50) % 256;
}

// Overwrites `count` bytes in place, the most significant first, so the string must already reach
// that far. 30000 in two bytes is 0x75, 0x30.
void putBigEndian(std::string& bytes, std::size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = char(value >> (8 * (count - 1 - i)));
}

// A 16 x 16 TIFF in one deflated tile or strip whose header is then changed to declare
// width x height pixels in that one piece: a few hundred bytes that declare gigabytes.
std::string tiffDeclaring(const std::string& path, uint32_t width, uint32_t height, bool tiled) {
    RawTiff small;
    small.width = small.height = 16;
    small.samples = 3;
    small.photometric = PHOTOMETRIC_RGB;
    small.compression = COMPRESSION_ADOBE_DEFLATE;
    small.tiled = tiled;
    small.value = gradient;
    // The qualified name picks the shared fixture rather than this function; it takes the small
    // picture and the sizes to declare.
    return hosttest::tiffDeclaring(small, path, width, height, height, 0);
}

} // namespace

TEST(ImageFile, SixteenBitSamplesSurviveTheFileScale) {
    // The host's 16-bit scale ends at 32768 and the file's at 65535, so going out to the file and
    // back can be exact. The loop tries every host value; the other direction could not be exact,
    // as 65536 file values share 32769 host values.
    for (uint32_t v = 0; v <= 32768; ++v) ASSERT_EQ(host::fromFile16(host::toFile16(v)), v) << v;
    for (uint32_t v = 0; v <= 255; ++v) ASSERT_EQ(host::from16To8(host::from8To16(v)), v) << v;
    EXPECT_EQ(host::fromFile16(65535), 32768u);
    EXPECT_EQ(host::toFile16(32768), 65535u);
}

TEST(ImageFile, TiffHoldsEveryModeWithAnExtraPlane) {
    ScratchDir dir;
    for (int mode : kModes) {
        SCOPED_TRACE(host::modeName(mode));
        host::Image image = patternImage(mode, 37, 23, 1);
        // The resolution has its whole part in the upper 16 bits: 300 is kept as 19660800.
        image.hRes = 300 << 16;
        std::string error;
        ASSERT_TRUE(host::writeImage(dir.file("out.tif"), image, error)) << error;
        host::Image back;
        ASSERT_TRUE(host::readImage(dir.file("out.tif"), back, error)) << error;
        EXPECT_EQ(back.mode, mode);
        EXPECT_EQ(back.planes, image.planes);
        EXPECT_EQ(back.hRes, 300u << 16);
        // The allowance is made in the expected image and for planes 1 and 2 alone: L in plane 0
        // and the extra plane 3 must come back exactly.
        if (mode == hostapi::kModeLab16) {
            // Signed 16-bit a and b reach +127.99: the top value 32768 comes back one lower.
            for (int32_t y = 0; y < image.height; ++y)
                for (int32_t x = 0; x < image.width; ++x)
                    for (int p = 1; p < 3; ++p)
                        if (image.sample(x, y, p) == 32768) image.setSample(x, y, p, 32767);
        }
        EXPECT_EQ(back.pixels, image.pixels);
    }
}

TEST(ImageFile, PngHoldsGrayAndRgbWithAlpha) {
    ScratchDir dir;
    for (int mode : {1, 3, 10, 11})
        for (int extra : {0, 1}) {
            SCOPED_TRACE(host::modeName(mode) + (extra ? " with alpha" : ""));
            // PNG is lossless and holds these modes as they are, so the pixels are compared whole,
            // alpha included.
            const host::Image image = patternImage(mode, 13, 7, extra);
            std::string error;
            ASSERT_TRUE(host::writeImage(dir.file("out.png"), image, error)) << error;
            host::Image back;
            ASSERT_TRUE(host::readImage(dir.file("out.png"), back, error)) << error;
            EXPECT_EQ(back.mode, mode);
            EXPECT_EQ(back.pixels, image.pixels);
        }
}

TEST(ImageFile, FormatsThatCannotHoldTheModeGetAConvertedImage) {
    ScratchDir dir;
    struct Case {
        int mode;
        const char* name;
        int expectedMode;
    } cases[] = {
        {hostapi::kModeCMYK16, "cmyk.png", hostapi::kModeRGB16},
        {hostapi::kModeLab8, "lab.png", hostapi::kModeRGB8},
        {hostapi::kModeGray16, "gray.jpg", hostapi::kModeGray8},
        {hostapi::kModeCMYK8, "cmyk.jpg", hostapi::kModeRGB8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra plane is there to see what becomes of it: the PNG files must match the
        // converted image with its planes, while a JPEG must come back with the colour planes
        // alone.
        const host::Image image = patternImage(c.mode, 16, 16, 1);
        std::string error;
        ASSERT_TRUE(host::writeImage(dir.file(c.name), image, error)) << error;
        host::Image back, expected;
        ASSERT_TRUE(host::readImage(dir.file(c.name), back, error)) << error;
        EXPECT_EQ(back.mode, c.expectedMode);
        // The expectation comes from the host's own colour engine. This shows that the writer
        // converts as the engine does, not that the engine's colours are right.
        ASSERT_TRUE(
            host::ColorEngine::shared().convertImage(image, c.expectedMode, expected, error));
        if (std::string(c.name).find(".png") != std::string::npos) {
            EXPECT_EQ(back.pixels, expected.pixels);
            continue;
        }
        // JPEG is lossy: compare the colour planes on average.
        EXPECT_EQ(back.planes, expected.colorPlanes());
        // The pattern jumps from pixel to pixel, which JPEG keeps badly, so single samples may be
        // far off. For RGB the sum covers 16 x 16 x 3 = 768 samples and must stay below 15360.
        long difference = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                for (int p = 0; p < back.planes; ++p)
                    difference +=
                        std::labs(long(back.sample(x, y, p)) - long(expected.sample(x, y, p)));
        EXPECT_LT(difference / (16 * 16 * back.planes), 20);
    }
}

TEST(ImageFile, JpegRoundTripStaysClose) {
    ScratchDir dir;
    host::Image image;
    ASSERT_TRUE(image.allocate(64, 48, hostapi::kModeRGB8, 0));
    // A smooth slope without wrapping: the largest value is 126 + 47 + 40 = 213. JPEG keeps such a
    // picture well, which is why the worst single sample can be held to a limit here, not just the
    // average.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) image.setSample(x, y, c, uint32_t(x * 2 + y + c * 20));
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("a.jpeg"), image, error)) << error;
    host::Image back;
    ASSERT_TRUE(host::readImage(dir.file("a.jpeg"), back, error)) << error;
    ASSERT_EQ(back.mode, hostapi::kModeRGB8);
    ASSERT_EQ(back.width, 64);
    long worst = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        worst = std::max(worst, std::labs(long(image.pixels[i]) - long(back.pixels[i])));
    EXPECT_LT(worst, 12);
}

// Each case pairs a file description with the mode and samples the host should make of it: the
// `value` function gives the samples as stored, `expected` gives them as read. Where the two are
// the same function, the layout alone is under test.
TEST(ImageFile, ReadsTiffLayoutsOtherWritersUse) {
    ScratchDir dir;
    struct Case {
        const char* name;
        RawTiff tiff;
        int mode;
        std::function<uint32_t(uint32_t, uint32_t, int)> expected;
    };
    auto rgb = [] {
        RawTiff t;
        t.samples = 3;
        t.photometric = PHOTOMETRIC_RGB;
        t.value = gradient;
        return t;
    };
    std::vector<Case> cases;
    {
        RawTiff t = rgb();
        // Each component is now stored in strips of its own, yet the samples read must be the same
        // as from interleaved data.
        t.planar = PLANARCONFIG_SEPARATE;
        cases.push_back({"separate planes", t, hostapi::kModeRGB8, gradient});
    }
    {
        RawTiff t = rgb();
        t.tiled = true;
        // TIFF tile sides are multiples of 16, which 20 and 18 are not: the last column and row of
        // tiles reach past the image, and the surplus must be dropped.
        t.width = 20, t.height = 18;
        cases.push_back({"tiles", t, hostapi::kModeRGB8, gradient});
    }
    {
        RawTiff t = rgb();
        t.tiled = true;
        t.planar = PLANARCONFIG_SEPARATE;
        // Both sides are one more than a multiple of 16, so the edge tiles carry a single column
        // or row of the image, once for each component.
        t.width = 17, t.height = 33;
        cases.push_back({"separate tiles", t, hostapi::kModeRGB8, gradient});
    }
    {
        // As writers that tile every image alike make them: a tile beyond a small image.
        RawTiff t = rgb();
        t.tiled = true;
        t.tileSide = 256;
        // Of the second tile across, 300 - 256 = 44 columns belong to the image, and of either
        // tile 18 rows out of 256.
        t.width = 300, t.height = 18;
        t.compression = COMPRESSION_ADOBE_DEFLATE;
        cases.push_back({"tiles larger than the image", t, hostapi::kModeRGB8, gradient});
    }
    {
        RawTiff t = rgb();
        t.compression = COMPRESSION_LZW;
        cases.push_back({"compressed", t, hostapi::kModeRGB8, gradient});
    }
    {
        RawTiff t;
        t.photometric = PHOTOMETRIC_MINISWHITE;
        t.value = gradient;
        // In this photometric 0 is white, so the reader has to invert: a stored 0 becomes 255.
        cases.push_back({"white is zero", t, hostapi::kModeGray8,
                         [](uint32_t x, uint32_t y, int s) { return 255 - gradient(x, y, s); }});
    }
    {
        RawTiff t;
        t.bits = 1;
        // Eleven one-bit samples take two bytes with 5 bits left over: each row starts on a new
        // byte, and a reader that ran the bits together would go wrong from the second row on.
        t.width = 11;
        t.value = [](uint32_t x, uint32_t y, int) { return (x + y) % 3 == 0 ? 1u : 0u; };
        cases.push_back({"one bit", t, hostapi::kModeGray8,
                         [](uint32_t x, uint32_t y, int) { return (x + y) % 3 == 0 ? 255u : 0u; }});
    }
    {
        // Static because the extraTags lambda below uses the tables without capturing them, and it
        // runs when the file is written, after this block has ended.
        static std::vector<uint16_t> red(256), green(256), blue(256);
        // Palette entries have 16 bits. Multiplying by 257 stretches 0..255 to 0..65535, and
        // 0x8000 comes down to 128 in 8 bits: index 10 should read as 10, 245, 128.
        for (int i = 0; i < 256; ++i)
            red[i] = uint16_t(i * 257), green[i] = uint16_t((255 - i) * 257), blue[i] = 0x8000;
        RawTiff t;
        t.photometric = PHOTOMETRIC_PALETTE;
        t.extraTags = [](TIFF* tiff) {
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        };
        t.value = gradient;
        cases.push_back({"palette", t, hostapi::kModeRGB8, [](uint32_t x, uint32_t y, int s) {
                             uint32_t i = gradient(x, y, 0);
                             return s == 0 ? i : s == 1 ? 255 - i : 128u;
                         }});
    }
    {
        RawTiff t;
        t.samples = 3;
        t.photometric = PHOTOMETRIC_CIELAB;
        // TIFF stores 8-bit CIELab a and b as signed bytes, while the host counts them from 128.
        // At x 0 the value -60 is stored as the byte 196 and should read as 68.
        t.value = [](uint32_t x, uint32_t, int s) {
            return s == 0 ? x * 40 : uint32_t(uint8_t(int8_t(int(x) * 20 - 60)));
        };
        cases.push_back(
            {"CIELab with signed a and b", t, hostapi::kModeLab8, [](uint32_t x, uint32_t, int s) {
                 return s == 0 ? x * 40 : uint32_t(int(x) * 20 - 60 + 128);
             }});
    }
    {
        RawTiff t = rgb();
        t.samples = 4;
        t.bits = 16;
        t.extraTags = [](TIFF* tiff) {
            // Declares the fourth sample, which RGB itself has no use for, as alpha that has not
            // been multiplied into the colours.
            uint16_t kind = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
        };
        // 257 takes the byte to the full 16-bit range, 255 to 65535. The expected value then goes
        // through fromFile16, as the host's own scale ends at 32768.
        t.value = [](uint32_t x, uint32_t y, int s) { return gradient(x, y, s) * 257; };
        cases.push_back(
            {"16 bits with alpha", t, hostapi::kModeRGB16, [](uint32_t x, uint32_t y, int s) {
                 return host::fromFile16(gradient(x, y, s) * 257);
             }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file name, each writing over the one before, so the file has to be
        // read within the same round.
        c.tiff.write(dir.file("in.tif"));
        host::Image image;
        std::string error;
        ASSERT_TRUE(host::readImage(dir.file("in.tif"), image, error)) << error;
        ASSERT_EQ(image.mode, c.mode);
        ASSERT_EQ(image.width, int32_t(c.tiff.width));
        ASSERT_EQ(image.height, int32_t(c.tiff.height));
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                for (int p = 0; p < image.planes; ++p)
                    ASSERT_EQ(image.sample(x, y, p), c.expected(uint32_t(x), uint32_t(y), p))
                        << x << "," << y << " plane " << p;
    }
}

// LERC keeps a tile of one value in its header alone: no ratio bounds what it decodes to, and
// such a file is no damaged one.
TEST(ImageFile, ALercTileOfOneValueIsReadWhateverItDecodesTo) {
    ScratchDir dir;
    RawTiff t;
    // A tile side must be a multiple of 16, and 6016 is 376 x 16: one tile covers the image with
    // nothing left over.
    t.width = t.height = t.tileSide = 6016; // 36 MB from a few hundred bytes
    t.tiled = true;
    t.compression = COMPRESSION_LERC;
    t.value = [](uint32_t, uint32_t, int) { return 77u; };
    t.write(dir.file("flat.tif"));
    // Guards the premise: below 1024 bytes the file decodes to more than 35000 times its size,
    // beyond what a plausible limit on the compression ratio would let through.
    ASSERT_LT(std::filesystem::file_size(dir.file("flat.tif")), 1024u);
    host::Image image;
    std::string error;
    ASSERT_TRUE(host::readImage(dir.file("flat.tif"), image, error)) << error;
    EXPECT_EQ(image.width, 6016);
    EXPECT_EQ(image.sample(0, 0, 0), 77u);
    EXPECT_EQ(image.sample(6015, 6015, 0), 77u);
}

TEST(ImageFile, DamagedOrForeignFilesGiveOneLineErrors) {
    ScratchDir dir;
    std::string error;
    const host::Image image = patternImage(hostapi::kModeRGB8, 40, 30);
    ASSERT_TRUE(host::writeImage(dir.file("good.tif"), image, error));
    ASSERT_TRUE(host::writeImage(dir.file("good.jpg"), image, error));
    ASSERT_TRUE(host::writeImage(dir.file("good.png"), image, error));
    const std::string tiff = readText(dir.file("good.tif")), jpeg = readText(dir.file("good.jpg")),
                      png = readText(dir.file("good.png"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated TIFF", tiff.substr(0, tiff.size() / 3)},
        {"TIFF header only", tiff.substr(0, 8)},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
        {"truncated PNG", png.substr(0, png.size() / 2)},
        {"text", "hello, not an image\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so the reader has nothing but the content to tell the format
        // by.
        writeText(dir.file("bad"), c.bytes);
        host::Image back;
        // Emptied for each case, or a message left by the one before would satisfy the check for a
        // non-empty error.
        error.clear();
        EXPECT_FALSE(host::readImage(dir.file("bad"), back, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    host::Image back;
    EXPECT_FALSE(host::readImage(dir.file("missing.png"), back, error));
    // Writing, unlike reading, chooses the format by the name's extension, and this one has no
    // writer.
    EXPECT_FALSE(host::writeImage(dir.file("out.bmp"), image, error));
    EXPECT_NE(error.find("unknown image format"), std::string::npos);
    for (const char* name : {"x.png", "x.tif", "x.jpg"}) {
        EXPECT_FALSE(host::writeImage(dir.file("no/such/dir/") + name, image, error)) << name;
    }
    // A folder in the way: the new file is written whole but cannot take the folder's place.
    for (const char* name : {"d.png", "d.tif", "d.jpg"}) {
        std::filesystem::create_directory(dir.file(name));
        EXPECT_FALSE(host::writeImage(dir.file(name), image, error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(name))) << name;
        // The failed replacement must also clear away the temporary file it had written.
        EXPECT_EQ(testsupport::temporariesBeside(dir.file(name)), 0) << name;
    }
}

TEST(ImageFile, DeclaredSizesBeyondTheFileOrTheLimitAreRefusedBeforeAllocating) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(
        host::writeImage(dir.file("small.jpg"), patternImage(hostapi::kModeGray8, 16, 16), error));
    std::string hugeJpeg = readText(dir.file("small.jpg"));
    const std::size_t frame = hugeJpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    // After the frame marker come two bytes of length and one of precision, which puts the height
    // at offset 5 and the width at 7.
    putBigEndian(hugeJpeg, frame + 5, 30000, 2); // height
    putBigEndian(hugeJpeg, frame + 7, 30000, 2); // width
    writeText(dir.file("huge.jpg"), hugeJpeg);
    writeText(dir.file("huge.png"), pngDeclaring(30000, 30000));
    writeText(dir.file("tiles.tif"), tiffDeclaring(dir.file("tiles.tif"), 20000, 20000, true));
    writeText(dir.file("strip.tif"), tiffDeclaring(dir.file("strip.tif"), 20000, 20000, false));
    ASSERT_LT(readText(dir.file("tiles.tif")).size(), 1000u);
    ASSERT_TRUE(
        host::writeImage(dir.file("ok.png"), patternImage(hostapi::kModeRGB8, 40, 30), error));
    // The byte counts follow from the headers: 30000 x 30000 gray is 900000000; the PNG has three
    // bytes a pixel and a filter byte per row, 30000 x 90001 = 2700030000; the TIFF piece is 20000
    // x 20000 x 3 = 1200000000. With a limit of 1000 the same files are refused for their pixels
    // instead, so that limit is applied before the byte counts.
    struct Case {
        const char* name;
        uint64_t maxPixels;
        const char* message;
    } cases[] = {
        {"huge.jpg", host::kDefaultMaxPixels, "declares an image of 900000000 bytes"},
        {"huge.png", host::kDefaultMaxPixels, "declares an image of 2700030000 bytes"},
        {"tiles.tif", host::kDefaultMaxPixels, "declares a tile of 1200000000 bytes"},
        {"strip.tif", host::kDefaultMaxPixels, "declares a strip of 1200000000 bytes"},
        {"ok.png", 1199, "the image is 40 x 30 pixels, more than the limit of 1199"},
        {"huge.jpg", 1000, "30000 x 30000 pixels, more than the limit of 1000"},
        {"tiles.tif", 1000, "more than the limit of 1000"},
    };
    // Even the smallest size declared here, 900000000 bytes, is over three times the 268435456
    // bytes allowed to the group, so a single allocation made and filled from a header would break
    // the bound.
    const auto readAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host::Image image;
            std::string why;
            EXPECT_FALSE(host::readImage(dir.file(c.name), image, why, c.maxPixels));
            EXPECT_NE(why.find(c.message), std::string::npos) << why;
        }
        // The limit is inclusive: 40 x 30 = 1200 pixels pass at 1200, after failing above at 1199.
        host::Image image;
        EXPECT_TRUE(host::readImage(dir.file("ok.png"), image, error, 1200)) << error;
    };
    // A few hundred megabytes at the most for reading them all: their declared sizes are
    // gigabytes.
    EXPECT_TRUE(testsupport::finishesWithin(30, readAll, uint64_t(256) << 20));
}

// Every compression libtiff decodes here. A 1 x 1 image in one tile declared 32768 x 65536
// (2 GB and more) would be decoded whole; a strip whose rows per strip reach far beyond the
// image is read as the image's own rows.
TEST(ImageFile, TilesAndStripsAreBoundedByTheImageWhateverTheCompression) {
    ScratchDir dir;
    struct Case {
        const char* name;
        uint16_t compression, samples, bits, photometric;
    } cases[] = {
        {"none", COMPRESSION_NONE, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"LZW", COMPRESSION_LZW, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"deflate", COMPRESSION_ADOBE_DEFLATE, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"PackBits", COMPRESSION_PACKBITS, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"Zstandard", COMPRESSION_ZSTD, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"LZMA", COMPRESSION_LZMA, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"LERC", COMPRESSION_LERC, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"PixarLog", COMPRESSION_PIXARLOG, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"JPEG", COMPRESSION_JPEG, 1, 8, PHOTOMETRIC_MINISBLACK},
        {"WebP", COMPRESSION_WEBP, 3, 8, PHOTOMETRIC_RGB},
        {"CCITT group 3", COMPRESSION_CCITTFAX3, 1, 1, PHOTOMETRIC_MINISWHITE},
        {"CCITT group 4", COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the codec in libtiff the files below could not be made, so a build that lacks
        // one fails here by name.
        ASSERT_TRUE(TIFFIsCODECConfigured(c.compression));
        RawTiff t;
        t.width = t.height = 16;
        t.compression = c.compression;
        t.samples = c.samples;
        t.bits = c.bits;
        t.photometric = c.photometric;
        t.value = [](uint32_t x, uint32_t y, int) { return (x + y) % 2 ? 255u : 0u; };
        t.tiled = true;
        // PixarLog sizes its buffer by the rows per strip, also for tiles.
        t.extraTags = [](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16u); };
        t.write(dir.file("tile.tif"));
        std::string tile = readText(dir.file("tile.tif"));
        // The header alone is changed; the data stays that of a 16 x 16 tile. The declared tile
        // has 2^15 x 2^16 = 2^31 pixels, 2 GB at one byte each, around an image of a single pixel.
        setTiffTags(tile, {{TIFFTAG_IMAGEWIDTH, 1},
                           {TIFFTAG_IMAGELENGTH, 1},
                           {TIFFTAG_TILEWIDTH, 32768},
                           {TIFFTAG_TILELENGTH, 65536}});
        // Enough bytes that the best compression could hold such a tile.
        tile.resize(64 * 1024);
        writeText(dir.file(std::string(c.name) + ".tif"), tile);
        // The same description now makes a strip file, so the tiling and the rows-per-strip tag
        // set for the tiles are taken back first.
        t.tiled = false;
        t.extraTags = nullptr;
        // 16 x 2 makes 32 pixels, just what the read below allows as its limit.
        t.height = 2;
        t.write(dir.file("strip.tif"));
        std::string strip = readText(dir.file("strip.tif"));
        // UINT32_MAX is TIFF's default for this tag and means one strip for the whole image. It is
        // legitimate, so the reader has to cut it down to the image's height instead of refusing
        // it.
        setTiffTags(strip, {{TIFFTAG_ROWSPERSTRIP, UINT32_MAX}});
        writeText(dir.file(std::string(c.name) + " strip.tif"), strip);
    }
    const auto readAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host::Image image;
            std::string error;
            // The pixel limit cannot stop it: the image itself is one pixel.
            EXPECT_FALSE(host::readImage(dir.file(std::string(c.name) + ".tif"), image, error, 1));
            // The message names the tile size, which shows that the file was refused for its
            // geometry and not because the padded data failed to decode.
            EXPECT_NE(error.find(": the tile size 32768 x 65536 is larger than the 1 x 1 image "
                                 "needs"),
                      std::string::npos)
                << error;
            ASSERT_TRUE(
                host::readImage(dir.file(std::string(c.name) + " strip.tif"), image, error, 32))
                << error;
            EXPECT_EQ(image.width, 16);
            EXPECT_EQ(image.height, 2);
        }
    };
    // 128 MiB is a sixteenth of the smallest declared tile.
    EXPECT_TRUE(testsupport::finishesWithin(60, readAll, uint64_t(128) << 20));
}

// Larger than the host presents (32767 a side), with data enough to decode: each is refused
// from its header, before its pixels take memory.
TEST(ImageFile, SizesTheHostCannotPresentAreRefusedFromTheHeader) {
    ScratchDir dir;
    writeBlackPng(dir.file("wide.png"), 40000, 1600); // 64 MB of pixels
    writeBlackPng(dir.file("tall.png"), 1600, 40000);
    // A progressive JPEG needs its coefficients in memory for the whole image, two bytes apiece:
    // 60000 x 1024 x 2 = 122880000 bytes.
    writeText(dir.file("wide.jpg"), progressiveJpeg(60000, 1024)); // 123 MB of coefficients
    writeText(dir.file("tall.jpg"), progressiveJpeg(1024, 60000));
    // With two rows the image is small in total; its width is the one thing to refuse it for.
    RawTiff tiff;
    tiff.width = 40000;
    tiff.height = 2;
    tiff.write(dir.file("wide.tif"));
    const auto readAll = [&] {
        for (const char* name : {"wide.png", "tall.png", "wide.jpg", "tall.jpg", "wide.tif"}) {
            SCOPED_TRACE(name);
            host::Image image;
            std::string error;
            EXPECT_FALSE(host::readImage(dir.file(name), image, error));
            EXPECT_NE(error.find(", more than 32767 pixels a side"), std::string::npos) << error;
            // An rfind from position 0 that answers 0 means the message begins with the path.
            EXPECT_EQ(error.rfind(dir.file(name) + ": the image is ", 0), 0u) << error;
        }
    };
    // 32 MiB is half of what the PNG pixels alone would take, so decoding first and refusing
    // afterwards would not pass.
    EXPECT_TRUE(testsupport::finishesWithin(30, readAll, uint64_t(32) << 20));
    // Within the sides, the same progressive file is read.
    writeText(dir.file("narrow.jpg"), progressiveJpeg(32767, 16));
    host::Image image;
    std::string error;
    ASSERT_TRUE(host::readImage(dir.file("narrow.jpg"), image, error)) << error;
    EXPECT_EQ(image.width, 32767);
}

// Samples the host would take for unsigned integers (floating-point CIELab read as integers
// gave a wrong image without a word).
TEST(ImageFile, SampleFormatsOtherThanUnsignedIntegerAreRefused) {
    ScratchDir dir;
    struct Case {
        const char* name;
        uint16_t format, samples, bits, photometric;
        const char* says;
    } cases[] = {
        {"16-bit floating-point CIELab", SAMPLEFORMAT_IEEEFP, 3, 16, PHOTOMETRIC_CIELAB,
         "floating-point"},
        {"signed CIELab", SAMPLEFORMAT_INT, 3, 8, PHOTOMETRIC_CIELAB, "signed integer"},
        {"floating-point RGB", SAMPLEFORMAT_IEEEFP, 3, 32, PHOTOMETRIC_RGB, "floating-point"},
        {"signed gray", SAMPLEFORMAT_INT, 1, 16, PHOTOMETRIC_MINISBLACK, "signed integer"},
        {"untyped CMYK", SAMPLEFORMAT_VOID, 4, 8, PHOTOMETRIC_SEPARATED, "untyped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawTiff t;
        t.samples = c.samples;
        t.bits = c.bits;
        t.photometric = c.photometric;
        // A copy for the lambda to capture by value, so that it does not hang on the loop's
        // variable.
        const uint16_t format = c.format;
        t.extraTags = [format](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format); };
        t.write(dir.file("in.tif"));
        host::Image image;
        std::string error;
        EXPECT_FALSE(host::readImage(dir.file("in.tif"), image, error));
        // The whole message is compared: it must begin with the path and name the format found,
        // also for the 32-bit samples, where the depth could have been blamed instead.
        EXPECT_EQ(error, dir.file("in.tif") + ": the sample format is " + c.says +
                             "; only unsigned integer samples are supported");
    }
}

TEST(ImageFile, DamagedJpegDataIsAnErrorNotAGrayHalf) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(
        host::writeImage(dir.file("good.jpg"), patternImage(hostapi::kModeRGB8, 64, 64), error));
    const std::string good = readText(dir.file("good.jpg"));
    std::string flipped = good;
    flipped[good.size() * 3 / 4] = char(flipped[good.size() * 3 / 4] ^ 0xff);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        // Cut in half with its end marker put back: the decoder meets the marker mid-scan.
        {"cut with its end put back", good.substr(0, good.size() / 2) + "\xff\xd9"},
        {"cut", good.substr(0, good.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("bad.jpg"), c.bytes);
        host::Image image;
        // libjpeg itself merely warns when the data ends early, and fills what is missing. The
        // reader has to turn that warning into a failure, or half a picture would pass as a whole
        // one.
        EXPECT_FALSE(host::readImage(dir.file("bad.jpg"), image, error));
        EXPECT_NE(error.find("the JPEG data is damaged or cut short"), std::string::npos) << error;
    }
    // The undamaged file must still be read, so that strictness about warnings does not cost good
    // files.
    host::Image image;
    EXPECT_TRUE(host::readImage(dir.file("good.jpg"), image, error)) << error;
}

TEST(ImageFile, OnlyRegularFilesAreReadAndNoneIsWaitedFor) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("folder.png"));
    // Opening a named pipe for reading normally blocks until a writer comes, and none comes here.
    // The file type has to be found without such an open; the bound below turns a hang into a
    // failure.
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0644), 0);
    const auto readAll = [&] {
        std::string error;
        host::Image image;
        EXPECT_FALSE(host::readImage(dir.file("folder.png"), image, error));
        EXPECT_EQ(error, dir.file("folder.png") + ": is a folder, not an image file");
        EXPECT_FALSE(host::readImage(dir.file("pipe.png"), image, error));
        EXPECT_EQ(error, dir.file("pipe.png") + ": is a named pipe, not an image file");
    };
    EXPECT_TRUE(testsupport::finishesWithin(20, readAll));
}

TEST(ImageFile, OutputsNeverWriteThroughLinks) {
    ScratchDir dir;
    const host::Image image = patternImage(hostapi::kModeRGB8, 20, 10);
    // One target serves all three formats, two links to it for each; its text is checked once at
    // the end, so a single write through one of the links would show.
    writeText(dir.file("victim"), "precious");
    for (const char* name : {"out.png", "out.tif", "out.jpg"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(name);
        // The output itself a link: the link is replaced, its target kept.
        std::filesystem::create_symlink(dir.file("victim"), out);
        // A link where the old fixed temporary name was.
        std::filesystem::create_symlink(dir.file("victim"), out + ".part");
        std::string error;
        ASSERT_TRUE(host::writeImage(out, image, error)) << error;
        // The output must now be a file of its own in the link's place, and the read below shows
        // that it holds the image.
        EXPECT_FALSE(std::filesystem::is_symlink(out));
        host::Image back;
        EXPECT_TRUE(host::readImage(out, back, error)) << error;
        EXPECT_EQ(back.width, 20);
        // The other link keeps its place: the writer neither used that name nor cleaned it up.
        EXPECT_TRUE(std::filesystem::is_symlink(out + ".part"));
        EXPECT_EQ(testsupport::temporariesBeside(out), 0);
    }
    EXPECT_EQ(readText(dir.file("victim")), "precious");
}

TEST(ImageFile, OutputLimitsAreKnownBeforeWriting) {
    // Geometry alone: the pixels are never allocated.
    host::Image big;
    // canWrite is to decide from these fields alone. They are set by hand, so planes and
    // sampleSize must be brought into line with the mode: 3 planes of 1 byte make 30000 x 30000 x
    // 3 = 2700000000 bytes.
    big.width = 30000;
    big.height = 30000;
    big.mode = hostapi::kModeRGB8;
    big.planes = 3;
    big.sampleSize = 1;
    std::string error;
    EXPECT_FALSE(host::canWrite("out.png", big, error)); // 2.7 GB of pixels
    EXPECT_NE(error.find("at most 2 GiB"), std::string::npos) << error;
    // The same 2.7 GB pass as TIFF, whose bound is 4 GiB, or 4294967296 bytes, against 2147483648
    // for PNG.
    EXPECT_TRUE(host::canWrite("out.tif", big, error));
    EXPECT_TRUE(host::canWrite("out.jpg", big, error));
    big.mode = hostapi::kModeCMYK16;
    big.planes = 4;
    big.sampleSize = 2;
    // Four planes of two bytes: 30000 x 30000 x 8 = 7200000000 bytes.
    EXPECT_FALSE(host::canWrite("out.tif", big, error)); // 7.2 GB
    EXPECT_NE(error.find("less than 4 GiB"), std::string::npos) << error;
    EXPECT_FALSE(host::canWrite("out.png", big, error)); // written as 16-bit RGB: 5.4 GB
    EXPECT_TRUE(host::canWrite("out.jpg", big, error));  // written as 8-bit RGB
    big.width = 20000;
    big.height = 20000;
    big.mode = hostapi::kModeGray8;
    big.planes = 2; // gray and alpha: 800 MB
    EXPECT_TRUE(host::canWrite("out.png", big, error));
    // The picture that PNG has just accepted is refused here for the name's extension, not for its
    // size.
    EXPECT_FALSE(host::canWrite("out.bmp", big, error));
}
