// What a run needs, known from IN's header: OUT's format, the image in the run's mode and the
// memory the process may use, checked by the real program under a capped address space; the
// control group's limit read from its files; and pictures presented upright.
#include "HeaderFixtures.h"
#include "HostTestSupport.h"
#include "ImageFixtures.h"
#include "TiffFixtures.h"
#include "support/Bounded.h"

#include "host/ImageFile.h"
#include "host/RunCheck.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace hosttest;

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;

// Runs tintora in a child process whose address space is capped as `ulimit -v` caps it, and
// checks the run there.
void runCapped(uint64_t cap, const std::vector<std::string>& args,
               const std::function<void(const ProgramRun&)>& check) {
    EXPECT_TRUE(testsupport::finishesWithin(60, [&] {
        const rlimit limit{cap, cap};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        check(runProgram(args, 50));
    }));
}

const std::vector<std::string> kCopy = {"--params", testBlob("op=copy")};

std::vector<std::string> applyArgs(const std::string& in, const std::string& out,
                                   std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"apply", RAW_TEST_PLUGIN, in, out};
    args.insert(args.end(), kCopy.begin(), kCopy.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The picture written plainly (PNG) and copied by the program: what every way of storing it
// must come out as.
host::Image plainThroughTheProgram(const ScratchDir& dir, const host::Image& picture) {
    std::string error;
    EXPECT_TRUE(host::writeImage(dir.file("plain.png"), picture, error)) << error;
    EXPECT_EQ(runProgram(applyArgs(dir.file("plain.png"), dir.file("plain-out.png"))).exitCode, 0);
    host::Image plain;
    EXPECT_TRUE(host::readImage(dir.file("plain-out.png"), plain, error)) << error;
    return plain;
}

// The largest difference of one sample between two pictures of one size.
int worstDifference(const host::Image& a, const host::Image& b) {
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

} // namespace

// Each took gigabytes and seconds before it failed: reading a 27000 x 27000 image before OUT's
// format was found too small for it, converting to cmyk16 an image that no mode of 4 GiB
// holds, and a run of 3 GB in a process that may take 1 GB, which ended as "out of memory" or
// not at all. Known from the header, each is refused before any pixel is read.
TEST(RunCheck, WhatTheHeaderShowsRefusesARunBeforeAnyPixelIsRead) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "no address-space cap under the sanitizer";
    ScratchDir dir;
    writeUniformTiff(dir.file("rgb27k.tif"), 27000, 27000, 3, 8, COMPRESSION_LERC);
    writeUniformTiff(dir.file("gray16k.tif"), 16000, 16000, 1, 8, COMPRESSION_LERC);
    writeUniformTiff(dir.file("gray24k.tif"), 24000, 24000, 1, 8, COMPRESSION_LERC);
    const std::string out = dir.file("out.tif");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"OUT a PNG", applyArgs(dir.file("rgb27k.tif"), dir.file("out.png")),
         dir.file("out.png") + ": a PNG file of this program holds at most 2 GiB of pixels; the "
                               "27000 x 27000 image is larger (write a .tif instead)"},
        {"cmyk16 beyond 4 GiB", applyArgs(dir.file("gray24k.tif"), out, {"--mode", "cmyk16"}),
         dir.file("gray24k.tif") + ": the 24000 x 24000 image takes 4.6 GB in cmyk16, more than "
                                   "the 4 GiB one image may take here"},
        {"more than the process may use",
         applyArgs(dir.file("gray16k.tif"), out, {"--mode", "rgb16"}),
         dir.file("gray16k.tif") + ": the 16000 x 16000 image needs about 3.1 GB in rgb16; this "
                                   "process may use "},
        {"more than --max-memory",
         applyArgs(dir.file("gray16k.tif"), out, {"--max-memory", "500M"}),
         dir.file("gray16k.tif") + ": the 16000 x 16000 image needs about 546 MB in gray8; this "
                                   "process may use 500 MB (--max-memory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runCapped(kGiB, c.args, [&](const ProgramRun& run) {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_EQ(run.err.rfind("tintora: " + c.says, 0), 0u) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            // The images are hundreds of megabytes at the least.
            EXPECT_LT(run.peakBytes, std::max<uint64_t>(ownPeakBytes(), 64 << 20) + (64 << 20));
        });
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The need names the bound that gives the least.
    runCapped(kGiB, cases[2].args, [](const ProgramRun& run) {
        EXPECT_NE(run.err.find("(the address-space limit, ulimit -v; see --max-memory)"),
                  std::string::npos)
            << run.err;
    });
    // A user who knows better goes past the bound; where memory runs out then, it is said so.
    runCapped(kGiB,
              applyArgs(dir.file("gray16k.tif"), out, {"--mode", "rgb16", "--max-memory", "4G"}),
              [](const ProgramRun& run) {
                  EXPECT_EQ(run.exitCode, 1);
                  EXPECT_EQ(run.err, "tintora: out of memory\n");
              });
}

TEST(RunCheck, ARunThatFitsStillRuns) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "no address-space cap under the sanitizer";
    ScratchDir dir;
    writeUniformTiff(dir.file("in.tif"), 3000, 3000, 1, 8, COMPRESSION_LERC);
    runCapped(kGiB, applyArgs(dir.file("in.tif"), dir.file("out.tif"), {"--mode", "rgb16"}),
              [](const ProgramRun& run) { EXPECT_EQ(run.exitCode, 0) << run.err; });
    host::Image image;
    std::string error;
    ASSERT_TRUE(host::readImage(dir.file("out.tif"), image, error)) << error;
    EXPECT_EQ(image.width, 3000);
    EXPECT_EQ(image.mode, hostapi::kModeRGB16);
    // A picture is turned upright once the decoder has let go of its buffers: a progressive
    // file's coefficients and the upright copy were counted as held at once, so that a turned
    // photograph needed 69.6 MB where the same one stored upright needs 60.6 MB.
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        JpegSpec spec;
        spec.orientation = orientation;
        spec.progressive = true;
        writeText(dir.file("photo.jpg"), jpegOf(blockPicture(2000, 1500), spec));
        const ProgramRun run = runProgram(
            applyArgs(dir.file("photo.jpg"), dir.file("out.png"), {"--max-memory", "65M"}), 30);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

// libjpeg holds a progressive strip's coefficients, 2 bytes a sample, beside the strip: a 12000 x
// 12000 gray one was said to need 322 MB where the same data as a JPEG file needs 466 MB, passed
// the check under a 420 MB cap and ended "out of memory" after the work. Both are now counted
// alike (both take 437 MB at their peak), and refused before any pixel is read. A comment of no
// length before the frame, which the decoder passes over, hid the coefficients from the count.
TEST(RunCheck, AProgressiveJpegInATiffIsCountedAsInAJpegFile) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "no address-space cap under the sanitizer";
    ScratchDir dir;
    const std::string jpeg = progressiveJpeg(12000, 12000);
    for (const auto& [name, data] :
         {std::pair<std::string, std::string>{"in", jpeg}, {"commented", withEmptyComment(jpeg)}}) {
        writeText(dir.file(name + ".jpg"), data);
        writeText(dir.file(name + ".tif"),
                  jpegStripTiff(data, 12000, 12000, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG));
    }
    for (const std::string name : {"in.jpg", "in.tif", "commented.jpg", "commented.tif"}) {
        SCOPED_TRACE(name);
        runCapped(420 << 20, applyArgs(dir.file(name), dir.file("out.tif")),
                  [&](const ProgramRun& run) {
                      EXPECT_EQ(run.exitCode, 1);
                      EXPECT_EQ(run.err.rfind("tintora: " + dir.file(name) +
                                                  ": the 12000 x 12000 image needs about 466 MB",
                                              0),
                                0u)
                          << run.err;
                  });
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.tif")));
    }
}

// An EXIF orientation written as a LONG, a BYTE or with more than one value was left out, where
// other readers turn the picture: each now comes out as the same picture stored plainly.
TEST(RunCheck, AnExifOrientationOfAnyUnsignedIntegerTypeIsApplied) {
    ScratchDir dir;
    const host::Image upright = blockPicture(48, 32);
    const host::Image plain = plainThroughTheProgram(dir, upright);
    std::string error;
    const struct {
        int type;
        uint32_t count;
    } forms[] = {{4, 1}, {1, 1}, {3, 2}, {4, 2}, {1, 6}};
    for (const int orientation : {3, 6}) {
        for (const auto& form : forms) {
            SCOPED_TRACE(std::to_string(orientation) + " as type " + std::to_string(form.type) +
                         " x " + std::to_string(form.count));
            JpegSpec spec;
            spec.orientation = orientation;
            spec.exifType = form.type;
            spec.exifCount = form.count;
            writeText(dir.file("in.jpg"), jpegOf(storedAs(upright, orientation), spec));
            const ProgramRun run = runProgram(applyArgs(dir.file("in.jpg"), dir.file("out.png")));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            host::Image image;
            ASSERT_TRUE(host::readImage(dir.file("out.png"), image, error)) << error;
            ASSERT_EQ(image.width, plain.width);
            ASSERT_EQ(image.height, plain.height);
            // JPEG keeps each block of one colour within a few levels.
            EXPECT_LE(worstDifference(image, plain), 4);
        }
    }
}

// A picture stored turned was said "2000 x 3000" by --max-pixels and "3000 x 2000" by
// --max-memory, and one of 8 x 40000 upright "40000 x 8 ... more than 32767 pixels a side"; a
// tile too large was said beside the image as stored, and a strip too wide for WebP as stored.
// Every message says the size upright.
TEST(RunCheck, APicturesSizeIsSaidUprightInEveryMessage) {
    ScratchDir dir;
    JpegSpec spec;
    spec.orientation = 6;
    spec.arithmetic = true; // no data to hold the size declared: the header alone is read
    const std::string turned = jpegOf(blockPicture(16, 16, hostapi::kModeGray8), spec);
    writeText(dir.file("long.jpg"), declaring(turned, 40000, 8));
    writeText(dir.file("photo.jpg"), declaring(turned, 2000, 3000));
    RawTiff tiff;
    tiff.width = 40000;
    tiff.height = 8;
    tiff.extraTags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(6)); };
    // The file as written, then with tags set over what libtiff wrote.
    const auto write = [&](const std::string& name,
                           const std::vector<std::pair<uint16_t, uint32_t>>& tags) {
        tiff.write(dir.file(name));
        std::string bytes = readText(dir.file(name));
        setTiffTags(bytes, tags);
        writeText(dir.file(name), bytes);
    };
    write("long.tif", {});
    // A tile wider than the image needs, of 1024 x 64 stored: 64 x 1024 upright.
    tiff.width = 1000;
    tiff.height = 40;
    tiff.tiled = true;
    tiff.tileSide = 1024;
    tiff.compression = COMPRESSION_LZW;
    write("tiled.tif", {{TIFFTAG_TILELENGTH, 64}});
    // Strips too wide for WebP, of 20000 x 2 stored: 2 x 20000 upright.
    tiff.width = 20000;
    tiff.height = 16;
    tiff.tiled = false;
    tiff.samples = 3;
    tiff.photometric = PHOTOMETRIC_RGB;
    write("webp.tif", {{TIFFTAG_COMPRESSION, COMPRESSION_WEBP}});
    const struct {
        const char* name;
        std::vector<std::string> more;
        const char* says;
    } cases[] = {
        {"long.jpg", {}, "the image is 8 x 40000 pixels, more than 32767 pixels a side"},
        {"long.tif", {}, "the image is 8 x 40000 pixels, more than 32767 pixels a side"},
        {"photo.jpg",
         {"--max-pixels", "1000000"},
         "the image is 3000 x 2000 pixels, more than the limit of 1000000 (see --max-pixels)"},
        {"photo.jpg", {"--max-memory", "10M"}, "the 3000 x 2000 image needs about "},
        {"tiled.tif", {}, "the tile size 64 x 1024 is larger than the 40 x 1000 image needs"},
        {"webp.tif",
         {},
         "WEBP compression holds at most 16383 x 16383 pixels a strip or tile; this file's are "
         "2 x 20000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(applyArgs(dir.file(c.name), dir.file("out.png"), c.more));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("tintora: " + dir.file(c.name) + ": " + c.says, 0), 0u) << run.err;
    }
}

// The limit is the least along the group's path, where the hierarchy is mounted; v1 and v2.
TEST(RunCheck, TheControlGroupLimitIsReadFromItsFiles) {
    struct Case {
        const char* name;
        std::string cgroup, mountinfo;
        std::vector<std::pair<std::string, std::string>> files;
        uint64_t limit;
    } cases[] = {
        {"v2, the parent's limit",
         "0::/user.slice/run.scope\n",
         "35 24 0:30 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/user.slice/memory.max", "8589934592\n"},
          {"sys/fs/cgroup/user.slice/run.scope/memory.max", "max\n"}},
         8589934592},
        {"v2, the group's own below its parent's",
         "0::/a/b\n",
         "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/a/memory.max", "900000000\n"},
          {"sys/fs/cgroup/a/b/memory.max", "500000000\n"}},
         500000000},
        {"v2 in a container: the mount's top is the group",
         "0::/docker/abc\n",
         "40 30 0:31 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/memory.max", "268435456\n"}},
         268435456},
        {"v2 mounted elsewhere, a space in its path",
         "0::/\n",
         "35 24 0:30 / /mnt/my\\040groups rw - cgroup2 cgroup2 rw\n",
         {{"mnt/my groups/memory.max", "123456789\n"}},
         123456789},
        {"v1",
         "12:cpu,cpuacct:/\n4:memory:/job\n0::/\n",
         "30 24 0:26 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
         "31 24 0:27 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n",
         {{"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1073741824\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
         1073741824},
        {"no limit anywhere",
         "0::/user.slice\n",
         "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
         {{"sys/fs/cgroup/user.slice/memory.max", "max\n"}},
         UINT64_MAX},
        {"no control group files", "", "", {}, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir root;
        std::filesystem::create_directories(root.file("proc/self"));
        if (!c.cgroup.empty()) writeText(root.file("proc/self/cgroup"), c.cgroup);
        if (!c.mountinfo.empty()) writeText(root.file("proc/self/mountinfo"), c.mountinfo);
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories(
                std::filesystem::path(root.file(path)).parent_path());
            writeText(root.file(path), text);
        }
        EXPECT_EQ(host::controlGroupLimit(root.path()), c.limit);
    }
}

TEST(RunCheck, TheProcessMayUseTheLeastOfItsBounds) {
    // The system's own files as they are: never more than the physical memory.
    const host::ProcessMemory free = host::processMemory();
    EXPECT_GT(free.bytes, uint64_t(0));
    EXPECT_LT(free.bytes, UINT64_MAX);
    EXPECT_TRUE(testsupport::finishesWithin(20, [] {
        const uint64_t used = testsupport::dataSize();
        const rlimit data{used + (uint64_t(300) << 20), RLIM_INFINITY};
        ASSERT_EQ(::setrlimit(RLIMIT_DATA, &data), 0);
        host::ProcessMemory may = host::processMemory();
        EXPECT_EQ(may.bound, "the data-size limit, ulimit -d");
        EXPECT_NEAR(double(may.bytes), double(300 << 20), double(16 << 20));
        // The sanitizer's shadow takes more address space than any cap.
        if (testsupport::kAddressSanitizer) return;
        rlimit space{};
        ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
        space.rlim_cur = 200 << 20;
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &space), 0);
        may = host::processMemory();
        EXPECT_EQ(may.bound, "the address-space limit, ulimit -v");
        EXPECT_LT(may.bytes, uint64_t(200) << 20);
    }));
}

TEST(RunCheck, MaxMemoryTakesASize) {
    struct Case {
        const char* text;
        bool valid;
        uint64_t bytes;
    } cases[] = {
        {"123", true, 123},
        {"16G", true, 16000000000},
        {"1500M", true, 1500000000},
        {"2k", true, 2000},
        {"1T", true, 1000000000000},
        {"0", false, 0},
        {"", false, 0},
        {"G", false, 0},
        {"16GB", false, 0},
        {"-1", false, 0},
        {"1.5G", false, 0},
        {"99999999999999999999", false, 0},
        {"999999999999999T", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t bytes = 0;
        EXPECT_EQ(host::parseByteCount(c.text, bytes), c.valid);
        if (c.valid) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// A phone's photograph came out sideways, and nothing said it was stored so: every orientation
// of TIFF and JPEG now reaches the plug-in and OUT upright, as the same picture stored plainly.
TEST(RunCheck, EveryOrientationComesOutUpright) {
    ScratchDir dir;
    const host::Image upright = blockPicture(48, 32);
    const host::Image plain = plainThroughTheProgram(dir, upright);
    std::string error;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const host::Image stored = storedAs(upright, o);
        JpegSpec spec;
        spec.orientation = o;
        writeText(dir.file("in.jpg"), jpegOf(stored, spec));
        RawTiff tiff;
        tiff.width = uint32_t(stored.width);
        tiff.height = uint32_t(stored.height);
        tiff.samples = 3;
        tiff.photometric = PHOTOMETRIC_RGB;
        tiff.value = [&](uint32_t x, uint32_t y, int s) {
            return stored.sample(int32_t(x), int32_t(y), s);
        };
        tiff.extraTags = [o](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(o)); };
        tiff.write(dir.file("in.tif"));
        for (const char* name : {"in.tif", "in.jpg"}) {
            SCOPED_TRACE(name);
            const ProgramRun run = runProgram(applyArgs(dir.file(name), dir.file("out.png")));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            host::Image image;
            ASSERT_TRUE(host::readImage(dir.file("out.png"), image, error)) << error;
            ASSERT_EQ(image.width, plain.width);
            ASSERT_EQ(image.height, plain.height);
            // JPEG keeps each block of one colour within a few levels.
            EXPECT_LE(worstDifference(image, plain), std::string(name) == "in.tif" ? 0 : 4);
        }
    }
    // Nothing is left to turn in OUT: a TIFF without the tag, a JPEG without EXIF.
    ASSERT_EQ(runProgram(applyArgs(dir.file("in.tif"), dir.file("out.tif"))).exitCode, 0);
    TIFF* tiff = TIFFOpen(dir.file("out.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t orientation = 0;
    EXPECT_FALSE(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation)) << orientation;
    TIFFClose(tiff);
    ASSERT_EQ(runProgram(applyArgs(dir.file("in.jpg"), dir.file("out.jpg"))).exitCode, 0);
    EXPECT_EQ(readText(dir.file("out.jpg")).find(std::string("Exif\0\0", 6)), std::string::npos);
    host::Image image;
    ASSERT_TRUE(host::readImage(dir.file("out.jpg"), image, error)) << error;
    EXPECT_EQ(image.width, 48);
}
