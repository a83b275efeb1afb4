// The window system on a real X server (Xvfb of the test's own), worked through XTest.
#include "platform/X11Display.h"
#include "Recorder.h"
#include "platform/ColorPicker.h"
#include "platform/DialogTemplate.h"
#include "platform/DisplayBackend.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Screenshot.h"
#include "platform/Surface.h"
#include "platform/Utf.h"
#include "platform/Window.h"
#include "platform/WindowSetup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TextInk.h"
#include "support/XServer.h" // last: Xlib's macros

using namespace platform;
using testsupport::XDriver;
using testsupport::XServer;
using namespace windowtest;

namespace {

// Steps that a modal loop takes one at a time when it has nothing to do; they act on the X
// server through the driver, or check what happened.
struct Steps : InputSource {
    Steps() : previous(setInputSource(this)) {}
    ~Steps() override { setInputSource(previous); }
    Steps& then(std::function<void()> step) {
        steps.push_back(std::move(step));
        return *this;
    }
    bool nextInput() override {
        if (steps.empty()) return false;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        return true;
    }
    InputSource* previous;
    std::deque<std::function<void()>> steps;
};

// Paints a pattern on every paint; ends its run on OK or Cancel with the id.
intptr_t patterned(WindowHandle w, Message m, uintptr_t wParam, intptr_t) {
    if (m == Message::paint) {
        beginPaint(w);
        Surface& s = *windowSurface(w);
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, makePixel(x * 2, y * 3, x ^ y));
        return 1;
    }
    if (m == Message::command &&
        (commandId(wParam) == commandOk || commandId(wParam) == commandCancel))
        endModal(w, commandId(wParam));
    return 0;
}

const std::vector<Message> pointerAndKeys = {
    Message::mouseMove, Message::leftDown, Message::leftUp,  Message::leftDouble,
    Message::rightDown, Message::rightUp,  Message::keyDown, Message::command};

std::vector<Message> messagesOf(WindowHandle w) {
    std::vector<Message> out;
    for (const Logged& l : logged)
        if (l.window == w && std::find(pointerAndKeys.begin(), pointerAndKeys.end(), l.message) !=
                                 pointerAndKeys.end())
            out.push_back(l.message);
    return out;
}

const std::vector<uint8_t>& emptyTemplate() {
    static const std::vector<uint8_t> bytes = writeDialogTemplate(DialogTemplate{});
    return bytes;
}

std::vector<uint32_t> surfacePixels(WindowHandle w) {
    const Surface& s = *windowSurface(w);
    std::vector<uint32_t> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) out.push_back(s.pixel(x, y));
    return out;
}

class OnX : public ::testing::Test {
protected:
    void SetUp() override {
        resetWindowSystem();
        logged.clear();
        reaction = patterned;
        SKIP_WITHOUT_X(server);
        std::string error;
        ASSERT_TRUE(useX11Display(server.name().c_str(), error)) << error;
        ASSERT_TRUE(driver().ready()) << "the server has no XTest";
    }
    void TearDown() override {
        reaction = nullptr;
        resetWindowSystem();
        closeX11Display();
    }
    XDriver& driver() {
        if (!driver_) driver_ = std::make_unique<XDriver>(server.name());
        return *driver_;
    }
    // Runs a window of the given place modally with the steps; answers its end code.
    intptr_t runAt(const Rect& r, Steps& steps, WindowHandle owner = nullptr) {
        WindowHandle shown = nullptr;
        steps.steps.push_front([&shown, r] {
            shown = activeWindow();
            moveWindow(shown, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
        });
        return runModal(emptyTemplate().data(), emptyTemplate().size(), owner, recorder, 0);
    }

    XServer server;
    std::unique_ptr<XDriver> driver_;
};

} // namespace

TEST_F(OnX, AWindowIsAnXWindowOfItsPlaceAndPixelsAndTheWindowManagersCloseIsCancel) {
    const auto& t = emptyTemplate();
    const WindowHandle owner = createDialog(t.data(), t.size(), nullptr, recorder, 0);
    moveWindow(owner, 10, 20, 300, 200, true);
    showWindow(owner, true);
    Steps steps;
    WindowHandle dialog = nullptr;
    steps
        .then([&] {
            dialog = activeWindow();
            for (const WindowHandle w : {owner, dialog}) {
                Rect r;
                windowRect(w, r);
                const XDriver::Attributes a = driver().attributes(x11WindowOf(w));
                ASSERT_TRUE(a.viewable);
                EXPECT_FALSE(a.overrideRedirect); // a window the window manager may frame
                EXPECT_EQ(a.x, r.left);
                EXPECT_EQ(a.y, r.top);
                EXPECT_EQ(a.width, r.right - r.left);
                EXPECT_EQ(a.height, r.bottom - r.top);
            }
            EXPECT_EQ(driver().pixels(x11WindowOf(dialog), 120, 90), surfacePixels(dialog));
            // The owner is disabled while the dialog runs: its close is not heard.
            driver().closeByWindowManager(x11WindowOf(owner));
        })
        .then([&] {
            EXPECT_TRUE(messagesOf(owner).empty() || messagesOf(owner).back() != Message::command);
            driver().closeByWindowManager(x11WindowOf(dialog));
        });
    EXPECT_EQ(runAt(Rect{400, 300, 520, 390}, steps, owner), commandCancel);
    EXPECT_TRUE(steps.steps.empty());
    EXPECT_EQ(x11WindowOf(dialog), 0u);
    // A destroyed window leaves the display.
    const unsigned long shownOwner = x11WindowOf(owner);
    destroyWindow(owner);
    pumpMessages();
    EXPECT_FALSE(driver().attributes(shownOwner).exists);
}

TEST_F(OnX, PointerAndKeysArriveAsTheInputTheWindowSystemRoutes) {
    const Rect place{200, 100, 400, 250};
    Steps steps;
    WindowHandle w = nullptr;
    const auto at = [&](int x, int y) {
        const Logged& l = logged.back();
        return pointX(l.lParam) == x && pointY(l.lParam) == y;
    };
    steps
        .then([&] {
            w = activeWindow();
            logged.clear();
            driver().move(place.left + 10, place.top + 20);
        })
        .then([&] {
            EXPECT_EQ(messagesOf(w), std::vector<Message>{Message::mouseMove});
            EXPECT_TRUE(at(10, 20));
            logged.clear();
            driver().press();
            driver().release();
            driver().press(); // a second press at once: a double click
            driver().release();
            driver().press(Button3);
            driver().release(Button3);
        })
        .then([&] {
            EXPECT_EQ(messagesOf(w), (std::vector<Message>{Message::leftDown, Message::leftUp,
                                                           Message::leftDouble, Message::leftUp,
                                                           Message::rightDown, Message::rightUp}));
            EXPECT_TRUE(at(10, 20));
            logged.clear();
            // Keys by their unshifted key: 'a', Shift+1, ',', an arrow; F1 has no key code.
            driver().key(XK_a);
            driver().key(XK_1, true);
            driver().key(XK_comma);
            driver().key(XK_Left);
            driver().key(XK_F1);
        })
        .then([&] {
            std::vector<uintptr_t> codes;
            for (const Logged& l : logged)
                if (l.message == Message::keyDown) codes.push_back(l.wParam);
            EXPECT_EQ(codes, (std::vector<uintptr_t>{key::letterA, key::digit0 + 1, key::comma,
                                                     key::left}));
            // Capture is a pointer grab.
            setCapture(w);
            EXPECT_TRUE(driver().pointerGrabbed());
            releaseCapture();
        })
        .then([&] {
            EXPECT_FALSE(driver().pointerGrabbed());
            // A move outside while captured still comes, in the window's coordinates.
            setCapture(w);
            logged.clear();
            driver().move(place.left - 30, place.top + 5);
        })
        .then([&] {
            EXPECT_EQ(messagesOf(w), std::vector<Message>{Message::mouseMove});
            EXPECT_TRUE(at(-30, 5));
            releaseCapture();
            driver().key(XK_Return);
        });
    EXPECT_EQ(runAt(place, steps), commandOk);
    EXPECT_TRUE(steps.steps.empty());
}

TEST_F(OnX, MessageBoxesAndFileDialogsAreFormsOnTheDisplay) {
    Steps steps;
    const auto clickControl = [&](int id) {
        Rect r;
        windowRect(activeWindow(), r);
        for (const ControlInfo& c : dialogControls(activeWindow()))
            if (c.id == id)
                driver().click(r.left + (c.rect.left + c.rect.right) / 2,
                               r.top + (c.rect.top + c.rect.bottom) / 2);
    };
    steps.then([&] {
        const XDriver::Attributes a = driver().attributes(x11WindowOf(activeWindow()));
        EXPECT_TRUE(a.viewable);
        EXPECT_FALSE(a.overrideRedirect);
        EXPECT_EQ(windowTitle(activeWindow()), u"Question");
        clickControl(commandCancel);
    });
    EXPECT_EQ(messageBox(nullptr, "Go on?", "Question", boxOkCancel), answerCancel);
    steps.then([&] { clickControl(commandOk); });
    EXPECT_EQ(messageBox(nullptr, "Done.", "Note", boxOk), answerOk);

    // The path line starts in the working folder; typing and Backspace edit it.
    char folder[PATH_MAX + 1] = {};
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    request.defaultExtension = "zan";
    steps.then([&] {
        driver().key(XK_BackSpace);
        driver().type("/Preset");
        driver().key(XK_Return);
    });
    EXPECT_EQ(showFileDialog(request), std::string(folder) + "/Preset.zan");
    steps.then([&] { driver().key(XK_Escape); });
    EXPECT_EQ(showFileDialog(request), std::nullopt);
    EXPECT_TRUE(steps.steps.empty());
}

// Keys type their characters whole in any script: Latin-1, beyond it, beyond 16 bits.
TEST_F(OnX, KeysTypeTheirTextWholeInAnyScript) {
    char folder[PATH_MAX + 1] = {};
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    request.defaultExtension = "zan";
    Steps steps;
    steps.then([&] {
        driver().typeSymbols({XK_a, XK_eacute, XK_EuroSign, 0x01006F22, 0x0101F600, XK_b});
        driver().key(XK_Return);
    });
    EXPECT_EQ(showFileDialog(request), std::string(folder) + "/a\u00e9\u20ac\u6f22\U0001F600b.zan");
    EXPECT_TRUE(steps.steps.empty());
}

// Keys alone work the colour form: Tab moves the focus from entry to entry, and the display
// shows the focus where it is, so that what is typed goes where the person sees the caret.
TEST_F(OnX, TabMovesTheFocusThatTheColourFormShows) {
    Steps steps;
    WindowHandle form = nullptr;
    std::vector<ControlInfo> entries;
    // The top edge of each entry as the display shows it: in the focus colour or not.
    const auto focusShown = [&] {
        const XDriver::Attributes a = driver().attributes(x11WindowOf(form));
        const std::vector<uint32_t> shown = driver().pixels(x11WindowOf(form), a.width, a.height);
        std::vector<bool> out;
        for (const ControlInfo& c : entries) {
            const int x = (c.rect.left + c.rect.right) / 2;
            out.push_back(!shown.empty() &&
                          shown[std::size_t(c.rect.top) * std::size_t(a.width) + std::size_t(x)] ==
                              0x0060C0u);
        }
        return out;
    };
    steps
        .then([&] {
            form = activeWindow();
            for (const ControlInfo& c : dialogControls(form))
                if (c.classAtom == classEdit) entries.push_back(c);
            ASSERT_EQ(entries.size(), 3u);
            EXPECT_EQ(focusShown(), (std::vector<bool>{true, false, false}));
            driver().key(XK_Tab);
        })
        .then([&] {
            EXPECT_EQ(focusShown(), (std::vector<bool>{false, true, false}));
            driver().key(XK_BackSpace);
            driver().type("7");
            driver().key(XK_Tab);
        })
        .then([&] {
            EXPECT_EQ(focusShown(), (std::vector<bool>{false, false, true}));
            driver().key(XK_Return);
        });
    EXPECT_EQ(pickColor(Rgb{10, 20, 30}, "Colour"), std::optional<Rgb>(Rgb{10, 27, 30}));
    EXPECT_TRUE(steps.steps.empty());
}

// The open and save forms say in their first line, above the path line, what they do and for
// which kind of file, from the caller's filter; a screenshot of each for people to look at.
TEST_F(OnX, FileFormsSayWhatTheyDoAndForWhichKindOfFile) {
    const char filter[] = "zan filterfiles {*.zan}\0*.zan\0Pictures\0*.png\0";
    const struct {
        FileDialogKind kind;
        const char* shot;
        std::u16string caption;
    } cases[] = {
        {FileDialogKind::open, "open-form", u"Open: zan filterfiles {*.zan}"},
        {FileDialogKind::save, "save-form", u"Save As: zan filterfiles {*.zan}"},
    };
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("TINTORA_BUILD_DIR")) / "tests/platform/screenshots";
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        FileDialogRequest request;
        request.kind = c.kind;
        request.filters = parseFileFilter(filter, sizeof filter);
        Steps steps;
        steps.then([&] {
            const WindowHandle form = activeWindow();
            const XDriver::Attributes a = driver().attributes(x11WindowOf(form));
            const std::vector<uint32_t> shown =
                driver().pixels(x11WindowOf(form), a.width, a.height);
            EXPECT_EQ(shown, surfacePixels(form));
            std::string error;
            EXPECT_TRUE(
                saveWindowPng(form, (folder / (std::string(c.shot) + ".png")).string(), error))
                << error;
            int pathTop = 0;
            for (const ControlInfo& control : dialogControls(form))
                if (control.classAtom == classEdit) pathTop = control.rect.top;
            ASSERT_GT(pathTop, 0);
            EXPECT_EQ(testsupport::inkIn(shown, a.width, 0, 0, a.width, pathTop, 0),
                      testsupport::inkOfText(c.caption));
            driver().key(XK_Escape);
        });
        EXPECT_EQ(showFileDialog(request), std::nullopt);
    }
}

TEST_F(OnX, TimersRunOnRealTimeWhileTheLoopWaitsForTheDisplay) {
    WindowHandle w = nullptr;
    int ticks = 0;
    static int* counter;
    counter = &ticks;
    const auto& t = emptyTemplate();
    // No steps: the loop waits on the display alone, and the timer ends the run.
    const intptr_t code = runModal(
        t.data(), t.size(), nullptr,
        [](WindowHandle h, Message m, uintptr_t, intptr_t) -> intptr_t {
            if (m == Message::init) setTimer(h, 7, 50);
            if (m == Message::timer && ++*counter == 3) endModal(h, 9);
            return 0;
        },
        0);
    EXPECT_EQ(code, 9);
    EXPECT_GE(clockMs(), 150u);
    (void)w;
}

// Without the display the process ends at once with one line, writing nothing more: also when
// the server goes while the display is still being set up.
TEST(LostDisplay, EndsTheProcessWithAClearMessage) {
    for (const int afterMs : {300, 0, 10, 30, 60, 100}) {
        SCOPED_TRACE(afterMs);
        XServer server;
        SKIP_WITHOUT_X(server);
        int errors[2];
        ASSERT_EQ(::pipe(errors), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(errors[1], 2);
            ::alarm(20);
            std::string error;
            if (!useX11Display(server.name().c_str(), error)) ::_exit(90);
            try {
                runModal(emptyTemplate().data(), emptyTemplate().size(), nullptr, nullptr, 0);
            } catch (...) {
                ::_exit(91);
            }
            ::_exit(92);
        }
        ::close(errors[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        server.stop();
        int status = 0;
        ::waitpid(child, &status, 0);
        std::string said;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, std::size_t(n));
        ::close(errors[0]);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // Gone before the display was opened: the opening fails and says so itself.
        if (afterMs < 300 && WEXITSTATUS(status) == 90) continue;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(said.find("lost the connection to the X display " + server.name()),
                  std::string::npos)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST(X11Display, ADisplayThatCannotBeOpenedIsAOneLineError) {
    DisplayBackend& headless = displayBackend();
    std::string error;
    EXPECT_FALSE(useX11Display(":99999", error));
    EXPECT_EQ(error, "cannot open the X display \":99999\"");
    EXPECT_EQ(&displayBackend(), &headless); // still without a display
}
