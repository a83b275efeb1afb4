// The information strip below the main screen: the SHOWMORE toggle that grows and shrinks the
// window, the setting that opens it grown, and the status panel's description of the image.
#include "MainWindowFixture.h"

#include "dialog/ShowMore.h"
#include "dialog/StatusPanel.h"
#include "gui/FilterText.h"
#include "platform/Screenshot.h"

namespace {

using namespace dialogtest;

// A point on the SHOWMORE button, 50 and 8 pixels in from (18, 448). At y = 456 it lies inside the
// window both at 480 and at 540 rows, so the same click serves to open and to close the strip.
constexpr int kShowMoreX = 18 + 50, kShowMoreY = 448 + 8;

class ShowMoreTest : public MainWindowTest {
protected:
    // Searches the root's direct children only and returns the first toggle button, so another
    // cToggleButton placed before SHOWMORE would be taken in its place.
    cToggleButton* toggle() {
        for (auto& child : window->root->children)
            if (auto* button = dynamic_cast<cToggleButton*>(child.object)) return button;
        return nullptr;
    }
    // Hides platform::windowRect inside the class, hence the qualified call. A failed query is
    // recorded as a test failure, and the calling step goes on.
    platform::Rect windowRect() {
        platform::Rect r{};
        EXPECT_TRUE(platform::windowRect(window->hwnd, r));
        return r;
    }
    cStatusPanel* statusPanel() {
        for (auto& child : window->infoStrip->children)
            if (auto* panel = dynamic_cast<cStatusPanel*>(child.object)) return panel;
        return nullptr;
    }
};

// The steps are queued first and run while open() holds the dialog, so the locals they capture by
// reference must outlive that call. The first step keeps the closed rectangle, against which both
// later steps check that the top left corner has not moved.
TEST_F(ShowMoreTest, EachPressGrowsOrShrinksTheWindowInPlaceAndTwoPressesGiveItBack) {
    makeWindow(300, 200);
    platform::Script script;
    platform::Rect closed{};
    std::string error;
    script.then([&] {
        closed = windowRect();
        EXPECT_EQ(closed.right - closed.left, 670);
        EXPECT_EQ(closed.bottom - closed.top, 480);
        EXPECT_EQ(toggle()->state(), 0);
        EXPECT_FALSE(window->infoStrip->isVisible(false));
    });
    script.clickInWindow(kShowMoreX, kShowMoreY);
    script.then([&] {
        const platform::Rect open = windowRect();
        EXPECT_EQ(open.left, closed.left);
        EXPECT_EQ(open.top, closed.top);
        EXPECT_EQ(open.right - open.left, 670);
        EXPECT_EQ(open.bottom - open.top, 540);
        EXPECT_EQ(toggle()->state(), 1);
        EXPECT_TRUE(window->infoStrip->isVisible(false));
        // The strip is drawn in the new rows: its skin, not the empty surface.
        const platform::Surface* surface = platform::windowSurface(window->hwnd);
        // ASSERT leaves only this lambda when it fails; the steps queued after it still run and
        // close the dialog.
        ASSERT_NE(surface, nullptr);
        // The strip adds rows 480 to 539, so (660, 535) exists only in the grown window, near its
        // bottom right corner.
        EXPECT_NE(surface->pixel(660, 535), platform::Pixel(0));
        EXPECT_TRUE(
            platform::saveWindowPng(window->hwnd, screenshotPath("dialog-show-more"), error))
            << error;
    });
    script.clickInWindow(kShowMoreX, kShowMoreY);
    script.then([&] {
        const platform::Rect again = windowRect();
        EXPECT_EQ(again.left, closed.left);
        EXPECT_EQ(again.top, closed.top);
        EXPECT_EQ(again.right - again.left, 670);
        EXPECT_EQ(again.bottom - again.top, 480);
        EXPECT_EQ(toggle()->state(), 0);
        EXPECT_FALSE(window->infoStrip->isVisible(false));
    });
    cancel(script);
    window->open();
}

TEST_F(ShowMoreTest, TheSettingOpensTheDialogGrownWithTheButtonOn) {
    // The 0 pass comes second, so it also shows that a stored 1 is replaced and the window opens
    // at 480 rows again. The value doubles as the toggle's expected state.
    for (const int behaviour : {1, 0}) {
        SCOPED_TRACE(behaviour);
        {
            // The block ends this settings object before the window is made, so the dialog has to
            // find the value in the store.
            cFilterSettings settings;
            settings.setShowMoreBehaviour(behaviour);
        }
        makeWindow(300, 200);
        platform::Script script;
        script.then([&] {
            const platform::Rect r = windowRect();
            EXPECT_EQ(r.bottom - r.top, behaviour ? 540 : 480);
            EXPECT_EQ(toggle()->state(), behaviour);
        });
        cancel(script);
        window->open();
        window.reset();
        delete plugin;
        // Deleting a null pointer does nothing, so the cleared member cannot lead to a second
        // delete after the loop.
        plugin = nullptr;
    }
}

TEST_F(ShowMoreTest, TheStatusPanelDescribesTheHostsImage) {
    makeWindow(1200, 800);
    platform::Script script;
    script.then([&] {
        cStatusPanel* panel = statusPanel();
        ASSERT_NE(panel, nullptr);
        // The picture host: 8-bit RGB at 72 dpi.
        EXPECT_STREQ(panel->lines[0]->getText(),
                     "Image is 1200 x 800 pixel at 72.0 dpi, 2.7 Mb, [RGB]");
        EXPECT_STREQ(panel->lines[1]->getText(),
                     "Original Image: 8 bits/channel, filtered at 16 Bits/channel.");
    });
    cancel(script);
    window->open();
}

TEST(StatusPanelLines, SizeResolutionModeAndDepth) {
    struct Case {
        int width, height;
        float resolution;
        int mode;
        const char* first;
        const char* second;
    };
    // One Mb is 1048576 bytes: 1200 x 800 at 3 bytes a pixel is 2880000 bytes, shown as 2.7. Modes
    // that share a name can differ in size: 640 x 480 takes 3 bytes a pixel in mode 9 but 1 in
    // mode 1. The largest case is 3600000000 bytes, beyond a signed 32-bit integer.
    const Case cases[] = {
        {1200, 800, 300, 3, "Image is 1200 x 800 pixel at 300.0 dpi, 2.7 Mb, [RGB]",
         "Original Image: 8 bits/channel"},
        {1000, 1000, 72, 3, "Image is 1000 x 1000 pixel at 72.0 dpi, 2.9 Mb, [RGB]",
         "Original Image: 8 bits/channel"},
        {1200, 800, 300, 11, "Image is 1200 x 800 pixel at 300.0 dpi, 5.5 Mb, [External]",
         "Original Image: 16 bits/channel"},
        // More than 4 GB: the size is formed in 64 bits.
        {30000, 20000, 300, 11, "Image is 30000 x 20000 pixel at 300.0 dpi, 3433.2 Mb, [External]",
         "Original Image: 16 bits/channel"},
        {640, 480, 96, 9, "Image is 640 x 480 pixel at 96.0 dpi, 0.9 Mb, [Monochrome]",
         "Original Image: 8 bits/channel"},
        {640, 480, 96, 1, "Image is 640 x 480 pixel at 96.0 dpi, 0.3 Mb, [Monochrome]",
         "Original Image: 8 bits/channel"},
        {640, 480, 96, 4, "Image is 640 x 480 pixel at 96.0 dpi, 1.2 Mb, [CMYK]",
         "Original Image: 8 bits/channel"},
        {640, 480, 96, 10, "Image is 640 x 480 pixel at 96.0 dpi, 0.6 Mb, [External]",
         "Original Image: 16 bits/channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(cStatusPanel::firstLine("Image is", "pixel at", c.width, c.height, c.resolution,
                                          c.mode),
                  c.first);
        // The labels come from the caller; only the number depends on the mode, 16 for modes 10
        // and 11 and 8 for the others listed.
        EXPECT_EQ(cStatusPanel::secondLine("Original Image:", "bits/channel", c.mode), c.second);
    }
}

TEST(StatusPanelLines, ALineLongerThan255CharactersIsCut) {
    const std::string longText(300, 'a');
    const std::string first = cStatusPanel::firstLine(longText, "pixel at", 10, 10, 72, 3);
    // The label alone is longer than the limit, so the size, resolution and mode that follow it
    // are lost entirely.
    EXPECT_EQ(first, std::string(255, 'a'));
    const std::string second = cStatusPanel::secondLine("Original Image:", longText, 3);
    EXPECT_EQ(second.size(), 255u);
    // Here the cut falls inside the last label: the 18 characters before it survive, followed by
    // 237 of its 300.
    EXPECT_EQ(second.substr(0, 18), "Original Image: 8 ");
}

} // namespace
