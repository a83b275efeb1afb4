// The dialog's side windows through the real host program and real plug-in modules: the about
// box at the about selector (`tintora about`), its news lines opening the browser through the
// desktop's open, and a setting chosen in one plug-in's settings dialog holding in another
// plug-in run later in a new process.
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "platform/Png.h"
#include "support/Environment.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosttest::ProgramRun;

class SideWindowsTest : public ::testing::Test {
protected:
    // A copy of a catalogue plug-in in the scratch folder, so that its state file stays there.
    std::string plugin(const std::string& name) {
        const std::string copy = dir.file(name + ".8bf");
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/" + name + ".8bf", copy);
        return copy;
    }
    std::string script(const std::string& name, const std::string& text) {
        testsupport::writeText(dir.file(name), text);
        return dir.file(name);
    }
    platform::PngImage screenshot(const std::string& path) {
        platform::PngImage shot;
        std::string error;
        EXPECT_TRUE(platform::readPng(path, shot, error)) << error;
        return shot;
    }
    // An 8-bit RGB picture of 250 x 130 to run the filters' dialogs over.
    std::string inputImage() {
        const std::string path = dir.file("in.png");
        std::string error;
        EXPECT_TRUE(host::writeImage(path, hosttest::patternImage(3, 250, 130), error)) << error;
        return path;
    }
    static bool isWhite(const platform::PngImage& shot, int x, int y) {
        return shot.sample(x, y, 0) == 255 && shot.sample(x, y, 1) == 255 &&
               shot.sample(x, y, 2) == 255;
    }

    // Runs `run` with a stand-in for the desktop's open on PATH that notes its arguments.
    template <class Run> ProgramRun withDesktopOpen(Run run) {
        const std::string bin = dir.file("bin");
        std::filesystem::create_directories(bin);
        testsupport::writeText(bin + "/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + noted() + "'\n");
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const EnvironmentValue withStandIn("PATH", (bin + ":" + path).c_str());
        return run();
    }
    // What the desktop's open was given, one argument a line.
    std::string opened() {
        // The browser is not waited for: its note may come a moment later.
        for (int i = 0; i < 200 && !std::filesystem::exists(noted()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return testsupport::readText(noted());
    }
    std::string noted() { return dir.file("opened.txt"); }

    testsupport::RegistryDir dir;
};

TEST_F(SideWindowsTest, AboutWritesAScreenshotOfTheAboutBox) {
    const std::string shot = dir.file("about.png");
    const ProgramRun run = hosttest::runProgram({"about", plugin("Xaltor"), "--screenshot", shot});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const platform::PngImage about = screenshot(shot);
    EXPECT_EQ(about.width, 301u);
    EXPECT_EQ(about.height, 360u);
    // The version line is drawn in grey from x 25 on.
    int grey = 0;
    for (int y = 96; y < 106; ++y)
        for (int x = 25; x < 100; ++x)
            grey += about.sample(x, y, 0) == 128 && about.sample(x, y, 2) == 128;
    EXPECT_GT(grey, 20);
    // Nothing of the run is left beside the screenshot.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.path().filename().string().rfind(".tintora-about", 0) == 0;
    EXPECT_EQ(files, 0);
}

TEST_F(SideWindowsTest, AboutWritesItsScreenshotInTheFormatItsNameAsks) {
    const struct {
        const char* name;
        std::string starts;
    } formats[] = {{"about.jpg", "\xff\xd8\xff"}, {"about.tif", "II*"}, {"about.TIFF", "II*"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string shot = dir.file(f.name);
        const ProgramRun run =
            hosttest::runProgram({"about", plugin("Xaltor"), "--screenshot", shot});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testsupport::readText(shot).rfind(f.starts, 0), 0u);
        host::Image about;
        std::string error;
        ASSERT_TRUE(host::readImage(shot, about, error)) << error;
        EXPECT_EQ(about.width, 301);
        EXPECT_EQ(about.height, 360);
    }
    // An ending tintora writes no format for is refused as apply refuses it, before any work.
    const ProgramRun refused =
        hosttest::runProgram({"about", plugin("Xaltor"), "--screenshot", dir.file("about.bmp")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "tintora: " + dir.file("about.bmp") +
                               ": unknown image format (use .png, .tif or .jpg)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("about.bmp")));
}

// A full disk: the file that could not be written is named, and the run fails as a write does
// (exit 1), not as a script that does not fit the dialog.
TEST_F(SideWindowsTest, AScreenshotThatCannotBeWrittenIsAFailedWriteThatNamesTheFile) {
    const std::string xaltor = plugin("Xaltor"), shot = dir.file("about.png");
    const std::string input = inputImage();
    const std::string steps = script("shots.txt", "screenshot one\nclick 637 452\n");
    ProgramRun about, apply;
    {
        // Far less than a screenshot takes; what the test writes is written before.
        const testsupport::FileSizeLimit full(2048);
        about = hosttest::runProgram({"about", xaltor, "--screenshot", shot});
        apply = hosttest::runProgram({"apply", xaltor, input, dir.file("out.png"), "--dialog",
                                      steps, "--screenshots", dir.file("shots")});
    }
    const std::string tooLarge = std::string(": ") + std::strerror(EFBIG);
    EXPECT_EQ(about.exitCode, 1) << about.err;
    EXPECT_NE(about.err.find("/about.png" + tooLarge + " (the about box's screenshot for " + shot +
                             ", made first in the temporary folder)\n"),
              std::string::npos)
        << about.err;
    EXPECT_EQ(about.err.find("script"), std::string::npos) << about.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_EQ(apply.exitCode, 1) << apply.err;
    EXPECT_EQ(apply.err, "tintora: " + dir.file("shots/one.png") + tooLarge +
                             " (the screenshot of line 1 of " + steps + ")\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

// Without xdg-open or a browser for .htm files, a link says where its page is.
TEST_F(SideWindowsTest, ALinkThatNoProgramOpensSaysWhereThePageIs) {
    std::filesystem::create_directory(dir.file("bin"));
    const EnvironmentValue nothingToOpen("PATH", dir.file("bin").c_str());
    const std::string said = "Error: No program to open the page was found (neither xdg-open nor "
                             "a browser registered for .htm files). The page is at ";
    const ProgramRun news =
        hosttest::runProgram({"about", plugin("Xaltor"), "--dialog",
                              script("about.txt", "click 40 190\nclick 60 130\n")});
    EXPECT_EQ(news.exitCode, 0) << news.err;
    EXPECT_EQ(news.err, said + "https://www.zanovia.example/news?lang=usa&bid=754\n");
    // HELP, then CANCEL.
    const ProgramRun help =
        hosttest::runProgram({"apply", plugin("Xaltor"), inputImage(), dir.file("x.png"),
                              "--dialog", script("help.txt", "click 410 448\nclick 567 452\n")});
    EXPECT_EQ(help.exitCode, 3) << help.err;
    EXPECT_EQ(help.err, said + "file://" + dir.path() + "/doc/index.html\ntintora: cancelled\n");
}

TEST_F(SideWindowsTest, ANewsLineOpensTheNewsPageThroughTheDesktopsOpen) {
    const ProgramRun run = withDesktopOpen([&] {
        return hosttest::runProgram(
            {"about", plugin("Xaltor"), "--dialog",
             script("about.txt", "click 40 190\nscreenshot open\nclick 60 130\n"), "--screenshots",
             dir.file("shots")});
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(opened(), "https://www.zanovia.example/news?lang=usa&bid=754\n");
    // The box stayed open after the news line, and the click on the rights line closed it.
    EXPECT_EQ(screenshot(dir.file("shots/open.png")).width, 301u);
}

// HELP opens the page beside the plug-in however deep its folder lies.
TEST_F(SideWindowsTest, HelpOpensThePageOfAPlugInInAFolderOfAnyDepth) {
    std::string folder = dir.path();
    while (folder.size() < 1100) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/Xaltor.8bf";
    std::filesystem::copy_file(plugin("Xaltor"), copy);
    const std::string input = inputImage();
    // HELP, then CANCEL.
    const ProgramRun run = withDesktopOpen([&] {
        return hosttest::runProgram({"apply", copy, input, dir.file("x.png"), "--dialog",
                                     script("help.txt", "click 410 448\nclick 567 452\n")});
    });
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(opened(), "file://" + folder + "/doc/index.html\n");
}

TEST_F(SideWindowsTest, AScriptThatEndsWhileTheAboutBoxIsOpenFails) {
    const ProgramRun run = hosttest::runProgram(
        {"about", plugin("Xaltor"), "--dialog", script("short.txt", "move 5 5\n")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the script ended while the about box was open"), std::string::npos)
        << run.err;
    const ProgramRun extra = hosttest::runProgram(
        {"about", plugin("Xaltor"), "--dialog", script("long.txt", "click 5 5\nclick 5 5\n")});
    EXPECT_EQ(extra.exitCode, 0) << extra.err;
    EXPECT_NE(extra.err.find("the steps from line 2 on were not needed"), std::string::npos)
        << extra.err;
}

TEST_F(SideWindowsTest, HistoInADialogScriptShowsTheHistogramWindowAndAClickClosesIt) {
    const std::string input = inputImage();
    // The single preview's HISTO button at (544, 56) of the main window.
    const ProgramRun run = hosttest::runProgram(
        {"apply", plugin("Xaltor"), input, dir.file("x.png"), "--dialog",
         script("histo.txt", "click 551 62\nscreenshot histogram\nclick 150 90\nscreenshot main\n"
                             "click 637 452\n"),
         "--screenshots", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const platform::PngImage histogram = screenshot(dir.file("histogram.png"));
    EXPECT_EQ(histogram.width, 336u);
    EXPECT_EQ(histogram.height, 332u);
    // Bars stand on the bottom row of the upper view.
    int bars = 0;
    for (int x = 38; x < 38 + 256; ++x) bars += !isWhite(histogram, x, 32 + 109);
    EXPECT_GT(bars, 10);
    EXPECT_EQ(screenshot(dir.file("main.png")).width, 670u);
}

TEST_F(SideWindowsTest, ASettingChosenInOnePlugInHoldsInAnotherInANewProcess) {
    const std::string input = inputImage();
    // Xaltor: SETTINGS, "Dual Preview Mode", the settings' OK, then the dialog's OK.
    const ProgramRun chosen = hosttest::runProgram(
        {"apply", plugin("Xaltor"), input, dir.file("x.png"), "--dialog",
         script("choose.txt", "click 68 440\nclick 85 85\nclick 324 249\nclick 637 452\n")});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    // Harnol, later: its settings dialog shows the choice.
    const ProgramRun read = hosttest::runProgram(
        {"apply", plugin("Harnol"), input, dir.file("h.png"), "--dialog",
         script("look.txt", "click 68 440\nscreenshot settings\nclick 271 249\nclick 637 452\n"),
         "--screenshots", dir.path()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const platform::PngImage settings = screenshot(dir.file("settings.png"));
    // A checked radio has a dot in its middle: "Dual Preview Mode", and the first option of the
    // real-time group, which nobody changed.
    EXPECT_TRUE(isWhite(settings, 39 + 4, 63 + 4));
    EXPECT_FALSE(isWhite(settings, 39 + 4, 81 + 4));
    EXPECT_FALSE(isWhite(settings, 39 + 4, 120 + 4));
    EXPECT_TRUE(isWhite(settings, 39 + 4, 140 + 4));
}

} // namespace
