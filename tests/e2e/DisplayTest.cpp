// A dialog or about box without a script is for a person at the display: tintora finds it in
// DISPLAY and puts the plug-in's windows there, or says in one line that there is none.
#include "PluginRun.h"
#include "host/DialogInput.h"
#include "host/PluginModule.h"
#include "platform/Png.h"
#include "platform/Screenshot.h"
#include "platform/Surface.h"
#include "platform/WindowControl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/XServer.h" // last: Xlib's macros

namespace {

using hosttest::ProgramRun;
using testsupport::XDriver;

// tintora started in the background, for a person (the driver) to work its windows.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& errPath,
               const hosttest::ProgramSetUp& setUp = {})
        : pid_(hosttest::startProgram(args, "/dev/null", errPath, setUp)) {}
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code, or -1 when the program has not ended within the time (it is then ended).
    int wait(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // Stops the program where it is, as SIGSTOP does; false when it has ended already.
    bool pause() {
        int status = 0;
        return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0 &&
               ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    void resume() { ::kill(pid_, SIGCONT); }

private:
    pid_t pid_ = 0;
};

// Waits until `found` answers true, asking every 50 ms; false after `seconds`.
bool waitFor(int seconds, const std::function<bool()>& found) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (found()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The topmost shown top-level window that `wanted` answers true for, or 0.
unsigned long shownWindowWhere(XDriver& driver,
                               const std::function<bool(unsigned long window)>& wanted) {
    ::Window root = DefaultRootWindow(driver.display()), parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(driver.display(), root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = count; i > 0 && found == 0; --i)
        if (driver.attributes(children[i - 1]).viewable && wanted(children[i - 1]))
            found = children[i - 1];
    if (children != nullptr) XFree(children);
    return found;
}

// The shown top-level window of that size, or 0.
unsigned long shownWindowOfSize(XDriver& driver, int width, int height) {
    return shownWindowWhere(driver, [&](unsigned long window) {
        const XDriver::Attributes a = driver.attributes(window);
        return a.width == width && a.height == height;
    });
}

// The shown top-level window of that name, or 0.
unsigned long shownWindowNamed(XDriver& driver, const std::string& name) {
    return shownWindowWhere(driver,
                            [&](unsigned long window) { return driver.name(window) == name; });
}

// Where the window shows that colour: the middle of its pixels of it, or (-1, -1).
std::pair<int, int> placeOfColour(XDriver& driver, unsigned long window, uint32_t rgb) {
    const XDriver::Attributes a = driver.attributes(window);
    const std::vector<uint32_t> pixels = driver.pixels(window, a.width, a.height);
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < a.height && !pixels.empty(); ++y)
        for (int x = 0; x < a.width; ++x)
            if (pixels[std::size_t(y) * std::size_t(a.width) + std::size_t(x)] == rgb) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count < 50) return {-1, -1};
    return {int(sumX / count), int(sumY / count)};
}

// A window's pixels as a PNG under the build's screenshots, for people to look at.
void saveShown(XDriver& driver, unsigned long window, const std::string& name) {
    const XDriver::Attributes a = driver.attributes(window);
    const std::vector<uint32_t> pixels = driver.pixels(window, a.width, a.height);
    if (pixels.empty()) return;
    platform::Surface picture(a.width, a.height, 0);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            picture.setPixel(x, y, pixels[std::size_t(y) * std::size_t(a.width) + std::size_t(x)]);
    const std::string folder =
        std::string(std::getenv("TINTORA_BUILD_DIR")) + "/tests/e2e/screenshots";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(platform::saveSurfacePng(picture, folder + "/" + name + ".png", error)) << error;
}

constexpr uint32_t rgbOf(int r, int g, int b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

constexpr int mainWidth = 670, mainHeight = 480;

} // namespace

TEST(DialogInput, AScriptComesFirstThenTheDisplay) {
    struct Case {
        bool script;
        const char* display;
        bool chosen;
        host::DialogInput input;
    };
    const Case cases[] = {
        {true, nullptr, true, host::DialogInput::script},
        {true, ":0", true, host::DialogInput::script},
        {false, ":0", true, host::DialogInput::display},
        {false, "", false, {}},
        {false, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        host::DialogInput input{};
        std::string error;
        EXPECT_EQ(host::chooseDialogInput(c.script, c.display, input, error), c.chosen);
        if (c.chosen)
            EXPECT_EQ(input, c.input);
        else
            EXPECT_EQ(error, "no display (set DISPLAY) and no script given");
    }
}

TEST(DialogOnTheDisplay, WithoutADisplayTintoraSaysSoInOneLineAndWritesNothing) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(host::writeImage(dir.file("in.png"),
                                 hosttest::patternImage(hostapi::kModeRGB8, 20, 10, 0), error));
    const std::string out = dir.file("out.png");
    const EnvironmentValue noDisplay("DISPLAY", nullptr);
    const std::vector<std::vector<std::string>> commands = {
        {"apply", XALTOR_PLUGIN, dir.file("in.png"), out, "--dialog"},
        {"apply", XALTOR_PLUGIN, dir.file("in.png"), out, "--dialog", "--mode", "rgb16"},
        {"about", XALTOR_PLUGIN},
    };
    for (const auto& args : commands) {
        const ProgramRun run = hosttest::runProgram(args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(run.err, "tintora: no display (set DISPLAY) and no script given\n");
        EXPECT_FALSE(std::ifstream(out).good());
    }
    // A display that cannot be reached ends the run before the plug-in is called, told as a
    // missing display is: one line that names it, exit 2.
    const char* const unreachable[] = {":99999", "garbage", ":99999.5"};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string name = unreachable[i];
        const EnvironmentValue nowhere("DISPLAY", name.c_str());
        const ProgramRun run = hosttest::runProgram(commands[i]);
        EXPECT_EQ(run.exitCode, 2) << name << " " << commands[i][0];
        EXPECT_EQ(run.err, "tintora: cannot open the X display \"" + name + "\"\n");
        EXPECT_FALSE(std::ifstream(out).good());
    }
}

TEST(DialogOnTheDisplay, APluginsWindowsGoToTheDisplayItIsGiven) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    std::string error;
    host::PluginModule plugin;
    ASSERT_TRUE(plugin.load(XALTOR_PLUGIN, error)) << error;
    const platform::WindowControl* control = plugin.windowControl();
    ASSERT_NE(control, nullptr);
    char why[64] = "";
    EXPECT_EQ(control->useDisplay(server.name().c_str(), why, sizeof why), 0) << why;
    EXPECT_EQ(control->useDisplay(":99999", why, sizeof why), -1);
    EXPECT_EQ(std::string(why), "cannot open the X display \":99999\"");
    // A message cut to the caller's buffer keeps its terminator.
    char small[8];
    EXPECT_EQ(control->useDisplay(":99999", small, sizeof small), -1);
    EXPECT_EQ(std::string(small), "cannot ");
    // A module without a window system of its own has no control.
    host::PluginModule raw;
    ASSERT_TRUE(raw.load(RAW_TEST_PLUGIN, error)) << error;
    EXPECT_EQ(raw.windowControl(), nullptr);
}

// The filter dialog for a person: it appears on the display, the first slider of the panel is
// dragged and OK clicked through the server; the result is what the recorded parameters give.
// Escape cancels: exit code 3, nothing written.
TEST(DialogOnTheDisplay, APersonDragsASliderAndConfirmsOrCancels) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    testsupport::RegistryDir dir;
    const std::string plugin = dir.file("Xaltor.8bf");
    std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
    const std::string in = samplePhotoPath(), out = dir.file("out.png");
    const std::string record = dir.file("record.zan"), err = dir.file("err.txt");
    // The picture with the default parameters, before the dialog keeps anything.
    ASSERT_EQ(hosttest::runProgram({"apply", plugin, in, dir.file("plain.png")}).exitCode, 0);
    const EnvironmentValue display("DISPLAY", server.name().c_str());

    unsigned long window = 0;
    int left = 0, top = 0;
    const auto open = [&] {
        window = 0;
        ASSERT_TRUE(waitFor(120, [&] {
            window = shownWindowOfSize(driver, mainWidth, mainHeight);
            return window != 0;
        })) << testsupport::readText(err);
        const XDriver::Attributes a = driver.attributes(window);
        left = a.x;
        top = a.y;
    };
    {
        Background run({"apply", plugin, in, out, "--dialog", "--record", record}, err);
        open();
        // The slider's thumb, as a person sees it: the topmost yellow mark in the panel.
        int thumbX = -1, thumbY = -1;
        ASSERT_TRUE(waitFor(120, [&] {
            const std::vector<uint32_t> pixels = driver.pixels(window, mainWidth, mainHeight);
            for (int y = 90; y < 399 && thumbX < 0 && !pixels.empty(); ++y)
                for (int x = 10; x < 270 && thumbX < 0; ++x)
                    if (pixels[std::size_t(y * mainWidth + x)] == 0xE6E600) thumbX = x, thumbY = y;
            return thumbX >= 0;
        }));
        driver.move(left + thumbX, top + thumbY + 3);
        driver.press();
        for (int dx = 4; dx <= 40; dx += 4) driver.move(left + thumbX + dx, top + thumbY + 3);
        driver.release();
        // What the person sees, for people to look at.
        driver.wait(300);
        const std::vector<uint32_t> screen =
            driver.pixels(DefaultRootWindow(driver.display()), testsupport::XServer::width,
                          testsupport::XServer::height);
        platform::Surface picture(testsupport::XServer::width, testsupport::XServer::height, 0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, screen[std::size_t(y * picture.width() + x)]);
        const std::string folder =
            std::string(std::getenv("TINTORA_BUILD_DIR")) + "/tests/e2e/screenshots";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(platform::saveSurfacePng(picture, folder + "/display-main-window.png", error))
            << error;
        driver.click(left + 613 + 24, top + 440 + 12); // OK
        ASSERT_EQ(run.wait(120), 0) << testsupport::readText(err);
    }
    // The recorded parameters give the same picture, and they are not the defaults.
    const ProgramRun replay =
        hosttest::runProgram({"apply", plugin, in, dir.file("replay.png"), "--preset", record});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    host::Image shown, replayed, plain;
    std::string error;
    ASSERT_TRUE(host::readImage(out, shown, error)) << error;
    ASSERT_TRUE(host::readImage(dir.file("replay.png"), replayed, error)) << error;
    EXPECT_EQ(shown.pixels, replayed.pixels);
    ASSERT_TRUE(host::readImage(dir.file("plain.png"), plain, error)) << error;
    EXPECT_NE(shown.pixels, plain.pixels);

    // Escape cancels.
    const std::string cancelled = dir.file("cancelled.png");
    Background run({"apply", plugin, in, cancelled, "--dialog"}, err);
    open();
    driver.key(XK_Escape);
    EXPECT_EQ(run.wait(120), 3) << testsupport::readText(err);
    EXPECT_EQ(testsupport::readText(err), "tintora: cancelled\n");
    EXPECT_FALSE(std::filesystem::exists(cancelled));
}

namespace {

constexpr int settingsWidth = 362, settingsHeight = 274;

// Xaltor's dialog on an X server of the test's own, worked by a person (the driver) and by the
// window manager's requests, over a small picture.
class DialogOnX : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
        std::string error;
        ASSERT_TRUE(
            host::writeImage(input, hosttest::patternImage(hostapi::kModeRGB8, 250, 130), error))
            << error;
    }
    // Starts the dialog on the server for a person; OUT is out.png, with --record.
    std::unique_ptr<Background> start(const testsupport::XServer& server) {
        return start(server, input);
    }
    std::unique_ptr<Background> start(const testsupport::XServer& server,
                                      const std::string& picture,
                                      const hosttest::ProgramSetUp& setUp = {}) {
        const EnvironmentValue display("DISPLAY", server.name().c_str());
        return std::make_unique<Background>(
            std::vector<std::string>{"apply", plugin, picture, out, "--dialog", "--record", record},
            err, setUp);
    }
    // The shown window of that size, once it is there; 0 after a while.
    unsigned long shown(XDriver& driver, int width, int height) {
        unsigned long window = 0;
        waitFor(60, [&] { return (window = shownWindowOfSize(driver, width, height)) != 0; });
        return window;
    }
    // Whether the window is gone from the screen within a while.
    static bool goes(XDriver& driver, unsigned long window) {
        return waitFor(20, [&] { return !driver.attributes(window).viewable; });
    }
    static void clickIn(XDriver& driver, unsigned long window, int x, int y) {
        const XDriver::Attributes a = driver.attributes(window);
        driver.click(a.x + x, a.y + y);
    }
    // SETTINGS pressed in the dialog: the settings dialog once it is shown, else 0.
    unsigned long openSettings(XDriver& driver, unsigned long window) {
        clickIn(driver, window, 18 + 50, 432 + 8);
        return shown(driver, settingsWidth, settingsHeight);
    }
    // Nothing of the run is left in the folder: no output, no hidden temporary.
    void expectNothingLeft() {
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(record));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
    std::string said() { return testsupport::readText(err); }

    testsupport::RegistryDir dir;
    const std::string plugin = dir.file("Xaltor.8bf"), input = dir.file("in.png"),
                      out = dir.file("out.png"), record = dir.file("record.zan"),
                      err = dir.file("err.txt");
};

} // namespace

// The dialog opens centred on the screen that shows it, below the panels that the window
// manager keeps free, and every window goes by a name in the window lists.
TEST_F(DialogOnX, TheDialogStandsOnTheScreenThatShowsItAndEveryWindowIsNamed) {
    struct Case {
        const char* name;
        bool panel; // a panel of 100 rows at the top of the screen
        int left, top;
    };
    for (const Case& c :
         {Case{"the whole screen", false, 65, 60}, Case{"a top panel", true, 65, 100}}) {
        SCOPED_TRACE(c.name);
        testsupport::XServer server(800, 600);
        SKIP_WITHOUT_X(server);
        XDriver driver(server.name());
        ASSERT_TRUE(driver.ready());
        if (c.panel) driver.announceWorkArea(0, 100, 800, 500);
        const std::unique_ptr<Background> run = start(server);
        const unsigned long window = shown(driver, mainWidth, mainHeight);
        ASSERT_NE(window, 0u) << said();
        const XDriver::Attributes a = driver.attributes(window);
        EXPECT_EQ(a.x, c.left);
        EXPECT_EQ(a.y, c.top);
        EXPECT_EQ(driver.name(window), "Xaltor...");
        EXPECT_EQ(driver.name(window, true), "Xaltor...");
        const unsigned long settings = openSettings(driver, window);
        ASSERT_NE(settings, 0u) << said();
        EXPECT_EQ(driver.name(settings), "Xaltor...");
        clickIn(driver, settings, 239 + 30, 240 + 9); // its Cancel
        ASSERT_TRUE(goes(driver, settings));
        driver.key(XK_Escape);
        EXPECT_EQ(run->wait(60), 3) << said();
    }
}

// The window manager's close (the title bar's close button) is Cancel in every window: the
// settings dialog, the histogram window, the about box, and the dialog itself.
TEST_F(DialogOnX, EveryWindowAnswersTheWindowManagersClose) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    const std::unique_ptr<Background> run = start(server);
    const unsigned long window = shown(driver, mainWidth, mainHeight);
    ASSERT_NE(window, 0u) << said();
    // Settings: "Dual Preview Mode" chosen, then closed: the choice is undone, as by Cancel.
    const unsigned long settings = openSettings(driver, window);
    ASSERT_NE(settings, 0u) << said();
    clickIn(driver, settings, 55 + 30, 81 + 4);
    driver.closeByWindowManager(settings);
    EXPECT_TRUE(goes(driver, settings));
    // HISTO of the single preview, and the logo's about box.
    struct Side {
        const char* name;
        int x, y, width, height;
    };
    for (const Side& side :
         {Side{"histograms", 551, 62, 336, 332}, Side{"about", 645, 20, 301, 360}}) {
        SCOPED_TRACE(side.name);
        clickIn(driver, window, side.x, side.y);
        const unsigned long opened = shown(driver, side.width, side.height);
        ASSERT_NE(opened, 0u) << said();
        driver.closeByWindowManager(opened);
        EXPECT_TRUE(goes(driver, opened));
    }
    driver.closeByWindowManager(window);
    EXPECT_EQ(run->wait(60), 3) << said();
    expectNothingLeft();
    EXPECT_EQ(
        testsupport::readText(dir.file("current_user.registry")).find("\"defaultpreview\" \"1\""),
        std::string::npos);
}

// A run whose display goes away, or whose window another program destroys, ends at once and
// leaves nothing behind: a lost display with one line and exit 1, a destroyed window as Cancel.
TEST_F(DialogOnX, ALostDisplayOrADestroyedWindowEndsTheRunAndLeavesNothing) {
    {
        SCOPED_TRACE("the display goes away");
        testsupport::XServer server;
        SKIP_WITHOUT_X(server);
        const std::unique_ptr<Background> run = start(server);
        {
            XDriver driver(server.name()); // gone before the server
            ASSERT_NE(shown(driver, mainWidth, mainHeight), 0u) << said();
        }
        server.stop();
        EXPECT_EQ(run->wait(60), 1) << said();
        EXPECT_NE(said().find("lost the connection to the X display " + server.name()),
                  std::string::npos)
            << said();
        expectNothingLeft();
    }
    {
        SCOPED_TRACE("the display goes away once the dialog is done");
        testsupport::XServer server;
        SKIP_WITHOUT_X(server);
        // A picture that takes the run a while to filter and write once the dialog is gone: the
        // dialog leaves the screen at once on OK, the run is stopped there, the display goes
        // away, and the run goes on.
        const std::string large = dir.file("large.png");
        std::string error;
        ASSERT_TRUE(
            host::writeImage(large, hosttest::patternImage(hostapi::kModeRGB8, 4000, 3000), error))
            << error;
        const std::unique_ptr<Background> run = start(server, large);
        {
            XDriver driver(server.name());
            const unsigned long window = shown(driver, mainWidth, mainHeight);
            ASSERT_NE(window, 0u) << said();
            clickIn(driver, window, 637, 452); // OK
            ASSERT_TRUE(goes(driver, window));
            ASSERT_TRUE(run->pause())
                << "the run ended before the display could go away: " << said();
        }
        server.stop();
        run->resume();
        // The display was no longer needed: the run writes its outputs and ends as it would.
        EXPECT_EQ(run->wait(60), 0) << said();
        EXPECT_EQ(said().find("lost the connection"), std::string::npos) << said();
        EXPECT_TRUE(std::filesystem::exists(out));
        EXPECT_TRUE(std::filesystem::exists(record));
        std::filesystem::remove(out);
        std::filesystem::remove(record);
    }
    struct Case {
        const char* name;
        bool settingsOpen;    // SETTINGS opened first
        bool destroySettings; // the settings dialog destroyed, not the dialog
    };
    for (const Case& c : {Case{"the dialog destroyed", false, false},
                          Case{"the dialog destroyed under its settings", true, false},
                          Case{"the settings dialog destroyed", true, true}}) {
        SCOPED_TRACE(c.name);
        testsupport::XServer server;
        SKIP_WITHOUT_X(server);
        XDriver driver(server.name());
        ASSERT_TRUE(driver.ready());
        const std::unique_ptr<Background> run = start(server);
        const unsigned long window = shown(driver, mainWidth, mainHeight);
        ASSERT_NE(window, 0u) << said();
        unsigned long settings = 0;
        if (c.settingsOpen) {
            settings = openSettings(driver, window);
            ASSERT_NE(settings, 0u) << said();
        }
        driver.destroy(c.destroySettings ? settings : window);
        int ended = -1;
        if (c.destroySettings) {
            // The dialog goes on; Escape there cancels it. A key that comes before the program
            // has closed the settings dialog is that dialog's, so it is pressed until the run
            // ends.
            EXPECT_TRUE(waitFor(20, [&] { return !driver.attributes(settings).exists; }));
            for (int tries = 0; tries < 30 && ended == -1; ++tries) {
                driver.key(XK_Escape);
                ended = run->wait(1);
            }
        } else {
            ended = run->wait(30);
        }
        EXPECT_EQ(ended, 3) << said();
        EXPECT_EQ(said(), "tintora: cancelled\n");
        expectNothingLeft();
    }
}

// The colour swatch of every plug-in that has one opens the host's colour form on the display:
// its title, a swatch of the current colour, red, green and blue entries, OK and Cancel. OK sets
// the colour, which the swatch then shows and the run records; Cancel, Escape and the window
// manager's close leave it; an entry that holds no number from 0 to 255 is said, and the form
// stays.
TEST_F(DialogOnX, TheColourSwatchOpensAColourFormOnTheDisplay) {
    struct Member {
        const char* name;
        int r, g, b;        // the default colour
        int firstColourKey; // the saved value that holds its blue (saved B, R, G)
    };
    const Member members[] = {{"Avelor", 220, 140, 20, 12},
                              {"Gelvan", 200, 170, 70, 11},
                              {"Rastov", 200, 140, 80, 11},
                              {"Selmar", 100, 80, 50, 11}};
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    const EnvironmentValue display("DISPLAY", server.name().c_str());
    // Empties the focused entry and types the number.
    const auto enter = [&](const std::string& number) {
        for (int i = 0; i < 3; ++i) driver.key(XK_BackSpace);
        driver.type(number);
    };
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        const std::string copy = dir.file(std::string(m.name) + ".8bf");
        std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/" + m.name + ".8bf", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(record);
        Background run({"apply", copy, input, out, "--dialog", "--record", record}, err);
        const unsigned long window = shown(driver, mainWidth, mainHeight);
        ASSERT_NE(window, 0u) << said();
        std::pair<int, int> swatch{-1, -1};
        ASSERT_TRUE(waitFor(60, [&] {
            swatch = placeOfColour(driver, window, rgbOf(m.r, m.g, m.b));
            return swatch.first >= 0;
        }));
        const auto openForm = [&] {
            clickIn(driver, window, swatch.first, swatch.second);
            unsigned long form = 0;
            waitFor(30, [&] { return (form = shownWindowNamed(driver, "Colour")) != 0; });
            return form;
        };
        unsigned long form = openForm();
        ASSERT_NE(form, 0u) << said();
        // The current colour is shown in the form.
        ASSERT_TRUE(waitFor(
            20, [&] { return placeOfColour(driver, form, rgbOf(m.r, m.g, m.b)).first >= 0; }));
        if (std::string(m.name) == "Avelor") {
            saveShown(driver, form, "colour-form");
            // Cancel, Escape and the window manager's close leave the colour.
            const XDriver::Attributes a = driver.attributes(form);
            clickIn(driver, form, a.width - 12 - 37, a.height - 12 - 11); // Cancel
            ASSERT_TRUE(goes(driver, form));
            ASSERT_NE(form = openForm(), 0u);
            driver.key(XK_Escape);
            ASSERT_TRUE(goes(driver, form));
            ASSERT_NE(form = openForm(), 0u);
            driver.closeByWindowManager(form);
            ASSERT_TRUE(goes(driver, form));
            EXPECT_GE(placeOfColour(driver, window, rgbOf(m.r, m.g, m.b)).first, 0);
            // A number beyond 255 is said, and the form stays for it to be mended.
            ASSERT_NE(form = openForm(), 0u);
            enter("300");
            driver.key(XK_Return);
            unsigned long box = 0;
            ASSERT_TRUE(waitFor(20, [&] {
                box = shownWindowWhere(driver, [&](unsigned long shown) {
                    return shown != form && shown != window && driver.name(shown) == "Colour";
                });
                return box != 0;
            }));
            saveShown(driver, box, "colour-form-refused");
            driver.key(XK_Return);
            ASSERT_TRUE(goes(driver, box));
            EXPECT_TRUE(driver.attributes(form).viewable);
        }
        // Red, Tab, green, Tab, blue, Enter.
        enter("10");
        driver.key(XK_Tab);
        enter("200");
        driver.key(XK_Tab);
        enter("30");
        driver.key(XK_Return);
        ASSERT_TRUE(goes(driver, form)) << said();
        EXPECT_TRUE(waitFor(
            20, [&] { return placeOfColour(driver, window, rgbOf(10, 200, 30)).first >= 0; }));
        clickIn(driver, window, 637, 452); // OK
        ASSERT_EQ(run.wait(60), 0) << said();
        const int k = m.firstColourKey;
        const std::string saved = "Parameter" + std::to_string(k) + " 30  Parameter" +
                                  std::to_string(k + 1) + " 10  Parameter" + std::to_string(k + 2) +
                                  " 200 ";
        EXPECT_NE(testsupport::readText(record).find(saved), std::string::npos)
            << testsupport::readText(record);
    }
}

// Two runs at once: while this run's dialog is open on the display, another run confirms "Dual
// Preview Mode". This run's settings window shows it; the person chooses Dual, then Single,
// while a third run confirms the real-time choice; OK keeps Single, and the third run's choice
// stays.
TEST_F(DialogOnX, TheSettingsWindowShowsTheStoreAsItStandsAndOkKeepsWhatItShows) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    const std::unique_ptr<Background> run = start(server);
    const unsigned long window = shown(driver, mainWidth, mainHeight);
    ASSERT_NE(window, 0u) << said();
    // Another run, worked by a script: SETTINGS, an option by its text, OK there, then Cancel.
    const auto confirmElsewhere = [&](int optionRow) {
        testsupport::writeText(dir.file("other.txt"), "click 68 440\nclick 85 " +
                                                          std::to_string(optionRow + 4) +
                                                          "\nclick 324 249\nclick 567 452\n");
        const hosttest::ProgramRun other = hosttest::runProgram(
            {"apply", plugin, input, dir.file("other.png"), "--dialog", dir.file("other.txt")});
        EXPECT_EQ(other.exitCode, 3) << other.err;
    };
    const auto stored = [&](const std::string& item) {
        const std::string text = testsupport::readText(dir.file("current_user.registry"));
        const std::string key = "value \"" + item + "\" \"";
        const std::size_t at = text.find(key);
        return at == std::string::npos ? std::string("none") : text.substr(at + key.size(), 1);
    };
    confirmElsewhere(81); // "Dual Preview Mode"
    ASSERT_EQ(stored("defaultpreview"), "1");
    const unsigned long settings = openSettings(driver, window);
    ASSERT_NE(settings, 0u) << said();
    // The checked radio has a dark dot in its middle.
    const auto checkedRow = [&] {
        const std::vector<uint32_t> pixels = driver.pixels(settings, settingsWidth, settingsHeight);
        if (pixels.empty()) return -1;
        const bool single = pixels[std::size_t((63 + 4) * settingsWidth + 39 + 4)] != 0xFFFFFF;
        const bool dual = pixels[std::size_t((81 + 4) * settingsWidth + 39 + 4)] != 0xFFFFFF;
        return single == dual ? -1 : dual ? 81 : 63;
    };
    EXPECT_TRUE(waitFor(20, [&] { return checkedRow() == 81; })) << checkedRow();
    saveShown(driver, settings, "settings-window");
    confirmElsewhere(140); // "Update preview when slider is moved", while this window is open
    clickIn(driver, settings, 55 + 30, 81 + 4);
    clickIn(driver, settings, 55 + 30, 63 + 4);
    EXPECT_TRUE(waitFor(20, [&] { return checkedRow() == 63; }));
    clickIn(driver, settings, 309 + 15, 240 + 9); // OK
    ASSERT_TRUE(goes(driver, settings));
    EXPECT_TRUE(waitFor(20, [&] { return stored("defaultpreview") == "0"; }))
        << testsupport::readText(dir.file("current_user.registry"));
    EXPECT_EQ(stored("previewbehaviour"), "1");
    driver.key(XK_Escape);
    EXPECT_EQ(run->wait(60), 3) << said();
    EXPECT_EQ(stored("defaultpreview"), "0");
    EXPECT_EQ(stored("previewbehaviour"), "1");
}

// Text typed at the display arrives whole in any script: a slot named and a preset saved under
// a name of Latin-1 and other characters keep them all.
TEST_F(DialogOnX, TextTypedAtTheDisplayArrivesWholeInAnyScript) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    const std::unique_ptr<Background> run =
        start(server, input, hosttest::ProgramSetUp::workingIn(dir.path()));
    const unsigned long window = shown(driver, mainWidth, mainHeight);
    ASSERT_NE(window, 0u) << said();
    const std::vector<KeySym> typed = {XK_a, XK_eacute, XK_EuroSign, 0x01006F22, XK_b};
    const std::string name = "a\u00e9\u20ac\u6f22b";
    // SAVE: the path form holds the working folder; the name is typed after it.
    clickIn(driver, window, 299, 452);
    unsigned long form = 0;
    ASSERT_TRUE(waitFor(30, [&] {
        return (form = shownWindowNamed(driver, "Save As: zan filterfiles {*.zan}")) != 0;
    })) << said();
    driver.typeSymbols(typed);
    driver.key(XK_Return);
    ASSERT_TRUE(goes(driver, form));
    // SET of the first slot, in the strip that SHOWMORE opens: its name line, emptied first.
    clickIn(driver, window, 68, 456);
    const unsigned long grown = shown(driver, mainWidth, 540);
    ASSERT_NE(grown, 0u) << said();
    clickIn(driver, grown, 18, 489);
    unsigned long naming = 0;
    ASSERT_TRUE(waitFor(30, [&] {
        naming = shownWindowWhere(driver, [&](unsigned long shown) { return shown != grown; });
        return naming != 0;
    })) << said();
    saveShown(driver, naming, "slot-name-form");
    clickIn(driver, naming, 125, 31); // its name line
    for (int i = 0; i < 12; ++i) driver.key(XK_BackSpace);
    driver.typeSymbols(typed);
    driver.key(XK_Return);
    ASSERT_TRUE(goes(driver, naming));
    clickIn(driver, grown, 637, 452); // OK
    ASSERT_EQ(run->wait(60), 0) << said();
    EXPECT_EQ(testsupport::readText(dir.file(name + ".zan")), testsupport::readText(record));
    EXPECT_NE(testsupport::readText(dir.file("Xaltor.cfg")).find("\"" + name + "\""),
              std::string::npos)
        << testsupport::readText(dir.file("Xaltor.cfg"));
}

// A display is drawn in colours as they are, whatever its depth, when it offers a TrueColor
// visual of 15 bits or more (the screen's own, or one beside a DirectColor default); a screen
// of 256 colours with none is refused in one line before any work, as an unreachable display
// is. Drawn: every pixel of the dialog shows, through the window's colormap and opaque, the
// colour of the same dialog run headless, within what the screen's channels can hold.
TEST_F(DialogOnX, EveryDepthIsDrawnInItsColoursOrRefused) {
    const std::string reference = dir.file("reference");
    testsupport::writeText(dir.file("shot.txt"), "screenshot open\nkey Escape\n");
    ASSERT_EQ(hosttest::runProgram({"apply", plugin, input, out, "--dialog", dir.file("shot.txt"),
                                    "--screenshots", reference})
                  .exitCode,
              3);
    platform::PngImage expected;
    std::string error;
    ASSERT_TRUE(platform::readPng(reference + "/open.png", expected, error)) << error;
    ASSERT_EQ(expected.width, unsigned(mainWidth));
    struct Screen {
        const char* name;
        int depth;
        std::vector<std::string> more;
        int tolerance; // the most a channel may differ: what its bits can hold; -1: refused
    };
    const Screen screens[] = {
        {"8-bit PseudoColor", 8, {}, -1},
        {"15 bits", 15, {}, 8},
        {"16 bits", 16, {}, 8},
        {"30 bits", 30, {}, 1},
        {"24 bits, DirectColor by default", 24, {"-cc", "5"}, 1},
        // Beside it a TrueColor visual of 16 bits and one of 32 with an alpha channel.
        {"16 bits, DirectColor by default", 16, {"-cc", "5"}, 8},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        testsupport::XServer server(testsupport::XServer::width, testsupport::XServer::height,
                                    screen.depth, screen.more);
        SKIP_WITHOUT_X(server);
        const EnvironmentValue display("DISPLAY", server.name().c_str());
        if (screen.tolerance < 0) {
            for (const std::vector<std::string>& args :
                 {std::vector<std::string>{"apply", plugin, input, out, "--dialog"},
                  std::vector<std::string>{"about", plugin}}) {
                const hosttest::ProgramRun refused = hosttest::runProgram(args, 60);
                EXPECT_EQ(refused.exitCode, 2) << args[0];
                EXPECT_EQ(refused.err, "tintora: cannot draw on the X display \"" + server.name() +
                                           "\": its screen is 8-bit PseudoColor, with no "
                                           "TrueColor visual of 15 bits or more\n");
            }
            expectNothingLeft();
            continue;
        }
        XDriver driver(server.name());
        ASSERT_TRUE(driver.ready());
        const std::unique_ptr<Background> run = start(server);
        const unsigned long window = shown(driver, mainWidth, mainHeight);
        ASSERT_NE(window, 0u) << said();
        int worst = 0;
        const bool drawn = waitFor(30, [&] {
            const std::vector<uint32_t> shownPixels =
                driver.shownColours(window, mainWidth, mainHeight);
            if (shownPixels.size() != std::size_t(mainWidth) * mainHeight) return false;
            worst = 0;
            for (int y = 0; y < mainHeight; ++y)
                for (int x = 0; x < mainWidth; ++x) {
                    const uint32_t p = shownPixels[std::size_t(y) * mainWidth + std::size_t(x)];
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(int(p >> (16 - 8 * c) & 0xFF) -
                                                         int(expected.sample(x, y, c))));
                }
            return worst <= screen.tolerance;
        });
        EXPECT_TRUE(drawn) << "a channel differs by " << worst;
        driver.key(XK_Escape);
        EXPECT_EQ(run->wait(60), 3) << said();
    }
}

// OK on the path form as it opens, holding the working folder and a slash, names a folder: the
// SAVE and the LOAD say so, and no hidden ".zan" is written or read there.
TEST_F(DialogOnX, OkOnTheUntouchedPathFormIsToldItNamesAFolder) {
    testsupport::XServer server;
    SKIP_WITHOUT_X(server);
    XDriver driver(server.name());
    ASSERT_TRUE(driver.ready());
    testsupport::writeText(dir.file(".zan"), "667q Parameter0 30 ");
    const std::unique_ptr<Background> run =
        start(server, input, hosttest::ProgramSetUp::workingIn(dir.path()));
    const unsigned long window = shown(driver, mainWidth, mainHeight);
    ASSERT_NE(window, 0u) << said();
    for (const auto& [x, title] : {std::pair<int, std::string>{299, "Save As"}, {360, "Open"}}) {
        SCOPED_TRACE(title);
        clickIn(driver, window, x, 452);
        unsigned long form = 0;
        ASSERT_TRUE(waitFor(30, [&] {
            return (form = shownWindowNamed(driver, title + ": zan filterfiles {*.zan}")) != 0;
        })) << said();
        driver.key(XK_Return);
        unsigned long box = 0;
        ASSERT_TRUE(waitFor(30, [&] { return (box = shownWindowNamed(driver, "Error")) != 0; }));
        saveShown(driver, box, title == "Open" ? "load-folder-refused" : "save-folder-refused");
        driver.key(XK_Return);
        ASSERT_TRUE(goes(driver, box));
    }
    clickIn(driver, window, 637, 452); // OK
    ASSERT_EQ(run->wait(60), 0) << said();
    EXPECT_EQ(testsupport::readText(dir.file(".zan")), "667q Parameter0 30 ");
    EXPECT_EQ(testsupport::readText(record).find("667q Parameter0 30 "), std::string::npos);
}
