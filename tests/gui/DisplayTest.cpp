// Toolkit windows on a real X server (Xvfb of the test's own), worked through XTest as a person
// works them, against the same windows driven by a script without a display.
#include "GuiTest.h"
#include "PopUpFixture.h"

#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "gui/GUIButton.h"
#include "gui/PopUpWindow.h"
#include "gui/SliderIntReloader.h"
#include "gui/TextLineWindow.h"
#include "platform/Screenshot.h"
#include "platform/Script.h"
#include "platform/Surface.h"
#include "platform/Utf.h"
#include "platform/X11Display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TextInk.h"
#include "support/XServer.h" // last: Xlib's macros

using namespace GUI;
using testsupport::XDriver;
using testsupport::XServer;

namespace {

// The person's hand as script steps: moves in the active window's coordinates, presses and
// releases the left button; either straight into the window system or through the X server.
struct Hand {
    std::function<void(platform::Script&, int, int)> move;
    std::function<void(platform::Script&, bool)> button;

    static Hand scripted() {
        return Hand{[](platform::Script& s, int x, int y) { s.moveInWindow(x, y); },
                    [](platform::Script& s, bool down) { down ? s.press() : s.release(); }};
    }
    static Hand through(XDriver& driver) {
        return Hand{[&driver](platform::Script& s, int x, int y) {
                        s.then([&driver, x, y] {
                            platform::Rect r;
                            ASSERT_TRUE(platform::windowRect(platform::activeWindow(), r));
                            driver.move(r.left + x, r.top + y);
                        });
                    },
                    [&driver](platform::Script& s, bool down) {
                        s.then([&driver, down] { driver.button(Button1, down); });
                    }};
    }
    void click(platform::Script& s, int x, int y) const {
        move(s, x, y);
        button(s, true);
        button(s, false);
    }
};

struct Clicks : cGUIAction {
    int handle(int, int, void*, int) override {
        ++count;
        return 0;
    }
    int count = 0;
};

using Pixels = std::vector<uint32_t>;

Pixels surfacePixels(platform::WindowHandle w) {
    const platform::Surface& s = *platform::windowSurface(w);
    Pixels out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) out.push_back(s.pixel(x, y));
    return out;
}

// What a person's session with the panel left behind.
struct Session {
    int clicks = 0, toggles = 0;
    int strength = 0;
    Pixels opened, dragged;           // the dialog's surface after opening, after the drag
    Pixels shownOpened, shownDragged; // what the display showed then (with a driver)
};

// A panel of a push button, a toggle and a slider in a dialog: the button clicked, the toggle
// switched, the slider's thumb dragged 30 pixels to the right.
Session workThePanel(const Hand& hand, XDriver* driver) {
    HostWindow host;
    auto* panel = new cFilterArea(0, 0, 260, 130, 236, 232, 224);
    auto* clicks = new Clicks();
    auto* toggles = new Clicks();
    panel->addChild(new cGUIActionButton(20, 10, new cBitmap("BUTTON_UP", 0),
                                         new cBitmap("BUTTON_DOWN", 0), clicks));
    auto* toggle = new cGUIActionButton(100, 10, new cBitmap("TOGGLE_A", 0),
                                        new cBitmap("TOGGLE_B", 0), toggles);
    toggle->setToggle();
    panel->addChild(toggle);
    Session session;
    session.strength = 40;
    auto* bound = new cIntReloader();
    add(bound, "%v", &session.strength);
    cSliderIntReloaderFactory factory;
    panel->addChild(new cFilterSlider(12, 70, 213, 26, 101, 1, session.strength, "Strength", " %",
                                      factory.add(bound), 0, false, 0));
    cDialogModalWindow dialog(panel, &host.window);

    const auto record = [&](Pixels& surface, Pixels& shown) {
        surface = surfacePixels(dialog.hwnd);
        if (driver != nullptr)
            shown = driver->pixels(platform::x11WindowOf(dialog.hwnd), panel->width, panel->height);
    };
    platform::Script script;
    script.then([&] { record(session.opened, session.shownOpened); });
    hand.click(script, 30, 20);
    hand.click(script, 110, 15);
    hand.move(script, 12 + 79 + 7, 70 + 16 + 7);
    hand.button(script, true);
    hand.move(script, 12 + 79 + 7 + 30, 70 + 16 + 7);
    hand.button(script, false);
    script.then([&] {
        record(session.dragged, session.shownDragged);
        dialog.close();
    });
    dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
    session.clicks = clicks->count;
    session.toggles = toggles->count;
    delete panel;
    return session;
}

class OnX : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        SKIP_WITHOUT_X(server);
        std::string error;
        ASSERT_TRUE(platform::useX11Display(server.name().c_str(), error)) << error;
        driver = std::make_unique<XDriver>(server.name());
        ASSERT_TRUE(driver->ready()) << "the server has no XTest";
    }
    void TearDown() override {
        GuiTest::TearDown();
        platform::closeX11Display();
    }

    XServer server;
    std::unique_ptr<XDriver> driver;
};

} // namespace

TEST_F(OnX, APanelWorkedThroughTheServerEndsAsTheScriptedOneAndShowsItsSurface) {
    // First without the display, then on it.
    platform::closeX11Display();
    const Session scripted = workThePanel(Hand::scripted(), nullptr);
    std::string error;
    ASSERT_TRUE(platform::useX11Display(server.name().c_str(), error)) << error;
    const Session shown = workThePanel(Hand::through(*driver), driver.get());

    EXPECT_EQ(scripted.clicks, 1);
    EXPECT_EQ(scripted.toggles, 1);
    EXPECT_EQ(scripted.strength, 55);
    EXPECT_EQ(shown.clicks, scripted.clicks);
    EXPECT_EQ(shown.toggles, scripted.toggles);
    EXPECT_EQ(shown.strength, scripted.strength);
    // The same surfaces, and the display shows them pixel for pixel.
    EXPECT_EQ(shown.opened, scripted.opened);
    EXPECT_EQ(shown.dragged, scripted.dragged);
    EXPECT_NE(scripted.opened, scripted.dragged);
    EXPECT_EQ(shown.shownOpened, scripted.opened);
    EXPECT_EQ(shown.shownDragged, scripted.dragged);
}

// Opened by a press on its selector, the list appears beside it without a window manager's
// frame, holding the pointer; hovering an entry previews it; left alone, it closes by its timer.
TEST_F(OnX, APopUpOpensInPlaceOverrideRedirectPreviewsAndClosesByItsTimer) {
    PopUpDialog setUp(1);
    PopUpFixture& fixture = setUp.fixture;
    cDialogModalWindow& dialog = setUp.dialog;
    const Hand hand = Hand::through(*driver);
    platform::WindowHandle popUp = nullptr;
    unsigned long shownPopUp = 0;
    platform::Script script;
    hand.click(script, PopUpDialog::selectorX + 1, PopUpDialog::selectorY + 1);
    script.then([&] {
        popUp = platform::activeWindow();
        ASSERT_NE(popUp, dialog.hwnd);
        shownPopUp = platform::x11WindowOf(popUp);
        platform::Rect main, r;
        platform::windowRect(dialog.hwnd, main);
        platform::windowRect(popUp, r);
        EXPECT_EQ(r.left, main.left + PopUpDialog::selectorX + 5);
        EXPECT_EQ(r.top, main.top + PopUpDialog::selectorY + 5);
        const XDriver::Attributes a = driver->attributes(shownPopUp);
        EXPECT_TRUE(a.viewable);
        EXPECT_TRUE(a.overrideRedirect);
        EXPECT_EQ(a.x, r.left);
        EXPECT_EQ(a.y, r.top);
        EXPECT_EQ(a.width, fixture::thumbWidth);
        EXPECT_EQ(a.height, 3 * 17 + 1);
        EXPECT_TRUE(driver->pointerGrabbed());
        // The main window keeps its own frame.
        EXPECT_FALSE(driver->attributes(platform::x11WindowOf(dialog.hwnd)).overrideRedirect);
    });
    hand.move(script, 40, 34 + 9);
    script.then([&] {
        EXPECT_EQ(fixture.parameter, 2); // previewed
        const Pixels shown = driver->pixels(shownPopUp, fixture::thumbWidth, 3 * 17 + 1);
        ASSERT_FALSE(shown.empty());
        const auto at = [&](int x, int y) {
            return shown[std::size_t(y * fixture::thumbWidth + x)];
        };
        EXPECT_EQ(at(0, 43), pixelOf(fixture::thumbHighlight));
        EXPECT_EQ(at(40, 43), pixelOf(fixture::thumbColours[2]));
        EXPECT_EQ(at(0, 9), 0u); // the first item is not hovered: its black border
        EXPECT_EQ(shown, surfacePixels(popUp));
        // What the person sees, for people to look at.
        const Pixels screen =
            driver->pixels(DefaultRootWindow(driver->display()), XServer::width, XServer::height);
        platform::Surface picture(XServer::width, XServer::height, 0);
        for (int y = 0; y < XServer::height; ++y)
            for (int x = 0; x < XServer::width; ++x)
                picture.setPixel(x, y, screen[std::size_t(y * XServer::width + x)]);
        std::string error;
        EXPECT_TRUE(platform::saveSurfacePng(picture,
                                             screenshotFolder() + "/display-popup-open.png", error))
            << error;
        driver->move(5, 5);
    });
    // One tick of the timer is sure to come with the pointer away.
    script.then([&] { driver->wait(int(cPopUpWindow::closeTimerPeriod) + 150); });
    script.then([&] {
        EXPECT_FALSE(platform::isWindow(popUp));
        EXPECT_FALSE(driver->attributes(shownPopUp).exists);
        EXPECT_EQ(fixture.parameter, 1); // no choice: the shown value again
        dialog.close();
    });
    dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
}

// The text-line form says what it asks for, its caption, in the line above its edit line; a
// screenshot for people to look at.
TEST_F(OnX, TheTextLineFormShowsItsCaptionAboveItsEditLine) {
    const char* const caption = "Please Set Name of Configuration";
    cTextLineWindow window("Slot 1", 34, caption, "Cancel", "OK", nullptr);
    platform::Script script;
    script.then([&] {
        const platform::WindowHandle shown = platform::activeWindow();
        const XDriver::Attributes a = driver->attributes(platform::x11WindowOf(shown));
        const Pixels pixels = driver->pixels(platform::x11WindowOf(shown), a.width, a.height);
        EXPECT_EQ(pixels, surfacePixels(shown));
        std::string error;
        EXPECT_TRUE(
            platform::saveWindowPng(shown, screenshotFolder() + "/text-line-form.png", error))
            << error;
        int lineTop = 0;
        for (const platform::ControlInfo& c : platform::dialogControls(shown))
            if (c.classAtom == platform::classEdit) lineTop = c.rect.top;
        ASSERT_GT(lineTop, 0);
        EXPECT_EQ(testsupport::inkIn(pixels, a.width, 0, 0, a.width, lineTop, 0),
                  testsupport::inkOfText(platform::utf8ToUtf16(caption)));
        driver->key(XK_Escape);
    });
    EXPECT_FALSE(window.run(nullptr));
    EXPECT_EQ(script.remaining(), 0u);
}

TEST_F(OnX, TheTextLineDialogIsAFormWithItsControlsDrawnAndTyping) {
    cTextLineWindow window("ab", 34, "Slot name", "Cancel", "OK", nullptr);
    platform::Script script;
    script.then([&] {
        const platform::WindowHandle shown = platform::activeWindow();
        const XDriver::Attributes a = driver->attributes(platform::x11WindowOf(shown));
        EXPECT_TRUE(a.viewable);
        EXPECT_FALSE(a.overrideRedirect);
        // The form's face and its edit line are drawn.
        const Pixels pixels = driver->pixels(platform::x11WindowOf(shown), a.width, a.height);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[0], platform::makePixel(240, 240, 240));
        EXPECT_EQ(pixels, surfacePixels(shown));
        // The OK button has the focus first; a click puts it in the edit line.
        for (const platform::ControlInfo& c : platform::dialogControls(shown))
            if (c.classAtom == platform::classEdit)
                driver->click(a.x + c.rect.right - 3, a.y + c.rect.top + 3);
        driver->key(XK_BackSpace);
        driver->type("X1");
        driver->key(XK_Return);
    });
    EXPECT_TRUE(window.run(nullptr));
    EXPECT_EQ(std::string(window.text()), "aX1");
    EXPECT_EQ(script.remaining(), 0u);
}
