// Xaltor.8bf as a user installs it: listed by the host, its state file, its recorded
// parameters, and its pixels on the sample photograph in every image mode.
#include "PluginRun.h"
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "plugin/FakeRecord.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Text of the sixteen default values without the ID, so tests can put "667q" in front. Each
// literal ends and begins with a space, which leaves two spaces between entries; the comparisons
// are exact, so the spacing matters.
const std::string kDefaults = " Parameter0 50  Parameter1 50  Parameter2 20  Parameter3 66 "
                              " Parameter4 5  Parameter5 1  Parameter6 50  Parameter7 50 "
                              " Parameter8 50  Parameter9 50  Parameter10 50  Parameter11 255 "
                              " Parameter12 255  Parameter13 255  Parameter14 0  Parameter15 0 ";

// The sixteen values as a blob's text, "667q" first: the ID 'q766' stored reversed.
std::string blob(const std::vector<int>& values) {
    return parameterBlob("667q", values);
}

// The filter on one working-scale pixel, written from the formula as plainly as possible.
std::array<int, 3> xaltor(int r, int g, int b, int nudge, int saturation, int brightness) {
    // Each channel gets an offset that is zero at nudge 50. At nudge 20 the offsets are -1200 / 12
    // = -100 for red, -900 / 12 = -75 for green and 2100 / 12 = 175 for blue.
    int R = r + (40 * nudge - 2000) / 12, G = g + (30 * nudge - 1500) / 12;
    int B = b + (70 * (50 - nudge)) / 12;
    // Red counts twice in the mean, hence the division by 4. Integer division alone would round a
    // negative sum towards zero: -5 must give -2, and (5 + 3) / 4 = 2, negated, does.
    const int sum = 2 * R + G + B;
    const int m = sum >= 0 ? sum / 4 : -((-sum + 3) / 4); // rounds down
    R -= m;
    G -= m;
    B -= m;
    // The summed distance from the mean is added to all three channels alike, so colourful pixels
    // brighten and grey ones at nudge 50 get nothing. With 50, 50, 20 the pixel (800, 400, 400)
    // has m = 600, distances 200, -200, -200 and c = 600, which gives (1000, 200, 200).
    const int c = std::abs(R) + std::abs(G) + std::abs(B);
    std::array<int, 3> out = {R * saturation / 25 + c * brightness / 20,
                              G * saturation / 25 + c * brightness / 20,
                              B * saturation / 25 + c * brightness / 20};
    // Working values stop at 2047, which becomes 255 after the shift by 3.
    for (int& v : out) v = std::clamp(v, 0, 2047);
    return out;
}

// A sample on the 8-bit scale (16-bit samples run 0..32768).
int to8(const host::Image& image, uint32_t v) {
    // Full scale in 16 bits gives 32768 / 128 = 256, one above the 8-bit maximum, so use this for
    // rough comparisons and not for exact equality.
    return image.sampleBytes() == 2 ? int(v / 128) : int(v);
}

// Gives each test its own folder with a copy of the plug-in and a small RGB input. The state file
// is looked for beside that copy, so no test sees slots or a reset state left by another.
class XaltorTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = dir.file("Xaltor.8bf");
        std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
        image = dir.file("in.png");
        host::Image in;
        in.allocate(4, 3, hostapi::kModeRGB8, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c)
                    in.setSample(x, y, c, uint32_t(40 * x + 60 * y + 50 * c));
        std::string error;
        EXPECT_TRUE(host::writeImage(image, in, error)) << error;
    }

    // Runs apply on `in` into `out` with the options; the exit code must be 0.
    void apply(const std::string& in, const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> args = {"apply", plugin, in, out};
        args.insert(args.end(), options.begin(), options.end());
        const hosttest::ProgramRun run = hosttest::runProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }

    // The blob that finish records after a run with `options`.
    std::string recorded(std::vector<std::string> options) {
        // The options come by value, so the caller's list stays as it was. The record and output
        // names are fixed: a second call in the same test overwrites the first result.
        options.insert(options.end(), {"--record", dir.file("record.txt")});
        apply(image, dir.file("out.png"), options);
        return testsupport::readText(dir.file("record.txt"));
    }

    host::Image read(const std::string& path) {
        host::Image out;
        std::string error;
        // A function that returns a value cannot use ASSERT, so after a failed read the caller
        // still gets an image, and the failure is already noted.
        EXPECT_TRUE(host::readImage(path, out, error)) << error;
        return out;
    }

    std::string stateFile() { return testsupport::readText(dir.file("Xaltor.cfg")); }

    testsupport::RegistryDir dir;
    std::string plugin, image;
};

// Calls selectors of the copy in this process, with a small fake host record.
class InProcess {
public:
    // ASSERT cannot be used in a constructor either. A failed load is noted here and leaves the
    // entry null, which call() checks before it jumps.
    explicit InProcess(const std::string& path) {
        std::string error;
        EXPECT_TRUE(module.load(path, error)) << error;
        entry = module.entryPoint(error);
        EXPECT_NE(entry, nullptr) << error;
        fake.setImage(hostapi::kModeRGB8, 8, 8, 3);
    }
    int16_t call(int16_t selector) {
        int16_t result = 0;
        // The same record and data word go into each call, so what the plug-in stores under one
        // selector is there for the next. With a null entry the result stays 0.
        if (entry) entry(selector, &fake.record, &data, &result);
        return result;
    }

    // Declared first and so destroyed last: the entry pointer leads into this module and is valid
    // only while it is loaded.
    host::PluginModule module;
    hostapi::EntryPoint entry = nullptr;
    FakeRecord fake;
    intptr_t data = 0;
};

TEST_F(XaltorTest, ListShowsTheMenuNameCategoryAndId) {
    const hosttest::ProgramRun run = hosttest::runProgram({"list", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Xaltor...\tzan Tintora 2.0: stylizing filters\t'q766'\t" + plugin + "\n");
}

// No state file exists yet, and the parameters selector alone must create it. The reset state
// stays empty because no prepare call has come.
TEST_F(XaltorTest, FirstUseWritesFourEmptySlotsAndAnEmptyResetState) {
    InProcess p(plugin);
    EXPECT_EQ(p.call(hostapi::kSelectorParameters), 0);
    EXPECT_EQ(stateFile(), " Parameter0 \"\"  Parameter1 \"\"  Parameter2 \"\"  Parameter3 \"\" "
                           " Parameter4 \"available\"  Parameter5 \"available\" "
                           " Parameter6 \"available\"  Parameter7 \"available\" "
                           " resetScripting \"\" ");
    // A host may end the instance with no run: it goes, and the host is told no error.
    EXPECT_EQ(p.call(hostapi::kSelectorFinish), 0);
    EXPECT_EQ(p.data, 0);
}

// The file on disk lacks slots 2, 3, 4 and 7 and the reset state, which must be filled in. Slot 1
// holds the word Parameter0 inside its quotes, and that must not be taken for slot 0. The 80
// letters of slot 5 are cut to 49.
TEST_F(XaltorTest, StoredSlotsSurviveAndOverlongOnesAreCut) {
    const std::string longName(80, 'n');
    testsupport::writeText(dir.file("Xaltor.cfg"),
                           " Parameter0 \"\"  Parameter1 \"667q Parameter0 7 \"  Parameter5 \"" +
                               longName + "\"  Parameter6 \"mine\" ");
    InProcess p(plugin);
    EXPECT_EQ(p.call(hostapi::kSelectorParameters), 0);
    EXPECT_EQ(stateFile(),
              " Parameter0 \"\"  Parameter1 \"667q Parameter0 7 \" "
              " Parameter2 \"\"  Parameter3 \"\"  Parameter4 \"available\" "
              " Parameter5 \"" +
                  longName.substr(0, 49) +
                  "\" "
                  " Parameter6 \"mine\"  Parameter7 \"available\"  resetScripting \"\" ");
    p.call(hostapi::kSelectorFinish);
}

TEST_F(XaltorTest, AStateFileThatCannotBeReadIsLeftAlone) {
    // A folder in the state file's place cannot be read, whoever runs the test.
    const std::string path = dir.file("Xaltor.cfg");
    std::filesystem::create_directory(path);
    // The file inside shows whether the folder was touched, and it keeps the folder from being
    // empty, so a plain remove could not delete it.
    testsupport::writeText(path + "/inside", "kept as it is");
    InProcess p(plugin);
    EXPECT_EQ(p.call(hostapi::kSelectorParameters), 0);
    EXPECT_EQ(p.call(hostapi::kSelectorPrepare), 0);
    EXPECT_EQ(testsupport::readText(path + "/inside"), "kept as it is");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    p.call(hostapi::kSelectorFinish);
}

TEST_F(XaltorTest, PrepareKeepsTheDefaultsAsTheResetState) {
    // The played sliders 10, 60, 30 differ from the defaults 50, 50, 20, so a reset state taken
    // from the played values would fail the search below.
    recorded({"--params", blob({10, 60, 30, 66, 5, 1, 50, 50, 50, 50, 50, 255, 255, 255, 0, 0})});
    const std::string state = stateFile();
    EXPECT_NE(state.find(" resetScripting \"667q" + kDefaults + "\" "), std::string::npos) << state;
}

TEST_F(XaltorTest, RecordsSixteenValuesInTheSavedOrder) {
    EXPECT_EQ(recorded({}), "667q" + kDefaults);
}

TEST_F(XaltorTest, ABlobPlayedBackIsRecordedUnchanged) {
    // Neighbouring values differ, so a swapped pair would show. The slider and protect values lie
    // within 0..100, so limiting changes none of them.
    const std::string played = blob({7, 93, 41, 12, 99, 3, 4, 5, 6, 7, 8, 9, 10, 11, 61, 62});
    EXPECT_EQ(recorded({"--params", played}), played);
}

TEST_F(XaltorTest, ValuesThatFeedASliderAreLimitedToItsRange) {
    // The 101 lies just one past the end and must become 100, which catches a limit that is off by
    // one.
    const std::string played =
        blob({500, -20, 101, 12345, -7, 1, 50, 50, 50, 50, 50, 999, -1, 255, 300, -5});
    // Sliders 0..2 and the protect sliders are limited; the rest feeds no control.
    EXPECT_EQ(recorded({"--params", played}),
              blob({100, 0, 100, 12345, -7, 1, 50, 50, 50, 50, 50, 999, -1, 255, 100, 0}));
}

TEST_F(XaltorTest, AMenuRunWithNobodyToWorkTheDialogWritesNothing) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--no-descriptor"}, {"--play-info", "1"}}) {
        // The shared apply helper demands exit code 0, so this run, which has to fail, calls the
        // program directly.
        std::vector<std::string> args = {"apply", plugin, image, dir.file("menu.png")};
        args.insert(args.end(), options.begin(), options.end());
        const hosttest::ProgramRun run = hosttest::runProgram(args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file("menu.png")));
    }
}

TEST_F(XaltorTest, SpareValuesChangeNoPixel) {
    apply(image, dir.file("a.png"),
          {"--params", blob({30, 70, 40, 66, 5, 1, 50, 50, 50, 50, 50, 255, 255, 255, 0, 0})});
    // Only Parameter5 to Parameter10 differ from the first run; sliders, colour and protect values
    // are the same.
    apply(image, dir.file("b.png"),
          {"--params", blob({30, 70, 40, 66, 5, 9, 0, 77, 3, 100, 1, 255, 255, 255, 0, 0})});
    EXPECT_EQ(read(dir.file("a.png")).pixels, read(dir.file("b.png")).pixels);
}

TEST_F(XaltorTest, TilesOf700WithAnOverlapOf100CoverTheImage) {
    host::Image in;
    in.allocate(1500, 900, hostapi::kModeRGB8, 0);
    // A flat picture of (200, 120, 40) must stay flat, so a seam or a tile left out shows as a
    // differing pixel.
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 3; ++c) in.setSample(x, y, c, uint32_t(200 - 80 * c));
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("big.png"), in, error)) << error;
    apply(dir.file("big.png"), dir.file("big-out.png"), {"--trace", dir.file("trace.txt")});
    std::vector<std::string> delivered;
    // The prefix is 11 characters long; the rectangle runs from there to the next space.
    for (const std::string& line : hosttest::readLines(dir.file("trace.txt")))
        if (line.rfind("deliver in ", 0) == 0)
            delivered.push_back(line.substr(11, line.find(' ', 11) - 11));
    // Rectangles read left, top, right, bottom, row by row. Neighbours share the 200 pixels from
    // 600 to 800, and the last ones end at the picture's edges.
    EXPECT_EQ(delivered, (std::vector<std::string>{"0,0,800,800", "600,0,1500,800", "0,600,800,900",
                                                   "600,600,1500,900"}));
    const host::Image out = read(dir.file("big-out.png"));
    const std::vector<uint8_t> first(out.pixel(0, 0), out.pixel(0, 0) + 3);
    // Without this an unfiltered picture would pass as uniform. By the formula the defaults turn
    // 1600, 960, 320 into 2400, 1120, -160, limited and shifted to 255, 140, 0.
    EXPECT_NE(first, (std::vector<uint8_t>{200, 120, 40}));
    int different = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            different += !std::equal(first.begin(), first.end(), out.pixel(x, y));
    EXPECT_EQ(different, 0);
}

TEST_F(XaltorTest, SamplePhotographInRgb8MatchesTheFormula) {
    const std::string out = dir.file("coffee-rgb8.png");
    apply(samplePhotoPath(), out,
          {"--mode", "rgb8", "--params",
           blob({20, 40, 30, 66, 5, 1, 50, 50, 50, 50, 50, 255, 255, 255, 0, 0})});
    const host::Image in = read(samplePhotoPath()), result = read(out);
    ASSERT_EQ(result.width, in.width);
    ASSERT_EQ(result.height, in.height);
    // Mismatches are counted so that a wrong formula gives one failure and not one for each
    // sample.
    int mismatches = 0;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            // An 8-bit sample v enters as 8v; a result o leaves as o >> 3.
            const auto o = xaltor(8 * int(in.sample(x, y, 0)), 8 * int(in.sample(x, y, 1)),
                                  8 * int(in.sample(x, y, 2)), 20, 40, 30);
            for (int c = 0; c < 3; ++c)
                mismatches += int(result.sample(x, y, c)) != (o[std::size_t(c)] >> 3);
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(XaltorTest, SamplePhotographInEveryMode) {
    const host::Image in = read(samplePhotoPath());
    for (const char* mode :
         {"rgb8", "rgb16", "gray8", "gray16", "cmyk8", "cmyk16", "lab8", "lab16"}) {
        const std::string out = dir.file(std::string("coffee-") + mode + ".png");
        apply(samplePhotoPath(), out, {"--mode", mode});
        const host::Image result = read(out);
        EXPECT_EQ(result.width, in.width) << mode;
        EXPECT_EQ(result.height, in.height) << mode;
        const bool gray = std::string(mode).rfind("gray", 0) == 0;
        if (gray) {
            // Grey pixels have no colourfulness: at the neutral nudge everything goes black.
            EXPECT_TRUE(std::all_of(result.pixels.begin(), result.pixels.end(), [](uint8_t v) {
                // Zero is zero in each byte, so this check on raw bytes holds for 8-bit and 16-bit
                // samples alike.
                return v == 0;
            })) << mode;
        } else {
            // Colourful areas glow: the photograph's warm table becomes far brighter in red.
            EXPECT_GT(to8(result, result.sample(550, 350, 0)), int(in.sample(550, 350, 0)) + 20)
                << mode;
        }
    }
}

} // namespace
