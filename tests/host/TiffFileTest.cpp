// The TIFF reader and writer: what the header shows cannot be decoded is refused before any
// image memory is taken, damaged JPEG data is an error, and the picture is the one the file
// means (extra samples by their kind, colour maps of either range), with messages that say the
// true cause. Picture cases go through the program itself, against the same picture plainly
// encoded.
#include "HeaderFixtures.h"
#include "HostTestSupport.h"
#include "TiffFixtures.h"
#include "support/Bounded.h"

#include "host/ImageFile.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <array>
#include <vector>

using namespace hosttest;

namespace {

uint32_t gradient(uint32_t x, uint32_t y, int s) {
    return (x * 40 + y * 9 + uint32_t(s) * 50) % 256;
}

RawTiff rgbTiff(uint16_t compression) {
    RawTiff t;
    t.width = t.height = 16;
    t.samples = 3;
    t.photometric = PHOTOMETRIC_RGB;
    t.compression = compression;
    t.value = gradient;
    return t;
}

RawTiff grayTiff(uint16_t compression) {
    RawTiff t = rgbTiff(compression);
    t.samples = 1;
    t.photometric = PHOTOMETRIC_MINISBLACK;
    return t;
}

// The gray gradient as the indexes of a palette whose entry i gives channel c as colour(i, c),
// with `more` tags beside the colour map.
RawTiff paletteTiff(const std::function<uint32_t(uint32_t i, int c)>& colour,
                    std::function<void(TIFF*)> more = {}) {
    std::array<std::vector<uint16_t>, 3> map;
    for (int c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < 256; ++i) map[c].push_back(uint16_t(colour(i, c)));
    RawTiff t = grayTiff(COMPRESSION_NONE);
    t.photometric = PHOTOMETRIC_PALETTE;
    t.extraTags = [map, more](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
        if (more) more(tiff);
    };
    return t;
}

std::function<void(TIFF*)> predictor(uint16_t value) {
    return [value](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, value); };
}

host::Image load(const std::string& path) {
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(path, image, error)) << error;
    return image;
}

// The output of the copying test plug-in over `in`: the picture as the program reads it.
host::Image throughTheProgram(const std::string& in, const std::string& out) {
    const ProgramRun run = runProgram({"apply", RAW_TEST_PLUGIN, in, out}, 30);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return load(out);
}

std::vector<uint16_t> extraSamplesOf(const std::string& path) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(t, nullptr) << path;
    if (t == nullptr) return {};
    uint16_t count = 0;
    const uint16_t* kinds = nullptr;
    std::vector<uint16_t> result;
    if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &count, &kinds)) result.assign(kinds, kinds + count);
    TIFFClose(t);
    return result;
}

} // namespace

// Each file declares 20000 x 15000 pixels (300 MB to 1.2 GB) and has data enough to hold them:
// what tells that it cannot be decoded is its compression or predictor, and the reading, in a
// child that may take 256 MB more, must refuse it naming them.
TEST(TiffFile, CodecsAndPredictorsThatCannotRunAreRefusedBeforeTheImageIsAllocated) {
    ScratchDir dir;
    const std::string scratch = dir.file("scratch.tif");
    const uint32_t kWide = 20000, kHigh = 15000;
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;
    };
    std::vector<Case> cases;
    {
        RawTiff t = rgbTiff(COMPRESSION_NONE);
        t.samples = 4;
        t.extraTags = extraSampleKinds({EXTRASAMPLE_UNASSALPHA});
        std::string bytes = tiffDeclaring(t, scratch, kWide, kHigh, kHigh, 16 << 10);
        setTiffTags(bytes, {{TIFFTAG_COMPRESSION, 12345}});
        cases.push_back({"unknown compression", bytes, "compression 12345 is not supported"});
    }
    {
        RawTiff t = rgbTiff(COMPRESSION_ADOBE_DEFLATE);
        t.extraTags = predictor(PREDICTOR_HORIZONTAL);
        std::string bytes = tiffDeclaring(t, scratch, kWide, kHigh, kHigh, 1 << 20);
        setTiffTags(bytes, {{TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT}});
        cases.push_back({"floating-point predictor on 8-bit deflate", bytes,
                         "the floating-point predictor does not fit 8-bit unsigned integer "
                         "samples"});
    }
    {
        RawTiff t = grayTiff(COMPRESSION_LZW);
        t.extraTags = predictor(PREDICTOR_HORIZONTAL);
        std::string bytes = tiffDeclaring(t, scratch, kWide, kHigh, kHigh, 16 << 10);
        setTiffTags(bytes, {{TIFFTAG_BITSPERSAMPLE, 1}});
        cases.push_back({"horizontal predictor on 1-bit LZW", bytes,
                         "the horizontal predictor does not fit 1-bit unsigned integer samples"});
    }
    {
        RawTiff t = grayTiff(COMPRESSION_LZW);
        t.extraTags = predictor(PREDICTOR_HORIZONTAL);
        std::string bytes = tiffDeclaring(t, scratch, kWide, kHigh, kHigh, 1 << 20);
        setTiffTags(bytes, {{TIFFTAG_PREDICTOR, 9}});
        cases.push_back({"unknown predictor", bytes, "predictor 9 is not supported"});
    }
    {
        std::string bytes = tiffDeclaring(rgbTiff(COMPRESSION_ADOBE_DEFLATE), scratch, kWide, kHigh,
                                          kHigh, 16 << 10);
        setTiffTags(bytes, {{TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4}});
        cases.push_back({"group 4 on RGB", bytes,
                         "CCITT Group 4 compression holds 1-bit images of one sample only; this "
                         "one has 3 of 8 bits"});
    }
    cases.push_back(
        {"WebP beyond its sides",
         tiffDeclaring(rgbTiff(COMPRESSION_WEBP), scratch, kWide, kHigh, kHigh, 16 << 10),
         "WEBP compression holds at most 16383 x 16383 pixels a strip or tile; this "
         "file's are 20000 x 15000"});
    {
        RawTiff t = grayTiff(COMPRESSION_JPEG);
        t.tiled = true; // JPEG strips are of 8 rows at least
        std::string bytes = tiffDeclaring(t, scratch, kWide, kHigh, kHigh, 64 << 10);
        setTiffTags(bytes, {{TIFFTAG_BITSPERSAMPLE, 16}});
        cases.push_back({"16-bit JPEG", bytes, "JPEG compression holds 8-bit samples only here"});
    }
    for (uint16_t compression : {COMPRESSION_LERC, COMPRESSION_PIXARLOG}) {
        std::string bytes =
            tiffDeclaring(grayTiff(compression), scratch, kWide, kHigh, kHigh, 16 << 10);
        setTiffTags(bytes, {{TIFFTAG_BITSPERSAMPLE, 1}});
        cases.push_back({"1-bit LERC or PixarLog", bytes,
                         std::string(TIFFFindCODEC(compression)->name) +
                             " compression holds no 1-bit samples"});
    }
    {
        // No ratio bounds what LERC decodes to: its data, not its header, shows that it is
        // garbage, and it does in the first strip.
        std::string bytes = tiffDeclaring(rgbTiff(COMPRESSION_LERC), scratch, kWide, kHigh, 16, 0);
        const FirstPiece first = firstPiece(scratch);
        bytes.replace(first.offset, first.bytes, first.bytes, 'x');
        cases.push_back({"garbage LERC", bytes, "lerc_getBlobInfo() failed"});
    }
    {
        // JBIG is refused whatever its data.
        RawTiff t = grayTiff(COMPRESSION_NONE);
        t.bits = 1;
        t.write(scratch);
        std::string bytes = readText(scratch);
        setTiffTags(bytes, {{TIFFTAG_COMPRESSION, COMPRESSION_JBIG}});
        cases.push_back({"JBIG", bytes, "ISO JBIG compression is not supported"});
    }
    {
        std::string error;
        ASSERT_TRUE(host::writeImage(dir.file("gray.jpg"),
                                     patternImage(hostapi::kModeGray8, 64, 32), error));
        ASSERT_TRUE(
            host::writeImage(dir.file("rgb.jpg"), patternImage(hostapi::kModeRGB8, 64, 32), error));
        std::string lying = jpegStripTiff(readText(dir.file("gray.jpg")), kWide, kHigh, 1,
                                          PHOTOMETRIC_MINISBLACK, COMPRESSION_OJPEG);
        lying.resize(16 << 10, '\0');
        cases.push_back({"old-style JPEG with a lying size", lying,
                         "Old-style JPEG compression is not supported"});
        cases.push_back({"old-style JPEG",
                         jpegStripTiff(readText(dir.file("rgb.jpg")), 64, 32, 3, PHOTOMETRIC_YCBCR,
                                       COMPRESSION_OJPEG),
                         "Old-style JPEG compression is not supported"});
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        writeText(dir.file("case" + std::to_string(i) + ".tif"), cases[i].bytes);
    const auto readAll = [&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const std::string path = dir.file("case" + std::to_string(i) + ".tif");
            host::Image image;
            std::string error;
            EXPECT_FALSE(host::readImage(path, image, error));
            EXPECT_EQ(error, path + ": " + cases[i].says);
        }
    };
    EXPECT_TRUE(testsupport::finishesWithin(30, readAll, uint64_t(256) << 20));
}

// The same JPEG data cut short (libjpeg fills the rest with gray) or narrower than its strips
// (the rest left black) is an error, as in a JPEG file; whole, it is read.
TEST(TiffFile, DamagedJpegDataInsideATiffIsRefused) {
    ScratchDir dir;
    RawTiff whole = rgbTiff(COMPRESSION_JPEG);
    whole.width = whole.height = whole.tileSide = 64;
    whole.tiled = true;
    whole.write(dir.file("whole.tif"));
    std::string cut = readText(dir.file("whole.tif"));
    setTiffTags(cut,
                {{TIFFTAG_TILEBYTECOUNTS, uint32_t(firstPiece(dir.file("whole.tif")).bytes / 2)}});
    writeText(dir.file("cut.tif"), cut);
    std::string narrow = readText(dir.file("whole.tif"));
    setTiffTags(narrow, {{TIFFTAG_TILEWIDTH, 80}});
    writeText(dir.file("narrow.tif"), narrow);
    // libjpeg tells a strip's first warning only: after one about a marker (a JFIF revision of
    // its own) it said nothing of data cut short, and the gray half was taken for the picture.
    std::string error;
    ASSERT_TRUE(
        host::writeImage(dir.file("gray.jpg"), patternImage(hostapi::kModeGray8, 64, 64), error));
    std::string jpeg = readText(dir.file("gray.jpg"));
    writeText(dir.file("strip.tif"),
              jpegStripTiff(jpeg, 64, 64, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG));
    // A last strip whose JPEG data runs below the image, as some writers leave it, is whole.
    writeText(dir.file("tall.tif"),
              jpegStripTiff(jpeg, 64, 56, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG));
    // Colour at full resolution without a subsampling tag: libtiff takes the data's own sampling
    // over the tag's default, as libjpeg decodes it, and warns that it did.
    const std::string colour = jpegOf(blockPicture(64, 64));
    writeText(dir.file("colour.jpg"), colour);
    writeText(dir.file("colour.tif"),
              jpegStripTiff(colour, 64, 64, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG));
    jpeg[jpeg.find(std::string("JFIF\0", 5)) + 5] = 2;
    writeText(dir.file("marked.tif"), jpegStripTiff(jpeg.substr(0, jpeg.size() / 2), 64, 64, 1,
                                                    PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG));
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"cut.tif", "the JPEG data is damaged or cut short (Premature end of JPEG file)"},
        {"narrow.tif", "the JPEG data is damaged or cut short (Improper JPEG strip/tile size, "
                       "expected 80x64, got 64x64)"},
        {"marked.tif", "the JPEG data cannot be checked for damage: libjpeg tells nothing more "
                       "after its warning (Warning: unknown JFIF revision number 2.01)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            runProgram({"apply", RAW_TEST_PLUGIN, dir.file(c.name), dir.file("out.png")}, 30);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tintora: " + dir.file(c.name) + ": " + c.says + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    }
    for (const char* name : {"whole.tif", "strip.tif", "tall.tif", "colour.tif"}) {
        SCOPED_TRACE(name);
        const host::Image image = throughTheProgram(dir.file(name), dir.file("whole.png"));
        EXPECT_EQ(image.width, 64);
    }
    EXPECT_EQ(throughTheProgram(dir.file("colour.tif"), dir.file("tif.png")).pixels,
              throughTheProgram(dir.file("colour.jpg"), dir.file("jpg.png")).pixels);
}

// The first extra sample of an alpha kind is the alpha, divided out of the colour when it is
// associated; other extra samples are left out. Each file goes through the program beside the
// same picture with plain unassociated alpha: their outputs are equal, and labelled truly.
TEST(TiffFile, ExtraSamplesAreReadAsTheirKindSays) {
    ScratchDir dir;
    // Colours that premultiplying by 51 / 255 (13107 / 65535 at 16 bits) divides exactly.
    const auto straight = [](uint32_t x, uint32_t y, int s) { return gradient(x, y, s) / 5 * 5; };
    const auto straight16 = [](uint32_t x, uint32_t y, int s) {
        return (x * 4001 + y * 907 + uint32_t(s) * 5003) % 13108 * 5;
    };
    // a and b of CIELab, signed, -125 to 125.
    const auto lab = [](uint32_t x, uint32_t y, int s) {
        if (s == 0) return (x * 40 + y * 9) % 256 / 5 * 5;
        return uint32_t(uint8_t(int8_t((int(x) * 35 + int(y) * 15 + s * 20) % 251 / 5 * 5 - 125)));
    };
    struct Case {
        const char* name;
        RawTiff file, plain;
    };
    std::vector<Case> cases;
    const auto withAlpha = [](RawTiff t, std::vector<uint16_t> kinds,
                              std::function<uint32_t(uint32_t, uint32_t, int)> value) {
        t.samples = uint16_t(t.samples + kinds.size());
        t.extraTags = extraSampleKinds(kinds);
        t.value = value;
        return t;
    };
    {
        const RawTiff rgb = rgbTiff(COMPRESSION_NONE);
        // Half transparent, after 7 where the alpha comes second, or before 9 where it comes
        // first.
        const RawTiff half =
            withAlpha(rgb, {EXTRASAMPLE_UNASSALPHA}, [](uint32_t x, uint32_t y, int s) {
                return s < 3 ? gradient(x, y, s) : 128u;
            });
        const auto halfAmong = [](int alpha, uint32_t other) {
            return [alpha, other](uint32_t x, uint32_t y, int s) {
                return s < 3 ? gradient(x, y, s) : s == alpha ? 128u : other;
            };
        };
        cases.push_back(
            {"an unspecified sample before the alpha",
             withAlpha(rgb, {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNASSALPHA}, halfAmong(4, 7)),
             half});
        cases.push_back(
            {"a second alpha",
             withAlpha(rgb, {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}, halfAmong(3, 9)),
             half});
        // The file holds a fifth of each colour, with an alpha of a fifth.
        using Value = std::function<uint32_t(uint32_t, uint32_t, int)>;
        const auto associated = [&](const char* name, const RawTiff& t, Value colour) {
            const uint32_t alpha = t.bits == 16 ? 13107 : 51;
            const bool lab = t.photometric == PHOTOMETRIC_CIELAB;
            const Value fifth = [=](uint32_t x, uint32_t y, int s) {
                const uint32_t v = colour(x, y, s);
                return s == 3 ? alpha : lab && s > 0 ? uint32_t(uint8_t(int8_t(v) / 5)) : v / 5;
            };
            cases.push_back(
                {name, withAlpha(t, {EXTRASAMPLE_ASSOCALPHA}, fifth),
                 withAlpha(t, {EXTRASAMPLE_UNASSALPHA}, [=](uint32_t x, uint32_t y, int s) {
                     return s < 3 ? colour(x, y, s) : alpha;
                 })});
        };
        associated("associated alpha", rgb, straight);
        RawTiff wide = rgb;
        wide.bits = 16;
        wide.planar = PLANARCONFIG_SEPARATE;
        associated("associated 16-bit alpha in separate planes", wide, straight16);
        RawTiff cielab = rgb;
        cielab.photometric = PHOTOMETRIC_CIELAB;
        associated("associated alpha over signed chroma", cielab, lab);
        const RawTiff gray = grayTiff(COMPRESSION_NONE);
        cases.push_back({"an unspecified sample alone",
                         withAlpha(gray, {EXTRASAMPLE_UNSPECIFIED},
                                   [](uint32_t x, uint32_t y, int s) {
                                       return s == 0 ? gradient(x, y, 0) : 7u;
                                   }),
                         gray});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.file.write(dir.file("file.tif"));
        c.plain.write(dir.file("plain.tif"));
        const host::Image file = throughTheProgram(dir.file("file.tif"), dir.file("file-out.tif"));
        const host::Image plain =
            throughTheProgram(dir.file("plain.tif"), dir.file("plain-out.tif"));
        EXPECT_EQ(file.mode, plain.mode);
        EXPECT_EQ(file.planes, plain.planes);
        EXPECT_EQ(file.pixels, plain.pixels);
        EXPECT_EQ(extraSamplesOf(dir.file("file-out.tif")), extraSamplesOf(dir.file("plain.tif")));
    }
}

// The alpha is held straight, and written so; what further extra planes hold is not known.
TEST(TiffFile, TheWriterLabelsItsExtraPlanesTruly) {
    ScratchDir dir;
    const host::Image image = patternImage(hostapi::kModeRGB8, 9, 5, 2);
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("out.tif"), image, error)) << error;
    EXPECT_EQ(extraSamplesOf(dir.file("out.tif")),
              (std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}));
    const host::Image back = load(dir.file("out.tif"));
    ASSERT_EQ(back.planes, 4);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int p = 0; p < 4; ++p) ASSERT_EQ(back.sample(x, y, p), image.sample(x, y, p));
}

// Older writers filled colour maps with 8-bit values; others with 16-bit ones. Either gives the
// picture of the same colours stored as RGB.
TEST(TiffFile, ColourMapsOfEitherRangeGiveTheirColours) {
    ScratchDir dir;
    const auto colour = [](uint32_t i, int c) {
        return c == 0 ? i : c == 1 ? 255 - i : (i * 7) % 256;
    };
    RawTiff plain = rgbTiff(COMPRESSION_NONE);
    plain.value = [&](uint32_t x, uint32_t y, int s) { return colour(gradient(x, y, 0), s); };
    plain.write(dir.file("plain.tif"));
    const host::Image expected = throughTheProgram(dir.file("plain.tif"), dir.file("plain.png"));
    for (int scale : {1, 257}) {
        SCOPED_TRACE(scale == 1 ? "8-bit map" : "16-bit map");
        paletteTiff([&](uint32_t i, int c) {
            return colour(i, c) * uint32_t(scale);
        }).write(dir.file("palette.tif"));
        const host::Image image = throughTheProgram(dir.file("palette.tif"), dir.file("out.png"));
        EXPECT_EQ(image.mode, expected.mode);
        EXPECT_EQ(image.pixels, expected.pixels);
    }
}

// libtiff lays a palette file's colour map out last, after its directory: a file cut short lost
// the map alone, libtiff warned that it ignored it, and the palette's indexes were read as a gray
// picture. So a fill order given as two values was ignored, and its bits came out unreversed. A
// tag the picture needs, lost, is damage; warnings that leave the picture as the file means it
// (a tag of the writer's own, tags out of order) still pass.
TEST(TiffFile, ATagThePictureNeedsLostIsRefused) {
    ScratchDir dir;
    const auto colour = [](uint32_t i, int c) { return (i * uint32_t(c + 3) * 37) % 256 * 257; };
    paletteTiff(colour).write(dir.file("palette.tif"));
    const host::Image whole = throughTheProgram(dir.file("palette.tif"), dir.file("whole.png"));
    const std::string bytes = readText(dir.file("palette.tif"));
    RawTiff reversed = grayTiff(COMPRESSION_NONE);
    reversed.extraTags = [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_FILLORDER, uint16_t(FILLORDER_LSB2MSB));
    };
    reversed.write(dir.file("reversed.tif"));
    std::string twice = readText(dir.file("reversed.tif"));
    const std::size_t fillOrder = twice.find(std::string("\x0a\x01\x03\x00\x01", 5));
    ASSERT_NE(fillOrder, std::string::npos);
    twice[fillOrder + 4] = 2;
    // A JPEG file's tables lie after the directory too, its strips abbreviated without them.
    RawTiff jpegTiles = grayTiff(COMPRESSION_JPEG);
    jpegTiles.tiled = true; // JPEG strips are of 8 rows at least
    jpegTiles.write(dir.file("jpeg.tif"));
    const std::string jpeg = readText(dir.file("jpeg.tif"));
    const std::size_t mapBytes = 3 * 256 * 2;
    const std::string lost = "IO error during reading of \"ColorMap\"; tag ignored";
    const struct {
        const char* name;
        std::string bytes, says;
    } cases[] = {
        {"a byte cut", bytes.substr(0, bytes.size() - 1), lost},
        {"half the map cut", bytes.substr(0, bytes.size() - mapBytes / 2), lost},
        {"the map cut", bytes.substr(0, bytes.size() - mapBytes), lost},
        {"a fill order given twice", twice, "Incorrect count for \"FillOrder\"; tag ignored"},
        {"the JPEG tables cut", jpeg.substr(0, jpeg.size() - 1),
         "IO error during reading of \"JPEGTables\"; tag ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("in.tif"), c.bytes);
        const ProgramRun run =
            runProgram({"apply", RAW_TEST_PLUGIN, dir.file("in.tif"), dir.file("out.png")}, 30);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tintora: " + dir.file("in.tif") +
                               ": the file is damaged or cut short (" + c.says + ")\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    }
    // A date, laid out after the map: cut off, or renumbered as a tag of the writer's own out
    // of order among the others, it leaves the picture whole.
    paletteTiff(colour, [](TIFF* tiff) {
        TIFFSetField(tiff, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
    }).write(dir.file("dated.tif"));
    const std::string dated = readText(dir.file("dated.tif"));
    std::string own = dated;
    const std::size_t dateTag = own.find(std::string("\x32\x01\x02\x00", 4));
    ASSERT_NE(dateTag, std::string::npos);
    own.replace(dateTag, 2, std::string("\xe8\xfd", 2));
    for (const auto& [name, file] :
         {std::pair<std::string, std::string>{"undated.tif", dated.substr(0, dated.size() - 1)},
          {"own.tif", own}}) {
        SCOPED_TRACE(name);
        writeText(dir.file(name), file);
        const host::Image image = throughTheProgram(dir.file(name), dir.file("out.png"));
        EXPECT_EQ(image.pixels, whole.pixels);
    }
}

// JPEG strips and tiles are judged from their markers before any is decoded, as a JPEG file is:
// libjpeg lets a first scan come again, and libtiff's own bound on the scans could be raised
// from the environment (a 627-scan file was read in seconds), and its message said so; unset,
// it refused a strip of 100 scans, which a JPEG file is read with.
TEST(TiffFile, JpegScansAreJudgedAsInAJpegFile) {
    ScratchDir dir;
    const host::Image gray = blockPicture(64, 48, hostapi::kModeGray8);
    JpegSpec spec;
    spec.progressive = true;
    spec.scans = scanPerCoefficient(1);
    const std::string perCoefficient = jpegOf(gray, spec);
    spec.scans = scanPerCoefficient(1, true); // 127 valid scans
    const std::string refined = jpegOf(gray, spec);
    // As many scans as a JPEG file may have: the first 35 AC coefficients refined one by one,
    // the rest in one scan. libtiff's own bound read one fewer.
    spec.scans.resize(1 + 63 + 35);
    spec.scans.push_back({{0}, 36, 63, 1, 0});
    const std::string hundredScans = jpegOf(gray, spec);
    spec.scans.clear();
    const std::string sixScans = jpegOf(gray, spec);
    const auto strip = [](const std::string& jpeg) {
        return jpegStripTiff(jpeg, 64, 48, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG);
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* bound; // libtiff's bound from the environment; nullptr: none
        std::string says;
    } cases[] = {
        {"an AC scan again", strip(repeatScan(perCoefficient, 5, 2)), nullptr,
         "the JPEG data of strip 0 is damaged: its scans do not form a valid progression "
         "(component 1, coefficient 5)"},
        {"an AC scan again behind a comment of no length",
         strip(withEmptyComment(repeatScan(perCoefficient, 5, 2))), nullptr,
         "the JPEG data of strip 0 is damaged: its scans do not form a valid progression "
         "(component 1, coefficient 5)"},
        {"127 scans behind a comment of no length, libtiff's bound raised",
         strip(withEmptyComment(refined)), "1000",
         "the JPEG data of strip 0 has more than 100 scans (at most 100 are read)"},
        {"127 scans", strip(refined), nullptr,
         "the JPEG data of strip 0 has more than 100 scans (at most 100 are read)"},
        {"127 scans, libtiff's bound raised", strip(refined), "1000",
         "the JPEG data of strip 0 has more than 100 scans (at most 100 are read)"},
        {"libtiff's bound lowered", strip(sixScans), "5",
         "the JPEG data has more than 4 scans (at most 4 are read)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("in.tif"), c.bytes);
        EXPECT_TRUE(testsupport::finishesWithin(20, [&] {
            if (c.bound) ::setenv("LIBTIFF_JPEG_MAX_ALLOWED_SCAN_NUMBER", c.bound, 1);
            host::Image image;
            std::string error;
            EXPECT_FALSE(host::readImage(dir.file("in.tif"), image, error));
            EXPECT_EQ(error, dir.file("in.tif") + ": " + c.says);
        }));
    }
    // Valid scans give the picture the same data gives as a JPEG file.
    for (const std::string& jpeg : {perCoefficient, sixScans, hundredScans}) {
        writeText(dir.file("in.jpg"), jpeg);
        writeText(dir.file("in.tif"), strip(jpeg));
        const host::Image fromJpeg = throughTheProgram(dir.file("in.jpg"), dir.file("jpg.png"));
        const host::Image fromTiff = throughTheProgram(dir.file("in.tif"), dir.file("tif.png"));
        EXPECT_EQ(fromTiff.pixels, fromJpeg.pixels);
    }
}

// Tiles may share their JPEG data, which is then walked and decoded once for each of them: a
// 1.4 MB file of 40000 tiles, each given the same megabyte of fill bytes, was read for most of a
// minute. Shared data is read within what the tiles' pixels account for; data that lies apart
// is read whatever its size, as is a small tile shared by many.
TEST(TiffFile, JpegDataSharedByTilesCostsNoMoreThanTheirPixels) {
    ScratchDir dir;
    JpegSpec spec;
    spec.progressive = true;
    const std::string tile = jpegOf(blockPicture(16, 16, hostapi::kModeGray8), spec);
    const std::string filled = withFillBeforeEnd(tile, 1000000);
    EXPECT_TRUE(testsupport::finishesWithin(20, [&] {
        writeText(dir.file("shared.tif"), sharedJpegTilesTiff(filled, 3200, 3200, 16));
        host::Image image;
        std::string error;
        EXPECT_FALSE(host::readImage(dir.file("shared.tif"), image, error));
        EXPECT_EQ(error, dir.file("shared.tif") +
                             ": the file is damaged: its tiles' JPEG data overlaps: more than "
                             "267560416 bytes to read by tile 267");
    }));
    // Pictures: the JPEG file's, and the one tile's repeated.
    const host::Image gray = blockPicture(64, 48, hostapi::kModeGray8);
    const std::string whole = jpegOf(gray, spec);
    writeText(dir.file("in.jpg"), whole);
    const host::Image fromJpeg = throughTheProgram(dir.file("in.jpg"), dir.file("jpg.png"));
    writeText(dir.file("in.jpg"), tile);
    const host::Image oneTile = throughTheProgram(dir.file("in.jpg"), dir.file("tile.png"));
    host::Image repeated;
    ASSERT_TRUE(repeated.allocate(64, 48, hostapi::kModeGray8, 0));
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            repeated.setSample(x, y, 0, oneTile.sample(x % 16, y % 16, 0));
    const struct {
        const char* name;
        std::string bytes;
        const host::Image& picture;
    } reads[] = {
        {"a strip of a megabyte of fill bytes",
         jpegStripTiff(withFillBeforeEnd(whole, 1000000), 64, 48, 1, PHOTOMETRIC_MINISBLACK,
                       COMPRESSION_JPEG),
         fromJpeg},
        {"one tile shared by all", sharedJpegTilesTiff(tile, 64, 48, 16), repeated},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("in.tif"), c.bytes);
        const host::Image image = throughTheProgram(dir.file("in.tif"), dir.file("tif.png"));
        EXPECT_EQ(image.pixels, c.picture.pixels);
    }
}

// libtiff puts the file's name before some of its messages, and counts the bytes of a strip
// that starts beyond the file's end as a wrapped-around number.
TEST(TiffFile, MessagesNameThePathOnceAndTheTrueCause) {
    ScratchDir dir;
    RawTiff gray = grayTiff(COMPRESSION_NONE);
    gray.height = 2; // one strip
    gray.write(dir.file("good.tif"));
    const std::string good = readText(dir.file("good.tif"));
    RawTiff tiled = gray;
    tiled.tiled = true;
    tiled.write(dir.file("tiled.tif"));
    JpegSpec progressive;
    progressive.progressive = true;
    const std::string frame = jpegStripTiff(
        declaring(jpegOf(blockPicture(64, 48, hostapi::kModeGray8), progressive), 30000, 30000), 64,
        48, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG);
    const std::string taller = jpegStripTiff(
        declaring(jpegOf(blockPicture(4000, 16, hostapi::kModeGray8), progressive), 4000, 60000),
        4000, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<uint16_t, uint32_t>> tags;
        std::string says;
    } cases[] = {
        {"spp.tif",
         good,
         {{TIFFTAG_SAMPLESPERPIXEL, 0}},
         "Bad value 0 for \"SamplesPerPixel\" tag"},
        {"strip.tif",
         good,
         {{TIFFTAG_STRIPOFFSETS, 99999999}},
         "the file is damaged: strip 0 starts at byte 99999999, beyond its " +
             std::to_string(good.size()) + " bytes"},
        {"tile.tif",
         readText(dir.file("tiled.tif")),
         {{TIFFTAG_TILEOFFSETS, 4000000000u}},
         "the file is damaged: tile 0 starts at byte 4000000000, beyond its " +
             std::to_string(readText(dir.file("tiled.tif")).size()) + " bytes"},
        // libtiff refuses a JPEG frame larger than its strip before decoding it: the memory its
        // coefficients would take is never needed.
        {"frame.tif",
         frame,
         {},
         "JPEG strip/tile size exceeds expected dimensions, expected 64x48, got 30000x30000"},
        // Except a last strip's frame as wide as the image and taller: decoded whole.
        {"taller.tif",
         taller,
         {},
         "the 4000 x 16 image needs about 514 MB in gray8; this process may use 100 MB "
         "(--max-memory)"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTiffTags(c.bytes, c.tags);
        writeText(dir.file(c.name), c.bytes);
        const ProgramRun run = runProgram({"apply", RAW_TEST_PLUGIN, dir.file(c.name),
                                           dir.file("out.png"), "--max-memory", "100M"},
                                          30);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tintora: " + dir.file(c.name) + ": " + c.says + "\n");
    }
}
