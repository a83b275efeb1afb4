// The information strip, the configuration slots and the preset files of Xaltor.8bf, worked by
// dialog scripts through the real host program: a slot set in one run is named and usable in
// the next, and a preset saved from the dialog plays back as the same pixels.
#include "PluginRun.h"
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "platform/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// In the window: SHOWMORE, OK, SAVE, slot 0's SET and USE in the strip below the main screen.
const char* const kShowMore = "click 68 456\n";
const char* const kOk = "click 637 452\n";
const char* const kSave = "click 299 452\n";
const char* const kSetSlot0 = "click 18 489\n";
const char* const kUseSlot0 = "click 35 489\n";
// The panel's lowest slider, Nudge Colors (50 at first): its thumb's middle, dragged along.
std::string dragSlider(int dx) {
    return "drag 138 369 " + std::to_string(138 + dx) + " 369\n";
}

class SlotsThroughTintora : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = dir.file("Xaltor.8bf");
        std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
        input = dir.file("in.png");
        std::string error;
        EXPECT_TRUE(host::writeImage(input, huesPicture(), error)) << error;
    }

    // A menu run worked by the script; the output and the recorded blob are named after `name`.
    hosttest::ProgramRun dialogRun(const std::string& name, const std::string& script) {
        testsupport::writeText(dir.file(name + ".txt"), script);
        return hosttest::runProgram({"apply", plugin, input, dir.file(name + ".png"), "--dialog",
                                     dir.file(name + ".txt"), "--screenshots", dir.path(),
                                     "--record", dir.file(name + ".blob")});
    }

    host::Image read(const std::string& name) {
        host::Image out;
        std::string error;
        EXPECT_TRUE(host::readImage(dir.file(name + ".png"), out, error)) << error;
        return out;
    }
    std::string recorded(const std::string& name) {
        return testsupport::readText(dir.file(name + ".blob"));
    }

    testsupport::RegistryDir dir;
    std::string plugin, input;
};

TEST_F(SlotsThroughTintora, ASlotSetInOneRunIsNamedAndUsableInTheNext) {
    // Run 1: a slider moved, then slot 0 set under a typed name.
    const hosttest::ProgramRun first =
        dialogRun("first", dragSlider(40) + kShowMore + "answer-text Portrait\n" + kSetSlot0 + kOk);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string state = testsupport::readText(dir.file("Xaltor.cfg"));
    EXPECT_NE(state.find("\"Portrait\""), std::string::npos) << state;
    EXPECT_NE(state.find(recorded("first")), std::string::npos) << state;

    // Run 2 opens on the defaults; the strip names slot 0 and its USE brings the values back.
    const hosttest::ProgramRun plain = dialogRun("plain", kOk);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_NE(recorded("plain"), recorded("first"));
    const hosttest::ProgramRun second =
        dialogRun("second", std::string(kShowMore) + "screenshot strip\n" + kUseSlot0 + kOk);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(recorded("second"), recorded("first"));
    EXPECT_TRUE(read("second").pixels == read("first").pixels);

    // The name is drawn in the strip: dark text pixels where the first slot's name lies.
    platform::PngImage shot;
    std::string error;
    ASSERT_TRUE(platform::readPng(dir.file("strip.png"), shot, error)) << error;
    ASSERT_EQ(shot.height, 540u);
    int dark = 0;
    for (int y = 478 + 4; y < 478 + 4 + 10; ++y)
        for (int x = 48; x < 48 + 60; ++x)
            dark += shot.sample(x, y, 0) < 100 && shot.sample(x, y, 1) < 100 &&
                    shot.sample(x, y, 2) < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(SlotsThroughTintora, APresetSavedFromTheDialogPlaysBackAsTheSamePixels) {
    const std::string preset = dir.file("mine.zan");
    const hosttest::ProgramRun saved =
        dialogRun("saved", dragSlider(-50) + "answer-file " + preset + "\n" + kSave + kOk);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The preset is the recorded blob without its terminator.
    EXPECT_EQ(testsupport::readText(preset), recorded("saved"));

    const hosttest::ProgramRun replay = hosttest::runProgram(
        {"apply", plugin, input, dir.file("replayed.png"), "--preset", preset});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(read("replayed").pixels == read("saved").pixels);
    EXPECT_FALSE(read("saved").pixels == huesPicture().pixels);
}

} // namespace
