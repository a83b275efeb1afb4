#include "GuiTest.h"

#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/FilterIntEdit.h"
#include "gui/FilterSlider.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "gui/PopUp.h"
#include "gui/SliderIntReloader.h"
#include "platform/Screenshot.h"
#include "platform/Script.h"
#include "platform/Surface.h"

#include <cstring>
#include <string>

using namespace GUI;

namespace {

platform::Pixel pixelOf(fixture::Rgb c) {
    return platform::makePixel(c.r, c.g, c.b);
}

// Pixels of one colour inside [x0, x1) x [y0, y1).
int countIn(const platform::Surface& s, platform::Pixel colour, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.pixel(x, y) == colour;
    return n;
}

} // namespace

// A panel as the filters build one: a wrapped label, a slider with caption and units, and a
// pop-up of thumbnails, drawn, probed, opened, and saved as PNG files in the build tree.
TEST_F(GuiTest, ADemoPanelShowsLabelSliderAndPopUp) {
    HostWindow host;
    const fixture::Rgb panelColour{236, 232, 224};
    auto* panel = new cFilterArea(0, 0, 260, 170, panelColour.r, panelColour.g, panelColour.b);

    auto* label = new cFilterText(12, 10, 230, 36,
                                  "A wrapped label: its text breaks by character where it meets "
                                  "the edge of its box, and stops after the third line.",
                                  "Arial", 12, 1, 5);
    label->setTextColor(40, 40, 120);
    label->setTransparent();

    int strength = 40;
    auto* strengthBound = new cIntReloader();
    add(strengthBound, "%v", &strength);
    cSliderIntReloaderFactory factory;
    auto* slider = new cFilterSlider(12, 70, 213, 26, 101, 1, strength, "Strength", " %",
                                     factory.add(strengthBound), 0, false, 0);

    int method = 1;
    auto* methodBound = new cIntReloader();
    add(methodBound, "%v", &method);
    auto* popUp = new cFilterPopUp(19, 130, 199, 26, "Method", method, methodBound, false);
    for (int k = 0; k < fixture::thumbCount; ++k) {
        const std::string up = "POPUP" + std::to_string(k + 1) + "_UP";
        const std::string down = "POPUP" + std::to_string(k + 1) + "_DOWN";
        popUp->addItem(new cBitmap(up.c_str(), 0), new cBitmap(down.c_str(), 0), k, methodBound)
            ->setFireOnEnter();
    }
    // Added in reverse, as the panels do: the first control ends up last.
    panel->addChild(popUp);
    panel->addChild(slider);
    panel->addChild(label);
    cDialogModalWindow dialog(panel, &host.window);

    const std::string folder = screenshotFolder();
    const platform::Pixel black = platform::makePixel(0, 0, 0);
    const platform::Pixel ink = platform::makePixel(40, 40, 120);
    platform::Script script;
    script
        .then([&] {
            const platform::Surface& s = *platform::windowSurface(dialog.hwnd);
            EXPECT_EQ(s.pixel(255, 5), pixelOf(panelColour));
            // The label: three lines, each inked, nothing past its box.
            ASSERT_TRUE(label->laidOut);
            EXPECT_EQ(label->height, 36);
            int lines = 0;
            for (const char* at = label->laidOutText; *at != '\0'; ++at) lines += *at == '\n';
            EXPECT_EQ(lines, 3);
            EXPECT_LE(label->width, 230);
            for (int row = 0; row < 3; ++row)
                EXPECT_GT(countIn(s, ink, 12, 242, 10 + 12 * row, 22 + 12 * row), 20) << row;
            EXPECT_EQ(countIn(s, ink, 242, 260, 0, 60) + countIn(s, ink, 0, 260, 46, 70), 0);

            // The slider: track on row 70 + 16 - 1 from x 19 to 217, ticks at both ends.
            EXPECT_EQ(s.pixel(150, 85), black);
            EXPECT_EQ(s.pixel(217, 85), black);
            EXPECT_EQ(s.pixel(218, 82), black); // the end tick
            EXPECT_EQ(s.pixel(219, 85), pixelOf(panelColour));
            EXPECT_EQ(s.pixel(19, 82), black);
            EXPECT_EQ(s.pixel(19, 81), pixelOf(panelColour));
            // The thumb of position 40 at x 12 + 79: black triangle, yellow mark in its middle.
            EXPECT_EQ(s.pixel(101, 92), black);
            EXPECT_EQ(s.pixel(98, 87), black);
            EXPECT_EQ(s.pixel(98, 91), platform::makePixel(230, 230, 0));
            EXPECT_EQ(s.pixel(91, 88), pixelOf(panelColour));
            // Caption at the left, the number and units ending at x 12 + 206.
            EXPECT_GT(countIn(s, black, 19, 80, 70, 82), 20);
            const int edge = 12 + 206;
            EXPECT_EQ(slider->edit->x + slider->edit->width, 206);
            EXPECT_GT(countIn(s, black, edge - 30, edge, 70, 82), 10);
            EXPECT_EQ(countIn(s, black, edge, 260, 70, 82), 0);

            // The pop-up: caption above the ledge, the ledge's bottom on row 146, its left side
            // at x 19, and the selector showing the second thumbnail at (132, 129).
            EXPECT_GT(countIn(s, black, 19, 80, 127, 139), 20);
            EXPECT_EQ(s.pixel(60, 146), black);
            EXPECT_EQ(s.pixel(19, 142), black);
            EXPECT_EQ(s.pixel(60, 142), pixelOf(panelColour));
            EXPECT_EQ(s.pixel(170, 138), pixelOf(fixture::thumbColours[1]));
            EXPECT_EQ(s.pixel(132, 138), black);
            std::string error;
            EXPECT_TRUE(platform::saveWindowPng(dialog.hwnd, folder + "/demo-panel.png", error))
                << error;
        })
        // Open the pop-up and hover the third thumbnail.
        .moveInWindow(133, 130)
        .press()
        .moveInWindow(40, 34 + 9)
        .then([&] {
            EXPECT_EQ(method, 2);
            platform::Rect r;
            ASSERT_TRUE(platform::windowRect(platform::activeWindow(), r));
            const platform::Surface screen = platform::composeScreen();
            EXPECT_EQ(screen.pixel(r.left + 40, r.top + 9), pixelOf(fixture::thumbColours[0]));
            EXPECT_EQ(screen.pixel(r.left + 0, r.top + 43), pixelOf(fixture::thumbHighlight));
            EXPECT_EQ(screen.pixel(r.left + 40, r.top + 43), pixelOf(fixture::thumbColours[2]));
            std::string error;
            EXPECT_TRUE(platform::saveScreenPng(folder + "/demo-popup-open.png", error)) << error;
        })
        .release()
        .then([&] { EXPECT_EQ(method, 2); })
        // Drag the slider's thumb to the right by 30 pixels.
        .moveInWindow(12 + 79 + 7, 70 + 16 + 7)
        .press()
        .moveInWindow(12 + 79 + 7 + 30, 70 + 16 + 7)
        .release()
        .then([&] {
            EXPECT_EQ(strength, 55); // (7 + 79 + 30 - 7.5) / 1.99 = 54.5
            const platform::Surface& s = *platform::windowSurface(dialog.hwnd);
            EXPECT_EQ(s.pixel(170, 138), pixelOf(fixture::thumbColours[2]));
            EXPECT_EQ(slider->edit->getText(), std::string("55 %"));
            std::string error;
            EXPECT_TRUE(
                platform::saveWindowPng(dialog.hwnd, folder + "/demo-panel-after.png", error))
                << error;
            dialog.close();
        });
    dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
    delete panel;
}
