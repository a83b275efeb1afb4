/*
 * Drives a small test plug-in through host::PluginHost on generated pattern images and checks what
 * comes back. The tests steer the plug-in with a parameter text such as "op=invert tile=16,4", and
 * it answers in two ways: by changing the image and by writing lines to a report file in a scratch
 * directory. The host adds a third view, trace lines for its calls, deliveries and write backs.
 * Tests about failure and cleanup also compare live buffer and handle counts in the process-wide
 * HostMemory before and after a run. The last test needs no plug-in: it checks drawIntoSurface
 * against a pixel-by-pixel model of clipping.
 */
#include "HostTestSupport.h"

#include "host/ColorEngine.h"
#include "host/ColorPicking.h"
#include "host/Descriptors.h"
#include "host/HostMemory.h"
#include "host/PluginHost.h"
#include "platform/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace hosttest;

namespace {

const int kModes[] = {1, 3, 4, 9, 10, 11, 12, 13};

// GoogleTest builds a new fixture for every test, so the scratch directory and the trace start
// empty. Within one test they carry over from run to run: a loop that checks them has to delete
// the report or clear the trace first, or a line left by an earlier run could satisfy a later
// check.
class RawPluginRun : public testing::Test {
protected:
    ScratchDir dir;
    std::vector<std::string> traced;

    std::string reportPath() const { return dir.file("report.txt"); }

    // Runs the test plug-in with its parameter text (the report file is added to it).
    host::RunResult apply(host::Image& image, const std::string& text,
                          host::RunOptions options = {}) {
        // The text counts only when the caller brings no parameters. With haveParameters already
        // set it is ignored and no report path is added, so the caller's blob must name the report
        // file itself if the test wants to read one.
        if (!options.haveParameters) {
            options.haveParameters = true;
            options.parameters = testBlob(text + " report=" + reportPath());
        }
        // Options were taken by value, so this replaces any trace function the caller set without
        // touching the caller's copy. The lambda holds this, which is fine because the driver
        // lives only inside this call.
        options.trace = [this](const std::string& line) { traced.push_back(line); };
        std::string error;
        hostapi::EntryPoint entry = testPlugin().entryPoint(error);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return a RunResult.
        EXPECT_NE(entry, nullptr) << error;
        host::PluginHost driver(entry);
        host::RunResult result = driver.run(image, options);
        EXPECT_EQ(driver.dataWord(), 0) << "the instance must be gone after the run";
        return result;
    }

    std::vector<std::string> report() const { return readLines(reportPath()); }
    // Compares whole lines, so the expected text must match the report exactly, not just as a part
    // of a line.
    bool reported(const std::string& line) const {
        auto lines = report();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Builds the expected result of "op=invert" without the plug-in. Only colour planes are flipped;
// an extra plane keeps the values it got from the copy, which lets a comparison of the full pixel
// buffer also prove that the plane was left alone.
host::Image inverted(const host::Image& image) {
    host::Image out = image;
    // Samples of two bytes run from 0 to 32768, not to 65535. So an 8-bit 10 becomes 245, and a
    // 16-bit 32768 becomes 0.
    const uint32_t maxValue = image.sampleBytes() == 1 ? 255 : 32768;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < image.colorPlanes(); ++c)
                out.setSample(x, y, c, maxValue - image.sample(x, y, c));
    return out;
}

} // namespace

TEST_F(RawPluginRun, CopiesAndInvertsEveryModeLeavingTheExtraPlaneIntact) {
    for (int mode : kModes) {
        SCOPED_TRACE(host::modeName(mode));
        // Neither 37 nor 23 is a multiple of the tile size 16, so the tiles at the right and
        // bottom edges cannot all be full ones.
        const host::Image original = patternImage(mode, 37, 23, 1);
        host::Image copied = original;
        ASSERT_EQ(apply(copied, "op=copy tile=16,4").result, 0);
        EXPECT_EQ(copied.pixels, original.pixels);

        host::Image image = original;
        host::RunResult r = apply(image, "op=invert tile=16,4");
        ASSERT_EQ(r.result, 0) << r.error;
        // More than four continue calls show that the image really went through in pieces; a
        // single pass over the whole image would give the same pixels and hide tiling errors.
        EXPECT_GT(r.continueCalls, 4);
        EXPECT_EQ(image.pixels, inverted(original).pixels);
        EXPECT_EQ(image.mode, mode);
    }
}

// The round trip to RGB and back may lose precision, so the result is not compared with the
// original. The test repeats both conversions on each pixel with the shared ColorEngine and
// expects the plug-in's image to hold the same values.
TEST_F(RawPluginRun, ColourServicesConvertInPlaceForEveryMode) {
    host::ColorEngine& engine = host::ColorEngine::shared();
    for (int mode : kModes) {
        SCOPED_TRACE(host::modeName(mode));
        const host::Image original = patternImage(mode, 9, 5);
        host::Image image = original;
        ASSERT_EQ(apply(image, "op=roundtrip").result, 0);
        const int16_t space = host::modeColorSpace(mode);
        const bool wide = original.sampleBytes() == 2;
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                // The engine takes four components whatever the space; those a mode does not have
                // stay 0.
                int16_t c[4] = {};
                for (int k = 0; k < original.colorPlanes(); ++k) {
                    uint32_t v = original.sample(x, y, k);
                    // The conversion works on 0 to 255, so 16-bit samples are shifted down by 7.
                    // The top value 32768 gives 256 and has to be clamped to 255; on the way back
                    // 255 << 7 is 32640, so full intensity does not return as 32768.
                    c[k] = int16_t(wide ? std::min<uint32_t>(v >> 7, 255) : v);
                }
                ASSERT_TRUE(engine.convertColor(space, hostapi::kSpaceRGB, c));
                ASSERT_TRUE(engine.convertColor(hostapi::kSpaceRGB, space, c));
                for (int k = 0; k < original.colorPlanes(); ++k) {
                    // The range is checked before the casts below, where a negative component
                    // would turn into a huge unsigned number and make the failure hard to read.
                    ASSERT_GE(c[k], 0);
                    ASSERT_LE(c[k], 255);
                    EXPECT_EQ(image.sample(x, y, k), wide ? uint32_t(c[k]) << 7 : uint32_t(c[k]))
                        << x << "," << y << " channel " << k;
                }
            }
    }
}

TEST_F(RawPluginRun, SelectionKeepsEverythingOutsideIt) {
    const host::Image original = patternImage(hostapi::kModeRGB8, 40, 30);
    host::Image image = original;
    host::RunOptions options;
    options.haveSelection = true;
    // Left, top, right, bottom, with right and bottom excluded: 20 x 12 pixels. Pixel (24, 18) is
    // the last one inverted, and (25, 18) must keep its original value.
    options.selection = {5, 7, 25, 19};
    ASSERT_EQ(apply(image, "op=invert tile=8,3", options).result, 0);
    const host::Image flipped = inverted(original);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 25 && y >= 7 && y < 19;
            // Three bytes are one whole RGB8 pixel, since this image has no extra plane.
            ASSERT_EQ(std::memcmp(image.pixel(x, y), (inside ? flipped : original).pixel(x, y), 3),
                      0)
                << x << "," << y;
        }
}

// A blur needs neighbours from beyond the tile's edge. The first run gives each tile a margin of
// 20, more than the radius of 5; the second uses a tile larger than the 260 x 230 image, so there
// are no inner edges. Equal pixels mean that the tile borders left no trace.
TEST_F(RawPluginRun, TiledBlurHasNoSeams) {
    const host::Image original = patternImage(hostapi::kModeRGB16, 260, 230);
    host::Image tiled = original, whole = original;
    ASSERT_EQ(apply(tiled, "op=blur radius=5 tile=100,20").result, 0);
    ASSERT_EQ(apply(whole, "op=blur radius=5 tile=1000,0").result, 0);
    EXPECT_EQ(tiled.pixels, whole.pixels);
    // Without this, a blur that did nothing would pass, since both results would equal the
    // original.
    EXPECT_NE(tiled.pixels, original.pixels);
}

TEST_F(RawPluginRun, DeliversEachTileAndWritesBackWhatItDelivered) {
    host::Image image = patternImage(hostapi::kModeGray8, 1500, 40);
    ASSERT_EQ(apply(image, "op=copy").result, 0);
    // The tile is the area to be produced, the read area adds a margin of 100 where the image has
    // room for it. The first tile gets it only on the right (700 to 800), the second only on the
    // left (700 to 600). The second tile runs on to 1500 instead of stopping at 1400, so two tiles
    // cover the width.
    EXPECT_TRUE(reported("tile 0,0,700,40 read 0,0,800,40"));
    EXPECT_TRUE(reported("tile 700,0,1500,40 read 600,0,1500,40"));
    // The full trace is compared, so the order matters: a delivered area is written back only
    // after the continue call that worked on it has answered, and before the next delivery. Write
    // backs cover the delivered area with its margins, so columns 600 to 800 are written twice.
    std::vector<std::string> expected = {
        "call prepare",
        "answer 0",
        "call start",
        "answer 0",
        "deliver in 0,0,800,40 out 0,0,800,40 mask 0,0,0,0 planes 0-0 rate 65536",
        "call continue",
        "answer 0",
        "write back 0,0,800,40",
        "deliver in 600,0,1500,40 out 600,0,1500,40 mask 0,0,0,0 planes 0-0 rate 65536",
        "call continue",
        "answer 0",
        "write back 600,0,1500,40",
        "call finish",
        "answer 0",
    };
    EXPECT_EQ(traced, expected);
}

TEST_F(RawPluginRun, RegionRequestsArePointSampledAndPadded) {
    const host::Image image = patternImage(hostapi::kModeRGB8, 20, 12);
    struct Case {
        int left, top, right, bottom, step;
    } cases[] = {{2, 1, 6, 5, 2}, {3, 1, 7, 4, 3}, {0, 0, 20, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        std::remove(reportPath().c_str());
        host::Image copy = image;
        std::ostringstream text;
        text << "region=" << c.left << "," << c.top << "," << c.right << "," << c.bottom << ","
             << c.step;
        ASSERT_EQ(apply(copy, text.str()).result, 0);
        std::ostringstream expected;
        // The report holds the answer code and then the samples on one line, row by row, with the
        // three planes of a pixel side by side.
        expected << "region 0";
        for (int j = c.top; j < c.bottom; ++j)
            for (int i = c.left; i < c.right; ++i)
                for (int p = 0; p < 3; ++p) {
                    // The region's bounds count sampled positions, not image pixels; multiplying
                    // by the step gives the source pixel. In the step 3 case, columns 3 to 6 read
                    // x = 9, 12, 15 and 18, and rows 1 to 3 read y = 3, 6 and 9.
                    const int x = i * c.step, y = j * c.step;
                    const bool inside = x < image.width && y < image.height;
                    expected << " " << (inside ? image.sample(x, y, p) : 0u);
                }
        EXPECT_TRUE(reported(expected.str())) << report().front();
        EXPECT_EQ(copy.pixels, image.pixels);
    }
}

// A refused request is an answer to the plug-in, not a failure of the run: the plug-in sees -108
// and the run still ends with 0.
TEST_F(RawPluginRun, RefusedRegionAnswersWithoutDelivering) {
    host::Image image = patternImage(hostapi::kModeRGB8, 20, 12);
    host::RunOptions options;
    options.refuseRegions = true;
    ASSERT_EQ(apply(image, "region=0,0,4,4,2", options).result, 0);
    EXPECT_TRUE(reported("region -108"));
}

TEST_F(RawPluginRun, RecordedParametersReplayAndForeignOnesAreIgnored) {
    const host::Image original = patternImage(hostapi::kModeRGB8, 30, 20);
    host::Image first = original;
    host::RunResult recorded = apply(first, "op=invert");
    ASSERT_TRUE(recorded.recorded);
    EXPECT_EQ(recorded.recordedBlob, testBlob("op=invert report=" + reportPath()));

    host::RunOptions replay;
    replay.haveParameters = true;
    replay.parameters = recorded.recordedBlob;
    host::Image second = original;
    // The empty text is ignored because the replay options carry parameters. The recorded blob
    // already contains both the operation and the report path, so it alone must reproduce the
    // first result.
    ASSERT_EQ(apply(second, "", replay).result, 0);
    EXPECT_EQ(second.pixels, first.pixels);

    host::RunOptions foreign;
    foreign.haveParameters = true;
    // Made without testBlob, so the plug-in does not recognise the text as its own. The run must
    // succeed and leave the image as it was, although the text asks for an inversion.
    foreign.parameters = "xxxxop=invert report=" + reportPath();
    host::Image third = original;
    ASSERT_EQ(apply(third, "", foreign).result, 0);
    EXPECT_EQ(third.pixels, original.pixels);
}

// Two independent outcomes are checked. In these cases the parameters call follows the play info:
// only the kPlayDisplay rows expect it. Recording follows the descriptor: the last row makes the
// call but records nothing, because no descriptor was offered.
TEST_F(RawPluginRun, PlayInfoDecidesTheParametersCallAndWhatIsRecorded) {
    struct Case {
        const char* name;
        bool offerDescriptor;
        int16_t playInfo;
        bool withParameters;
        bool callsParameters;
        bool records;
    } cases[] = {
        {"replay without display", true, hostapi::kPlayDontDisplay, true, false, true},
        {"silent replay", true, hostapi::kPlaySilent, true, false, true},
        {"menu run", true, hostapi::kPlayDisplay, false, true, true},
        {"no descriptor at all", false, hostapi::kPlayDisplay, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traced.clear();
        host::Image image = patternImage(hostapi::kModeGray8, 8, 8);
        host::RunOptions options;
        options.offerDescriptor = c.offerDescriptor;
        options.playInfo = c.playInfo;
        options.haveParameters = c.withParameters;
        options.parameters = c.withParameters ? testBlob("op=copy") : "";
        host::RunResult r;
        {
            // The driver is used directly because apply would fill in parameters whenever they are
            // absent, and the menu run depends on having none.
            options.trace = [this](const std::string& line) { traced.push_back(line); };
            std::string error;
            host::PluginHost driver(testPlugin().entryPoint(error));
            r = driver.run(image, options);
        }
        ASSERT_EQ(r.result, 0) << r.error;
        EXPECT_EQ(std::count(traced.begin(), traced.end(), "call parameters"),
                  c.callsParameters ? 1 : 0);
        EXPECT_EQ(r.recorded, c.records);
        if (c.records) {
            // A run without parameters still records a blob, the one for an empty text.
            EXPECT_EQ(r.recordedBlob, testBlob(c.withParameters ? "op=copy" : ""));
        }
    }
}

// Each case stops the run at a different point: selector 2 goes with messages from prepare, 4 with
// those from continue. The messages are searched as parts of the error text, so a row may give
// just the telling words.
TEST_F(RawPluginRun, FailuresLeaveTheImageAndEndTheInstance) {
    struct Case {
        const char* name;
        std::string text;
        host::BufferSuite buffers;
        int16_t result;
        int16_t selector;
        const char* message;
    } cases[] = {
        // Said as what the host lacks, not as memory running out.
        {"no buffer suite", "", host::BufferSuite::None, -108, 2,
         "prepare: the plug-in needs the host's buffer suite (version 2) for its pixel memory, "
         "and this host offers none (-108)"},
        {"buffer suite of version 3", "", host::BufferSuite::Version3, -108, 2,
         "this host offers version 3"},
        {"cancelled", "cancel=1", host::BufferSuite::Standard, -128, 3, "cancelled"},
        {"failing tile", "fail=2 tile=10,2", host::BufferSuite::Standard, -108, 4,
         "continue: the plug-in ran out"},
    };
    host::HostMemory& memory = host::HostMemory::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts belong to the whole process, so the test compares them with their values
        // before the run instead of expecting zero.
        const std::size_t buffers = memory.liveBuffers(), handles = memory.liveHandles();
        const host::Image original = patternImage(hostapi::kModeRGB8, 30, 20);
        host::Image image = original;
        host::RunOptions options;
        options.bufferSuite = c.buffers;
        // Inverting makes partial work visible. The failing tile stops in continue, after pixels
        // have been delivered to the plug-in, and the caller's image must still be identical to
        // the original.
        host::RunResult r = apply(image, "op=invert " + c.text, options);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.failedSelector, c.selector);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_FALSE(r.recorded);
        EXPECT_EQ(image.pixels, original.pixels);
        EXPECT_EQ(memory.liveBuffers(), buffers);
        EXPECT_EQ(memory.liveHandles(), handles);
        EXPECT_EQ(host::Descriptors::openTokens(), 0u);
    }
}

// A missing or unsuitable handle suite must not stop the filter: the pixels come out right because
// the plug-in falls back to handles of its own. The price is that its parameters cannot be
// recorded.
TEST_F(RawPluginRun, UnusableHandleSuitesLeaveThePluginOnItsOwnHandles) {
    const host::HandleSuite variants[] = {host::HandleSuite::Version2, host::HandleSuite::Short,
                                          host::HandleSuite::NoSetSize, host::HandleSuite::None};
    host::HostMemory& memory = host::HostMemory::shared();
    for (host::HandleSuite variant : variants) {
        SCOPED_TRACE(int(variant));
        std::remove(reportPath().c_str());
        const std::size_t handles = memory.liveHandles();
        const host::Image original = patternImage(hostapi::kModeGray16, 12, 9);
        host::Image image = original;
        host::RunOptions options;
        options.handleSuite = variant;
        host::RunResult r = apply(image, "op=invert", options);
        ASSERT_EQ(r.result, 0) << r.error;
        EXPECT_EQ(image.pixels, inverted(original).pixels);
        EXPECT_TRUE(reported("prepare playInfo 2 handles own"));
        // A handle that is not the host's cannot be taken over: nothing is recorded.
        EXPECT_TRUE(reported("putText refused"));
        EXPECT_FALSE(r.recorded);
        // The parameter text it could not dispose is taken back after the run.
        EXPECT_EQ(memory.liveHandles(), handles);
    }
}

TEST_F(RawPluginRun, BuffersStayPutAndEverythingIsReleased) {
    host::HostMemory& memory = host::HostMemory::shared();
    const std::size_t buffers = memory.liveBuffers(), handles = memory.liveHandles();
    host::Image image = patternImage(hostapi::kModeCMYK16, 50, 40);
    ASSERT_EQ(apply(image, "op=invert tile=10,3").result, 0);
    EXPECT_TRUE(reported("scratch kept"));
    EXPECT_EQ(memory.liveBuffers(), buffers);
    EXPECT_EQ(memory.liveHandles(), handles);
    EXPECT_EQ(host::Descriptors::openTokens(), 0u);
}

TEST_F(RawPluginRun, ColourPickerAnswersFromTheCallerOrCancels) {
    host::Image image = patternImage(hostapi::kModeRGB8, 4, 4);
    ASSERT_EQ(apply(image, "pick=1").result, 0);
    // With no pickColor function the host answers as if the user had cancelled, and the plug-in's
    // proposed colour 1 2 3 stays unchanged.
    EXPECT_TRUE(reported("pick -128 1 2 3"));

    std::remove(reportPath().c_str());
    host::RunOptions options;
    // The array is both input and output. Returning true accepts the colour, which reaches the
    // plug-in as result 0 with the new values.
    options.pickColor = [](int16_t rgb[3]) {
        rgb[0] = 10, rgb[1] = 20, rgb[2] = 30;
        return true;
    };
    ASSERT_EQ(apply(image, "pick=1", options).result, 0);
    EXPECT_TRUE(reported("pick 0 10 20 30"));
}

TEST_F(RawPluginRun, TheProgramsColourPickerAnswersFromTheScript) {
    host::Image image = patternImage(hostapi::kModeRGB8, 4, 4);
    host::RunOptions options;
    options.pickColor = host::pickColorOnPlatform;
    platform::Script script;
    // Two answers are queued for three runs, so the last run finds the queue empty and must behave
    // like a cancel.
    script.answerColor(10, 200, 30).answerColorCancel();
    struct Case {
        const char* what;
        const char* expected;
    } cases[] = {
        {"an answer", "pick 0 10 200 30"},
        {"a cancel keeps the colour", "pick -128 1 2 3"},
        {"no answer left keeps the colour", "pick -128 1 2 3"},
    };
    for (const Case& c : cases) {
        std::remove(reportPath().c_str());
        ASSERT_EQ(apply(image, "pick=1", options).result, 0) << c.what;
        EXPECT_TRUE(reported(c.expected)) << c.what;
    }
    // The request that found no answer is counted too. The first entry shows that the plug-in's
    // proposed colour reached the picker as its starting value.
    ASSERT_EQ(script.colorPicks().size(), 3u);
    EXPECT_EQ(script.colorPicks()[0], (platform::Rgb{1, 2, 3}));
}

TEST_F(RawPluginRun, DisplayedPixelsReachTheCallerAsRgb) {
    const host::Image original = patternImage(hostapi::kModeRGB16, 30, 20);
    host::Image image = original;
    std::vector<host::DisplayedPixels> shown;
    host::RunOptions options;
    // The pixels are copied into the vector, so the checks after the run do not depend on data
    // that belonged to the call.
    options.display = [&shown](const host::DisplayedPixels& d) { shown.push_back(d); };
    ASSERT_EQ(apply(image, "display=1", options).result, 0);
    EXPECT_TRUE(reported("display 0"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].x, 5);
    EXPECT_EQ(shown[0].y, 7);
    EXPECT_EQ(shown[0].width, 30);
    EXPECT_EQ(shown[0].height, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(shown[0].rgb[(std::size_t(y) * 30 + x) * 3 + c],
                          host::from16To8(original.sample(x, y, c)));
}

TEST_F(RawPluginRun, ProgressRisesToTheTotal) {
    host::Image image = patternImage(hostapi::kModeGray8, 60, 50);
    std::vector<std::pair<int32_t, int32_t>> steps;
    host::RunOptions options;
    options.progress = [&steps](int32_t done, int32_t total) { steps.emplace_back(done, total); };
    ASSERT_EQ(apply(image, "tile=20,5", options).result, 0);
    // Three entries are needed for the loop below to compare anything; the check also makes back()
    // valid.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.back().first, steps.back().second);
    // Starts at 2, so the first comparison is between the second and third reports and the very
    // first one is not held to the order. Equal neighbours are allowed.
    for (std::size_t i = 2; i < steps.size(); ++i) EXPECT_GE(steps[i].first, steps[i - 1].first);
}

TEST(PluginHost, AboutMakesNoInstance) {
    std::string error;
    host::PluginHost driver(testPlugin().entryPoint(error));
    EXPECT_EQ(driver.about({}), 0);
    EXPECT_EQ(driver.dataWord(), 0);
}

TEST(PluginHost, RefusesAnImageOrSelectionItCannotFilter) {
    std::string error;
    host::PluginHost driver(testPlugin().entryPoint(error));
    host::Image empty;
    EXPECT_NE(driver.run(empty, {}).result, 0);
    host::Image image = patternImage(hostapi::kModeRGB8, 10, 10);
    host::RunOptions options;
    options.haveSelection = true;
    // Lies wholly outside the 10 x 10 image, so nothing would be left to filter. The error has to
    // name the selection, so that the caller can tell this from an unusable image.
    options.selection = {20, 20, 30, 30};
    host::RunResult r = driver.run(image, options);
    EXPECT_NE(r.result, 0);
    EXPECT_NE(r.error.find("selection"), std::string::npos);
}

TEST(DrawIntoSurface, DrawsInsideTheClipRectangleAndTheViewOnly) {
    // A 3 x 2 block of distinct colours.
    host::DisplayedPixels shown;
    shown.width = 3;
    shown.height = 2;
    // Red runs 0, 10, 20 in the upper row and 30, 40, 50 in the lower one, so a wrongly offset
    // source pixel shows up as a wrong colour.
    for (int i = 0; i < 6; ++i) shown.rgb.insert(shown.rgb.end(), {uint8_t(10 * i), 1, 2});
    const uint32_t untouched = 0xDEADBEEF;
    struct Case {
        const char* name;
        int x, y;
        int32_t clipLeft, clipTop, clipRight, clipBottom;
    };
    // Each row gives the block's top left corner and then the clip, whose right and bottom are
    // excluded. With the block at (0, 0) and a clip from (1, 1), only the reds 40 and 50 are
    // drawn, at (1, 1) and (2, 1). With the block at (-2, -1), only its last pixel shows, at (0,
    // 0).
    const Case cases[] = {
        {"inside", 2, 1, 0, 0, 6, 5},
        {"over the clip's left and top", 0, 0, 1, 1, 5, 4},
        {"over the clip's right and bottom", 4, 3, 1, 1, 5, 4},
        {"left of and above the view", -2, -1, 0, 0, 6, 5},
        {"beyond the view", 5, 4, 0, 0, 6, 5},
        {"far outside", 40000, -40000, 0, 0, 6, 5},
        {"a clip larger than the view", 4, 4, -10, -10, 100, 100},
        {"an empty clip", 1, 1, 3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A view of 6 x 5 pixels in rows of 8: the two extra pixels of each row are not its.
        std::vector<uint32_t> pixels(8 * 5, untouched);
        platform::SurfaceView view;
        view.pixels = pixels.data();
        view.rowPixels = 8;
        view.width = 6;
        view.height = 5;
        view.clipLeft = c.clipLeft, view.clipTop = c.clipTop;
        view.clipRight = c.clipRight, view.clipBottom = c.clipBottom;
        shown.x = c.x;
        shown.y = c.y;
        host::drawIntoSurface(view, shown);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x - c.x, sy = y - c.y;
                // The test x < 6 stands apart from the clip because a clip may reach past the
                // view: with the block at (4, 4) and a clip up to 100, column 6 is inside the clip
                // but belongs to the row's spare pixels.
                const bool drawn = x < 6 && x >= c.clipLeft && x < c.clipRight && y >= c.clipTop &&
                                   y < c.clipBottom && sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
                // Red is in bits 16 to 23, green and blue below it, and the top byte is 0: the
                // block's last pixel is 0x00320102. A drawn pixel can therefore never equal the
                // untouched value.
                const uint32_t expected =
                    drawn ? uint32_t(10 * (sy * 3 + sx)) << 16 | 0x0102 : untouched;
                ASSERT_EQ(pixels[std::size_t(y) * 8 + x], expected) << x << "," << y;
            }
    }
    // A view without pixels, or narrower rows than its width, takes nothing.
    platform::SurfaceView none;
    none.width = none.height = none.clipRight = none.clipBottom = 4;
    host::drawIntoSurface(none, shown);
    std::vector<uint32_t> pixels(16, untouched);
    platform::SurfaceView narrow = none;
    // The buffer holds 16 pixels, enough for 4 rows of 4, so a stray write would land inside it
    // and be seen by the comparison.
    narrow.pixels = pixels.data();
    narrow.rowPixels = 3;
    // Moves the block to the view's corner, where it would be visible if the narrow rows were
    // accepted.
    shown.x = shown.y = 0;
    host::drawIntoSurface(narrow, shown);
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, untouched));
}
