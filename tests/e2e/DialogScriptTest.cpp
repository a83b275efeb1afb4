// The test plug-in's dialog driven by a script through the real host program: `tintora apply
// --dialog`. The dialog shows the image through the host at (10, 10), point-sampled to fit 120
// pixels; OK is at (200, 150), Cancel at (120, 150) and a colour swatch at (10, 150), each 60 x 24.
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "platform/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosttest::ProgramRun;

// OK spans x 200 to 259 and y 150 to 173, so (230, 160) falls well inside it. The newline makes
// each constant a whole script line, so they can be joined freely and still count as one line each
// in the messages checked below.
const char* const kClickOk = "click 230 160\n";
const char* const kClickSwatch = "click 40 160\n";

// Gives each test a folder with its own copy of the plug-in and a patterned input picture. Every
// run() in a test shares script.txt and out.png, so wroteOutput() says something about the latest
// run only while no earlier run in that test has left an output.
class DialogScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = dir.file("TestFilter.8bf");
        std::filesystem::copy_file(TEST_FILTER_PLUGIN, plugin);
        input = dir.file("in.png");
        image.allocate(250, 130, hostapi::kModeRGB8, 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Red is simply the column, 0 to 249, so a picture shifted sideways or sampled at
                // the wrong step does not compare equal.
                image.setSample(x, y, 0, uint32_t(x));
                image.setSample(x, y, 1, uint32_t(2 * y));
                // The remainder keeps the product within 8 bits: at (20, 13) it is 260 % 251 = 9.
                image.setSample(x, y, 2, uint32_t((x * y) % 251));
            }
        std::string error;
        EXPECT_TRUE(host::writeImage(input, image, error)) << error;
    }

    // Runs apply with the script; out.png is the output.
    ProgramRun run(const std::string& script, std::vector<std::string> options = {}) {
        // Overwrites the script of the run before. The path stays the same, which lets the tests
        // spell out the whole error message that names it.
        testsupport::writeText(dir.file("script.txt"), script);
        std::vector<std::string> args = {"apply",  plugin,     input,
                                         output(), "--dialog", dir.file("script.txt")};
        args.insert(args.end(), options.begin(), options.end());
        return hosttest::runProgram(args);
    }
    std::string output() const { return dir.file("out.png"); }
    bool wroteOutput() const { return std::filesystem::exists(output()); }

    // EXPECT, because ASSERT cannot be used in a function that returns a value: a file that cannot
    // be read fails the test, but the caller still gets an image and goes on.
    host::Image read(const std::string& path) {
        host::Image out;
        std::string error;
        EXPECT_TRUE(host::readImage(path, out, error)) << error;
        return out;
    }
    platform::PngImage screenshot(const std::string& path) {
        platform::PngImage shot;
        std::string error;
        EXPECT_TRUE(platform::readPng(path, shot, error)) << error;
        return shot;
    }
    // All three channels come back as one value, so one comparison covers the pixel and a failure
    // prints all of it.
    static std::vector<int> rgbAt(const platform::PngImage& shot, int x, int y) {
        return {shot.sample(x, y, 0), shot.sample(x, y, 1), shot.sample(x, y, 2)};
    }

    testsupport::RegistryDir dir;
    std::string plugin, input;
    host::Image image;
};

} // namespace

TEST_F(DialogScriptTest, OkWritesWhatTheRecordedParametersGive) {
    const std::string record = dir.file("record.txt");
    ProgramRun ok = run(kClickOk, {"--record", record});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const host::Image confirmed = read(output());
    const std::string blob = testsupport::readText(record);
    EXPECT_EQ(blob.substr(0, 4), "xift");

    // The replay has no dialog: the recorded text alone must lead to the same pixels. It writes to
    // its own file, apart from the dialog's output.
    ProgramRun replay =
        hosttest::runProgram({"apply", plugin, input, dir.file("replay.png"), "--params", blob});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(read(dir.file("replay.png")).pixels == confirmed.pixels);
    EXPECT_TRUE(confirmed.pixels == image.pixels); // the defaults copy

    // Parameters given with the dialog are the ones it opens on: here an inversion, which
    // Enter confirms.
    std::filesystem::remove(output());
    // The first output has just been removed, so the picture read below can only come from this
    // run.
    ok = run("key Enter\n", {"--params", "xift Parameter0 1 "});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const host::Image inverted = read(output());
    // Red at (3, 4) is 3, so the inverted sample is 252.
    EXPECT_EQ(inverted.sample(3, 4, 0), 255u - image.sample(3, 4, 0));
}

TEST_F(DialogScriptTest, CancelAndEscapeWriteNothing) {
    // The second script clicks Cancel, which spans x 120 to 179 and y 150 to 173.
    for (const char* script : {"key Escape\n", "click 150 160\n"}) {
        SCOPED_TRACE(script);
        // A record is asked for as well, so that its absence below means something.
        const ProgramRun cancelled = run(script, {"--record", dir.file("record.txt")});
        EXPECT_EQ(cancelled.exitCode, 3);
        EXPECT_EQ(cancelled.err, "tintora: cancelled\n");
        EXPECT_FALSE(wroteOutput());
        EXPECT_FALSE(std::filesystem::exists(dir.file("record.txt")));
    }
}

TEST_F(DialogScriptTest, AScriptThatEndsWhileTheDialogIsOpenWritesNothing) {
    // Moving the pointer presses nothing, so the steps run out with the dialog still waiting.
    const ProgramRun early = run("move 5 5\n");
    EXPECT_EQ(early.exitCode, 2);
    EXPECT_NE(early.err.find("the script ended while the dialog was open"), std::string::npos)
        << early.err;
    EXPECT_FALSE(wroteOutput());
    // A script of comments alone holds no step at all and must end the same way, not confirm the
    // defaults.
    const ProgramRun empty = run("# nothing to do\n");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_FALSE(wroteOutput());
}

TEST_F(DialogScriptTest, ScriptErrorsNameTheirLine) {
    const ProgramRun unreadable = run("click 1 2\nclick 230\n");
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_EQ(unreadable.err,
              "tintora: " + dir.file("script.txt") + ": line 2: expected click X Y [left|right]\n");
    EXPECT_FALSE(wroteOutput());
    // A step that cannot be carried out cancels the dialog.
    const ProgramRun failed = run("\ntype \xC3\xA9\n" + std::string(kClickOk));
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_NE(failed.err.find("line 2: \"\xC3\xA9\" has a character that no key types"),
              std::string::npos)
        << failed.err;
    EXPECT_FALSE(wroteOutput());
    // So does a step after which the dialog's message loop does not settle.
    const ProgramRun flooded = run("\ntype " + std::string(300000, '1') + "\n" + kClickOk);
    EXPECT_EQ(flooded.exitCode, 2);
    EXPECT_EQ(flooded.err, "tintora: " + dir.file("script.txt") +
                               ": line 2: the message loop does not settle\n");
    EXPECT_FALSE(wroteOutput());
    // Steps after the dialog closed are reported, and the output is written.
    const ProgramRun leftOver = run(std::string(kClickOk) + "click 1 1\n");
    EXPECT_EQ(leftOver.exitCode, 0) << leftOver.err;
    EXPECT_NE(leftOver.err.find("the steps from line 2 on were not needed"), std::string::npos)
        << leftOver.err;
    EXPECT_TRUE(wroteOutput());
}

TEST_F(DialogScriptTest, AScreenshotShowsThePixelsTheHostDrewIntoTheDialog) {
    // Neither folder exists yet, so the run has to create both levels.
    const std::string folder = dir.file("shots/new");
    const ProgramRun shot =
        run("screenshot open\nscreenshot-screen screen\n" + std::string(kClickOk),
            {"--screenshots", folder});
    ASSERT_EQ(shot.exitCode, 0) << shot.err;
    const platform::PngImage window = screenshot(folder + "/open.png");
    // The sizes are asserted, not just expected, because the loop below reads up to (92, 52) and
    // must stay inside the picture.
    ASSERT_EQ(window.width, 300u);
    ASSERT_EQ(window.height, 190u);
    // 250 pixels across fit 120 at every third pixel: 83 x 43 sampled pixels.
    for (int j = 0; j < 43; ++j)
        for (int i = 0; i < 83; ++i)
            ASSERT_EQ(rgbAt(window, 10 + i, 10 + j),
                      (std::vector<int>{int(image.sample(3 * i, 3 * j, 0)),
                                        int(image.sample(3 * i, 3 * j, 1)),
                                        int(image.sample(3 * i, 3 * j, 2))}))
                << i << "," << j;
    // The image fills columns 10 to 92, as 250 / 3 gives 83 whole steps, so column 93 is the first
    // that shows the dialog's own grey.
    EXPECT_EQ(rgbAt(window, 10 + 83, 10), (std::vector<int>{60, 60, 60})); // beyond the image
    // The whole screen is captured here, hence 1024 across and not the dialog's 300.
    EXPECT_EQ(screenshot(folder + "/screen.png").width, 1024u);
}

TEST_F(DialogScriptTest, ARefusedRegionLeavesTheDialogWorkingAndOkStillFilters) {
    const ProgramRun refused = run("screenshot open\n" + std::string(kClickOk),
                                   {"--screenshots", dir.path(), "--refuse-regions"});
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    // (20, 20) lies 10 pixels into the preview, where the image would show its sample (30, 30):
    // red 30, green 60, blue 147. The even grey therefore cannot be the image.
    EXPECT_EQ(rgbAt(screenshot(dir.file("open.png")), 20, 20), (std::vector<int>{128, 128, 128}));
    EXPECT_TRUE(read(output()).pixels == image.pixels);
}

TEST_F(DialogScriptTest, TheColourPickerAnswersFromTheScriptInOrder) {
    std::ostringstream script;
    // All the answers stand before the first click, so they wait in a queue and each click on the
    // swatch takes the next one.
    script << "answer-color 10 20 30\nanswer-color-cancel\nanswer-color 200 100 50\n";
    for (const char* name : {"a", "b", "c", "d"})
        script << kClickSwatch << "screenshot " << name << "\n";
    script << kClickOk;
    const ProgramRun picked = run(script.str(), {"--screenshots", dir.path()});
    ASSERT_EQ(picked.exitCode, 0) << picked.err;
    // The second click meets the cancel and keeps the first colour. The fourth finds no answer
    // left and keeps the third click's colour.
    const std::vector<std::vector<int>> expected = {
        {10, 20, 30}, {10, 20, 30}, {200, 100, 50}, {200, 100, 50}};
    const char* names[] = {"a", "b", "c", "d"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rgbAt(screenshot(dir.file(std::string(names[k]) + ".png")), 40, 160), expected[k])
            << names[k];
}

// An answer line is taken in its turn: the swatch clicked before it keeps its colour, the one
// clicked after it gets the answer.
TEST_F(DialogScriptTest, TheColourPickerTakesAnAnswerOnlyAfterItsLine) {
    const std::string script = std::string(kClickSwatch) + "screenshot before\n" +
                               "answer-color 10 20 30\n" + kClickSwatch + "screenshot after\n" +
                               kClickOk;
    const ProgramRun picked = run(script, {"--screenshots", dir.path()});
    ASSERT_EQ(picked.exitCode, 0) << picked.err;
    // Only a difference from the later answer is checked, so the test does not depend on the
    // swatch's starting colour.
    EXPECT_NE(rgbAt(screenshot(dir.file("before.png")), 40, 160), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(rgbAt(screenshot(dir.file("after.png")), 40, 160), (std::vector<int>{10, 20, 30}));
}
