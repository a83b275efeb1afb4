// The test plug-in run by the real host program over real image files.
#include "host/ColorEngine.h"
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosttest::patternImage;
using hosttest::ProgramRun;

// The blob of the test plug-in ('tfix', bytes reversed) with its three parameters: operation
// (0 copy, 1 invert, 2 box blur), blur radius and tile size.
std::string blob(int operation, int radius = 3, int tile = 700) {
    std::ostringstream text;
    text << "xift Parameter0 " << operation << "  Parameter1 " << radius << "  Parameter2 " << tile
         << " ";
    return text.str();
}

// A photograph-like RGB image brought into a colour mode by the host's own engine, so that
// every colour lies inside the mode's gamut.
host::Image colourPattern(int mode, int width, int height) {
    host::Image rgb;
    rgb.allocate(width, height, hostapi::kModeRGB8, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.setSample(x, y, 0, uint32_t(x * 255 / (width - 1)));
            rgb.setSample(x, y, 1, uint32_t(y * 255 / (height - 1)));
            rgb.setSample(x, y, 2, uint32_t((x + y) * 4 % 256));
        }
    host::Image out;
    std::string error;
    EXPECT_TRUE(host::ColorEngine::shared().convertImage(rgb, mode, out, error)) << error;
    return out;
}

host::Image converted(const host::Image& image, int mode) {
    host::Image out;
    std::string error;
    EXPECT_TRUE(host::ColorEngine::shared().convertImage(image, mode, out, error)) << error;
    return out;
}

// What the plug-in's path through colour services gives: the colours in 8-bit RGB, optionally
// inverted there, and back in the image's mode.
host::Image throughRgb(const host::Image& image, bool invert) {
    host::Image rgb = converted(image, hostapi::kModeRGB8);
    if (invert)
        for (uint8_t& v : rgb.pixels) v = uint8_t(255 - v);
    return converted(rgb, image.mode);
}

// The largest difference of any sample, on the 8-bit scale.
int sampleDistance(const host::Image& a, const host::Image& b) {
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    if (a.mode != b.mode || a.pixels.size() != b.pixels.size()) return 1 << 30;
    const int scale = a.sampleBytes() == 2 ? 128 : 1;
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int p = 0; p < a.planes; ++p)
                worst = std::max(worst,
                                 std::abs(int(a.sample(x, y, p)) - int(b.sample(x, y, p))) / scale);
    return worst;
}

class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the plug-in in a folder of its own, as a user installs it.
        plugin = dir.file("TestFilter.8bf");
        std::filesystem::copy_file(TEST_FILTER_PLUGIN, plugin);
    }

    std::string file(const std::string& name) const { return dir.file(name); }

    // Writes the image, runs apply on it and reads the result; `in` becomes what the host read.
    host::Image apply(host::Image& in, const std::string& name, std::vector<std::string> options) {
        const std::string inPath = file(name), outPath = file("out-" + name);
        std::string error;
        EXPECT_TRUE(host::writeImage(inPath, in, error)) << error;
        EXPECT_TRUE(host::readImage(inPath, in, error)) << error;
        std::vector<std::string> args = {"apply", plugin, inPath, outPath};
        args.insert(args.end(), options.begin(), options.end());
        last = hosttest::runProgram(args);
        EXPECT_EQ(last.exitCode, 0) << last.err;
        host::Image out;
        if (last.exitCode == 0) {
            EXPECT_TRUE(host::readImage(outPath, out, error)) << error;
        }
        return out;
    }

    testsupport::RegistryDir dir;
    std::string plugin;
    ProgramRun last;
};

// What a copy through the working scale (16-bit samples shifted right by 4, at most 2047, and
// back) gives.
uint32_t throughWorkingScale(uint32_t v, int sampleBytes) {
    return sampleBytes == 2 ? std::min<uint32_t>(v >> 4, 2047) << 4 : v;
}

} // namespace

TEST_F(ApplyTest, identityIsExactAt8BitsAndLosesTheLowFourBitsAt16) {
    for (int mode :
         {hostapi::kModeGray8, hostapi::kModeRGB8, hostapi::kModeGray16, hostapi::kModeRGB16}) {
        SCOPED_TRACE(mode);
        host::Image in = patternImage(mode, 37, 23);
        in.setSample(0, 0, 0, in.sampleBytes() == 2 ? 32768 : 255);
        host::Image out = apply(in, "copy.tif", {"--params", blob(0)});
        ASSERT_EQ(out.mode, mode);
        ASSERT_EQ(out.pixels.size(), in.pixels.size());
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                for (int p = 0; p < in.planes; ++p)
                    ASSERT_EQ(out.sample(x, y, p),
                              throughWorkingScale(in.sample(x, y, p), in.sampleBytes()))
                        << x << "," << y << "," << p;
        if (in.sampleBytes() == 2) {
            EXPECT_EQ(out.sample(0, 0, 0), 32752u);
        }
    }
}

// CMYK and Lab reach the working block through the host's colour services, one 8-bit colour at
// a time: the result is the host's own round trip through RGB, within the rounding of 8 bits.
TEST_F(ApplyTest, cmykAndLabGoThroughColourServices) {
    for (int mode :
         {hostapi::kModeCMYK8, hostapi::kModeCMYK16, hostapi::kModeLab8, hostapi::kModeLab16}) {
        SCOPED_TRACE(mode);
        host::Image in = colourPattern(mode, 32, 24);
        host::Image copy = apply(in, "colour.tif", {"--params", blob(0)});
        EXPECT_LE(sampleDistance(copy, throughRgb(in, false)), 4);
        host::Image inverse = apply(in, "colour.tif", {"--params", blob(1)});
        EXPECT_LE(sampleDistance(inverse, throughRgb(in, true)), 4);
    }
}

TEST_F(ApplyTest, anExtraTransparencyPlaneSurvivesUntouched) {
    for (int mode : {hostapi::kModeRGB8, hostapi::kModeRGB16, hostapi::kModeGray8}) {
        SCOPED_TRACE(mode);
        host::Image in = patternImage(mode, 29, 17, 1);
        host::Image out = apply(in, "alpha.png", {"--params", blob(1)});
        ASSERT_EQ(out.planes, in.planes);
        const int alpha = in.planes - 1;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                ASSERT_EQ(out.sample(x, y, alpha), in.sample(x, y, alpha)) << x << "," << y;
                if (in.sampleBytes() == 1) {
                    ASSERT_EQ(out.sample(x, y, 0), 255 - in.sample(x, y, 0)) << x << "," << y;
                }
            }
    }
}

TEST_F(ApplyTest, tilesGiveTheSamePixelsAsOneUntiledRun) {
    host::Image in = patternImage(hostapi::kModeRGB16, 1600, 1500);
    const std::string trace = file("trace.txt");
    host::Image tiled = apply(in, "big.tif", {"--params", blob(2, 10), "--trace", trace});
    host::Image whole = apply(in, "big.tif", {"--params", blob(2, 10, 30000)});
    ASSERT_EQ(tiled.pixels.size(), whole.pixels.size());
    EXPECT_TRUE(tiled.pixels == whole.pixels);
    EXPECT_FALSE(tiled.pixels == in.pixels);

    std::vector<std::string> delivered;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("deliver in ", 0) == 0)
            delivered.push_back(line.substr(11, line.find(' ', 11) - 11));
    EXPECT_EQ(delivered, (std::vector<std::string>{"0,0,800,800", "600,0,1500,800",
                                                   "1300,0,1600,800", "0,600,800,1500",
                                                   "600,600,1500,1500", "1300,600,1600,1500"}));
}

TEST_F(ApplyTest, tilesOfA1500WideImage) {
    host::Image in = patternImage(hostapi::kModeRGB8, 1500, 40);
    const std::string trace = file("trace.txt");
    host::Image out = apply(in, "wide.png", {"--params", blob(0), "--trace", trace});
    std::vector<std::string> delivered;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("deliver in ", 0) == 0) delivered.push_back(line);
    ASSERT_EQ(delivered.size(), 2u);
    // Each tile is read with its overlap and handed back whole; the overlap comes back unchanged.
    EXPECT_EQ(delivered[0].substr(0, 34), "deliver in 0,0,800,40 out 0,0,800,");
    EXPECT_EQ(delivered[1].substr(0, 40), "deliver in 600,0,1500,40 out 600,0,1500,");
    EXPECT_TRUE(out.pixels == in.pixels);
}

TEST_F(ApplyTest, recordedParametersReplayToTheSameImage) {
    host::Image in = patternImage(hostapi::kModeRGB8, 50, 40);
    const std::string record = file("record.bin");
    host::Image first = apply(in, "in.png", {"--params", blob(1), "--record", record});
    const std::string recorded = testsupport::readText(record);
    // The ID bytes reversed, then the parameter text.
    ASSERT_GE(recorded.size(), 4u);
    EXPECT_EQ(recorded.substr(0, 4), "xift");
    EXPECT_NE(recorded.find("Parameter0 1"), std::string::npos) << recorded;

    for (const char* playInfo : {"0", "2"}) {
        SCOPED_TRACE(playInfo);
        host::Image again = apply(in, "in.png", {"--params", recorded, "--play-info", playInfo});
        EXPECT_TRUE(again.pixels == first.pixels);
    }
}

// The plug-in would pass them over and filter with its defaults: the host refuses them first.
TEST_F(ApplyTest, parametersOfAnotherFilterAreRefused) {
    std::string error;
    ASSERT_TRUE(host::writeImage(file("in.png"), patternImage(hostapi::kModeRGB8, 30, 20), error))
        << error;
    std::string foreign = blob(1);
    foreign.replace(0, 4, "abcd");
    const ProgramRun run = hosttest::runProgram(
        {"apply", plugin, file("in.png"), file("out.png"), "--params", foreign});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--params: the parameters begin with abcd"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(file("out.png")));
}

// The instance lives in a fallback handle; the recorded parameters still arrive in a handle of
// the host, which the plug-in locks and disposes with the host's own routines.
TEST_F(ApplyTest, oldHandleSuitesRunOnTheFallbackHandles) {
    host::Image in = patternImage(hostapi::kModeRGB8, 30, 20);
    const std::vector<std::vector<std::string>> suites = {
        {"--old-handle-suite"}, {"--handle-suite", "v2"}, {"--handle-suite", "no-setsize"}};
    for (const std::vector<std::string>& suite : suites) {
        SCOPED_TRACE(suite.back());
        std::vector<std::string> options = {"--params", blob(1)};
        options.insert(options.end(), suite.begin(), suite.end());
        host::Image out = apply(in, "in.png", options);
        ASSERT_EQ(out.pixels.size(), in.pixels.size());
        for (std::size_t i = 0; i < in.pixels.size(); ++i)
            ASSERT_EQ(out.pixels[i], 255 - in.pixels[i]) << i;
    }
}

TEST_F(ApplyTest, failuresEndWithOneLineAndANonZeroExit) {
    host::Image image = patternImage(hostapi::kModeRGB8, 30, 20);
    const std::string png = file("in.png"), out = file("out.png");
    std::string error;
    ASSERT_TRUE(host::writeImage(png, image, error)) << error;
    const std::string corrupt = file("corrupt.png"), text = file("notes.8bf");
    testsupport::writeText(corrupt, testsupport::readText(png).substr(0, 60));
    testsupport::writeText(text, "not a plug-in\n");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"no buffer suite", {"apply", plugin, png, out, "--no-buffer-suite"}, "-108"},
        {"buffer suite version 3", {"apply", plugin, png, out, "--buffer-suite", "v3"}, "-108"},
        {"corrupt PNG", {"apply", plugin, corrupt, out}, "corrupt.png"},
        {"text file as plug-in", {"apply", text, png, out}, "notes.8bf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = hosttest::runProgram(c.args);
        EXPECT_GT(run.exitCode, 0);
        EXPECT_LT(run.exitCode, 128); // an exit, not a crash
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Each plug-in keeps the framework's process-wide state to itself: nothing but its entry point
// and its resource table is visible from outside.
TEST(TestFilterModule, exportsOnlyItsEntryPointAndResources) {
    void* module = dlopen(TEST_FILTER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "ENTRYPOINT"), nullptr);
    EXPECT_NE(dlsym(module, "TintoraResourceSection"), nullptr);
    for (const char* hidden :
         {"_Z15getModuleHandlev", "_Z15loadStringTablev", "_Z11runAboutBoxv", "_Z10callRecordv"})
        EXPECT_EQ(dlsym(module, hidden), nullptr) << hidden;
    dlclose(module);
}
