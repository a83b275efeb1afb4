/*
 * Runs a modal dialog of bitmap buttons through scripted mouse input and checks the result by
 * reading pixels. The script is queued before the dialog opens; its steps then run inside the open
 * call, alternating pointer input with lambdas that compare window pixels and click counts. Three
 * PNGs are saved on the way: the idle dialog, the pressed button and the composed screen. After
 * the dialog closes, the totals are checked and the pressed picture is read back from disk.
 */
#include "GuiTest.h"

#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/Font.h"
#include "gui/Frame.h"
#include "gui/GUIButton.h"
#include "platform/Png.h"
#include "platform/Screenshot.h"
#include "platform/Script.h"
#include "platform/Surface.h"

using namespace GUI;

namespace {

platform::Pixel pixelOf(fixture::Rgb c) {
    return platform::makePixel(c.r, c.g, c.b);
}

// Counts each call whatever the event id, so a count of 1 after a full click also shows that the
// press alone did not reach the action.
struct Clicks : cGUIAction {
    int handle(int, int, void*, int) override { return ++count; }
    int count = 0;
};

// A line of text drawn in transparent mode.
struct Label : cGUIObject {
    Label(int x, int y, const char* text) : cGUIObject(x, y, 150, 12), text(text) {
        setTransparent();
    }
    // The incoming px and py are added to the label's own position to get window coordinates; data
    // carries the window to draw on.
    int draw(int px, int py, void* data, int) override {
        auto* canvas = static_cast<cWindow*>(data);
        canvas->setBackgroundMode(2);
        canvas->setTextColor(230, 230, 230);
        canvas->drawText(px + x, py + y, text, &font, 0);
        return 1;
    }
    const char* text;
    cFont font{"Arial", 12, 0};
};

} // namespace

TEST_F(GuiTest, AScriptedDialogPressesItsButtonsAndIsCapturedAsPng) {
    using namespace fixture;
    // Declared before the dialog, so it is destroyed after the dialog that has its window as
    // parent.
    HostWindow host;
    auto* root = new cFilterArea(0, 0, new cBitmap("PANEL", 0));
    auto* pushAction = new Clicks();
    auto* push = new cGUIActionButton(20, 40, new cBitmap("BUTTON_UP", 0),
                                      new cBitmap("BUTTON_DOWN", 0), pushAction);
    auto* toggleAction = new Clicks();
    auto* toggle = new cGUIActionButton(100, 40, new cBitmap("TOGGLE_A", 0),
                                        new cBitmap("TOGGLE_B", 0), toggleAction);
    toggle->setToggle();
    // The escaped bytes are an em dash in UTF-8; the space after them ends the last hex escape.
    root->addChild(new Label(8, 4, "Scripted \xE2\x80\x94 42.5 %"));
    root->addChild(push);
    // Below the button: a frame is hit like any widget.
    root->addChild(new cFrame(push, -2, 255, 255, 0));
    root->addChild(toggle);
    cDialogModalWindow dialog(root, &host.window);

    const std::string folder = screenshotFolder();
    const platform::Pixel yellow = platform::makePixel(255, 255, 0);
    // Probes at known places of the window.
    const auto at = [&](int x, int y) { return platform::windowSurface(dialog.hwnd)->pixel(x, y); };
    platform::Script script;
    script
        .then([&] {
            EXPECT_EQ(at(5, 100), pixelOf(panelFill));
            EXPECT_EQ(at(195, 15), pixelOf(panelBand));
            EXPECT_EQ(at(199, 119), pixelOf(panelCorner));
            EXPECT_EQ(at(20, 45), pixelOf(buttonEdge));
            EXPECT_EQ(at(30, 50), pixelOf(buttonUp));
            EXPECT_EQ(at(18, 38), yellow); // the frame, 2 pixels outside the button
            // The button covers x 20 to 59 and y 40 to 63; two pixels further out the frame ends
            // at (61, 65), so (62, 66) is panel again.
            EXPECT_EQ(at(61, 65), yellow); // its bottom-right corner (button 40 x 24)
            EXPECT_EQ(at(62, 66), pixelOf(panelFill));
            EXPECT_EQ(at(110, 45), pixelOf(toggleA));
            int lit = 0; // the label's text, in the band
            // The rows are those of the label's box, 4 to 4 + 12 - 1. Only pixels of exactly the
            // text colour count, and a lower bound avoids depending on exact glyph shapes.
            for (int y = 4; y < 16; ++y)
                for (int x = 8; x < 150; ++x) lit += at(x, y) == platform::makePixel(230, 230, 230);
            EXPECT_GT(lit, 50);
            std::string error;
            EXPECT_TRUE(platform::saveWindowPng(dialog.hwnd, folder + "/dialog-up.png", error))
                << error;
        })
        .moveInWindow(30, 50)
        .press()
        .then([&] {
            EXPECT_EQ(at(30, 50), pixelOf(buttonDown));
            EXPECT_EQ(at(21, 62), pixelOf(buttonDown)); // the down bitmap is taller
            EXPECT_EQ(pushAction->count, 0);            // fires on release
            std::string error;
            EXPECT_TRUE(platform::saveWindowPng(dialog.hwnd, folder + "/dialog-pressed.png", error))
                << error;
        })
        .release()
        .then([&] {
            EXPECT_EQ(at(30, 50), pixelOf(buttonUp));
            EXPECT_EQ(pushAction->count, 1);
        })
        .clickInWindow(110, 45)
        .then([&] {
            EXPECT_EQ(at(110, 45), pixelOf(toggleB));
            EXPECT_EQ(at(30, 50), pixelOf(buttonUp));
        })
        .clickInWindow(110, 45)
        .then([&] { EXPECT_EQ(at(110, 45), pixelOf(toggleA)); })
        .clickInWindow(110, 45)
        .then([&] {
            // The screen shows the dialog on top of its owner.
            platform::Rect r;
            // The composed screen is indexed in screen coordinates, so the window's corner is
            // added to each probe. Three clicks have taken the toggle from A to B, A and B again.
            ASSERT_TRUE(platform::windowRect(dialog.hwnd, r));
            const platform::Surface screen = platform::composeScreen();
            EXPECT_EQ(screen.pixel(r.left + 110, r.top + 45), pixelOf(toggleB));
            EXPECT_EQ(screen.pixel(r.left + 30, r.top + 50), pixelOf(buttonUp));
            std::string error;
            EXPECT_TRUE(platform::saveScreenPng(folder + "/screen.png", error)) << error;
            dialog.close();
        });
    // Returns once the last step has closed the dialog, so the checks below see the final counts.
    dialog.open();
    EXPECT_EQ(pushAction->count, 1);
    EXPECT_EQ(toggleAction->count, 3);
    EXPECT_EQ(script.remaining(), 0u);

    platform::PngImage image;
    std::string error;
    ASSERT_TRUE(platform::readPng(folder + "/dialog-pressed.png", image, error)) << error;
    EXPECT_EQ(image.width, uint32_t(panelWidth));
    EXPECT_EQ(image.height, uint32_t(panelHeight));
    // Channel 1 is green; the same spot was checked in the live window just before the picture was
    // saved.
    EXPECT_EQ(image.sample(30, 50, 1), buttonDown.g);
    // The test owns the root. The click counts are read before this because the test holds no
    // reference of its own to the actions.
    delete root;
}
