// A catalogue plug-in's whole dialog on the sample photograph, worked through `tintora apply
// --dialog` as a person would: what OK writes, what Cancel leaves, and what the previews show.
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "platform/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::ProgramRun;

// Xaltor's dialog: the Brightness slider's thumb, OK, PLUS of the single view, and where that
// view starts in the window.
const char* const kMoveSlider = "drag 78 302 150 302\n";
const char* const kOk = "click 637 452\n";
const char* const kPlus = "click 610 62\n";
constexpr int kViewX = 272 + 2, kViewY = 55 + 15;

class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = dir.file("Xaltor.8bf");
        std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/Xaltor.8bf", plugin);
        photo = std::string(TINTORA_SOURCE_DIR_PATH) + "/resources/samples/coffee.png";
    }

    ProgramRun dialog(const std::string& script, std::vector<std::string> options = {}) {
        testsupport::writeText(dir.file("script.txt"), script);
        std::vector<std::string> args = {"apply",  plugin,     photo,
                                         output(), "--dialog", dir.file("script.txt")};
        args.insert(args.end(), options.begin(), options.end());
        return hosttest::runProgram(args);
    }
    std::string output() const { return dir.file("out.png"); }

    host::Image read(const std::string& path) {
        host::Image out;
        std::string error;
        EXPECT_TRUE(host::readImage(path, out, error)) << error;
        return out;
    }
    // The pixels the recorded blob gives without a dialog.
    host::Image replay(const std::string& blob, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"apply",    plugin, photo, dir.file("replay.png"),
                                         "--params", blob};
        args.insert(args.end(), options.begin(), options.end());
        const ProgramRun run = hosttest::runProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return read(dir.file("replay.png"));
    }

    testsupport::RegistryDir dir;
    std::string plugin, photo;
};

TEST_F(MainDialogTest, ASliderMovedAndOkGiveThePixelsOfTheRecordedParameters) {
    const std::string record = dir.file("record.txt");
    const ProgramRun run = dialog(std::string(kMoveSlider) + kOk, {"--record", record});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string blob = testsupport::readText(record);
    // Brightness (Parameter2, 20 by default) followed the drag.
    EXPECT_NE(blob.find("Parameter2 56 "), std::string::npos) << blob;
    EXPECT_TRUE(read(output()).pixels == replay(blob).pixels);
}

TEST_F(MainDialogTest, EscapeCancelsAndWritesNothing) {
    // The slider's field took the focus with the drag: the first Escape takes it away.
    const ProgramRun run = dialog(std::string(kMoveSlider) + "key Escape\nkey Escape\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "tintora: cancelled\n");
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(MainDialogTest, WithEveryRegionRefusedTheDialogStillOpensAndOkStillFilters) {
    const std::string record = dir.file("record.txt");
    const ProgramRun run =
        dialog(std::string(kMoveSlider) + kOk, {"--refuse-regions", "--record", record});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(read(output()).pixels == replay(testsupport::readText(record)).pixels);
}

// The single view fits the 600 x 400 photograph at 1:2; two PLUS make it 2:1, where the view
// keeps the middle of the image: its pixel (u, v) is image pixel (212 + u / 2, 110 + v / 2).
TEST_F(MainDialogTest, AZoomedInViewShowsTheFilteredPixelsEnlarged) {
    const std::string shots = dir.file("shots");
    const ProgramRun run =
        dialog(std::string(kMoveSlider) + kPlus + kPlus + "screenshot zoomed\n" + kOk,
               {"--screenshots", shots});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const host::Image filtered = read(output());
    platform::PngImage shot;
    std::string error;
    ASSERT_TRUE(platform::readPng(shots + "/zoomed.png", shot, error)) << error;
    int mismatches = 0;
    for (int v = 0; v < 360; ++v)
        for (int u = 0; u < 350; ++u)
            for (int c = 0; c < 3; ++c)
                mismatches += shot.sample(uint32_t(kViewX + u), uint32_t(kViewY + v), c) !=
                              filtered.sample(212 + u / 2, 110 + v / 2, c);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
