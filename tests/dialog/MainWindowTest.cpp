// The main window opened headless over a picture host and worked through the script driver:
// the arrangements, zoom, pan and drop between views, the preview switches, when a view asks the
// host for pixels, and screenshots of what a person sees.
#include "MainWindowFixture.h"

#include "dialog/PipetteColorArea.h"
#include "dialog/PreviewArrangement.h"
#include "dialog/PreviewRenderAction.h"
#include "dialog/PreviewSwitch.h"
#include "dialog/PreviewView.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "platform/Screenshot.h"

#include <algorithm>
#include <functional>

namespace {

using namespace dialogtest;

TEST_F(MainWindowTest, TheArrangementFollowsTheSettingAndTheImagesOrientation) {
    struct Case {
        int defaultPreview, width, height;
        cFilterMainWindow::Arrangement expected;
    };
    const Case cases[] = {
        {1, 800, 600, cFilterMainWindow::stacked},
        {1, 600, 800, cFilterMainWindow::sideBySide},
        {1, 800, 800, cFilterMainWindow::stacked},
        {0, 600, 800, cFilterMainWindow::single},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        setDefaultPreview(c.defaultPreview);
        makeWindow(c.width, c.height);
        platform::Script script;
        script.then([&] {
            EXPECT_EQ(window->arrangement(), c.expected);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(window->arrangements[i]->isVisible(false), i == c.expected);
        });
        cancel(script);
        window->open();
        window.reset();
        delete plugin;
        plugin = nullptr;
    }
}

TEST_F(MainWindowTest, TheSingleViewFitsTheImageOrShowsItPannableAtOneToOne) {
    struct Case {
        int width, height;
        int zoom;
        bool pannable;
        const char* text;
    };
    const Case cases[] = {
        {700, 720, 2, false, "1:2"},
        {500, 500, 1, true, "1:1"},
        {300, 200, 1, false, "1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        makeWindow(c.width, c.height);
        platform::Script script;
        script.then([&] {
            cPreviewView* view = window->previews[0];
            EXPECT_EQ(view->zoom(), c.zoom);
            EXPECT_FALSE(view->isZoomedIn());
            EXPECT_EQ(view->appliedStep, c.zoom);
            EXPECT_EQ(view->pannable, c.pannable);
            EXPECT_STREQ(window->zoomTexts[0]->getText(), c.text);
        });
        cancel(script);
        window->open();
        window.reset();
        delete plugin;
        plugin = nullptr;
    }
}

TEST_F(MainWindowTest, PlusMinusAndTheZoomTextWalkTheZoomSequence) {
    makeWindow(500, 500);
    // Preview 0's toolbar: PLUS at (334, 1), MINUS at (342, 1), the zoom text at (306, 2).
    const int plusX = inWindowX(334 + 4), minusX = inWindowX(342 + 5), toolbarY = inWindowY(1 + 6);
    const int textX = inWindowX(306 + 13), textY = inWindowY(2 + 6);
    platform::Script script;
    std::vector<std::string> seen;
    auto note = [&] { seen.push_back(window->zoomTexts[0]->getText()); };
    script.then(note);
    script.clickInWindow(plusX, toolbarY).then(note);  // 2:1
    script.clickInWindow(minusX, toolbarY).then(note); // 1:1, zoomed in
    script.clickInWindow(minusX, toolbarY).then(note); // 1:2
    script.clickInWindow(textX, textY).then(note);     // back to 1:1
    script.clickInWindow(textX, textY).then(note);     // fits: 500 / 350 rounds to 1
    cancel(script);
    window->open();
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1", "2:1", "1:1", "1:2", "1:1", "1:1"}));
}

TEST_F(MainWindowTest, ZoomingOutStopsBeforeTheImageVanishes) {
    makeWindow(3, 2000);
    platform::Script script;
    script.then([&] {
        cPreviewView* view = window->previews[0];
        EXPECT_EQ(view->zoom(), 3); // fitting would ask for 1:6: the width would be 0
        for (int i = 0; i < 10; ++i) view->zoomOut();
        EXPECT_EQ(view->zoom(), 3);
        view->invalidate(false);
    });
    script.then([&] {
        cPreviewView* view = window->previews[0];
        EXPECT_GE(view->displayWidth, 1);
        EXPECT_GE(view->displayHeight, 1);
    });
    cancel(script);
    window->open();
}

TEST_F(MainWindowTest, ADragOnAnImageThatFitsDoesNothingAndOnAPannableOnePans) {
    for (const int side : {300, 500}) {
        SCOPED_TRACE(side);
        makeWindow(side, side);
        platform::Script script;
        cRect before;
        int readsBefore = 0;
        script.then([&] {
            before = window->previews[0]->displayRect;
            readsBefore = host->requests;
        });
        drag(script, inWindowX(170), inWindowY(190), inWindowX(130), inWindowY(160));
        script.then([&] {
            cPreviewView* view = window->previews[0];
            if (side == 300) {
                EXPECT_EQ(view->displayRect, before);
            } else {
                // The shown part moved against the pointer: 40 right, 30 down in the image.
                EXPECT_EQ(view->displayRect.left, before.left + 40);
                EXPECT_EQ(view->displayRect.top, before.top + 30);
            }
            EXPECT_EQ(view->dragX, 0);
            EXPECT_EQ(host->requests, readsBefore + 1); // the release reads
        });
        cancel(script);
        window->open();
        window.reset();
        delete plugin;
        plugin = nullptr;
    }
}

TEST_F(MainWindowTest, ADropFromTheLeftViewCentresTheRightViewOnThePressedPoint) {
    setDefaultPreview(1);
    makeWindow(500, 1000); // side by side, each view fitted at 1:3
    platform::Script script;
    // The right view one step nearer, so that it can move: its PLUS at (334, 1).
    script.clickInWindow(inWindowX(334 + 4), inWindowY(1 + 6));
    int pressedX = 0, pressedY = 0;
    const int fromX = inWindowX(70), fromY = inWindowY(169);
    // The image point in the middle of the right view.
    auto middle = [&](int& x, int& y) {
        cPreviewView* right = window->previews[2];
        right->imagePoint(181 + right->imageOriginX + right->displayWidth / 2,
                          15 + right->imageOriginY + right->displayHeight / 2, x, y);
    };
    script.then([&] {
        ASSERT_EQ(window->arrangement(), cFilterMainWindow::sideBySide);
        ASSERT_TRUE(window->previews[2]->pannable);
        window->previews[1]->imagePoint(fromX - kAreaX, fromY - kAreaY, pressedX, pressedY);
        int x = 0, y = 0;
        middle(x, y);
        EXPECT_GT(std::abs(x - pressedX) + std::abs(y - pressedY), 20);
    });
    drag(script, fromX, fromY, inWindowX(181 + 120), inWindowY(15 + 300));
    script.then([&] {
        int x = 0, y = 0;
        middle(x, y);
        EXPECT_NEAR(x, pressedX, 2);
        EXPECT_NEAR(y, pressedY, 2);
        EXPECT_EQ(window->previews[1]->dragX, 0); // the left view stays where it was
    });
    cancel(script);
    window->open();
}

TEST_F(MainWindowTest, ImagePointGivesThePixelThatIsDrawnUnderThePointer) {
    makeWindow(900, 700);
    std::string error;
    platform::Script script;
    auto probe = [&](const char* how) {
        SCOPED_TRACE(how);
        cPreviewView* view = window->previews[0];
        const platform::Surface* surface = platform::windowSurface(window->hwnd);
        ASSERT_NE(surface, nullptr);
        // Points spread over the drawn image, in the area's coordinates.
        const int shownWidth = view->isZoomedIn()
                                   ? std::min<int>(view->enlargedDisplay.width(), view->width)
                                   : view->displayWidth;
        const int shownHeight = view->isZoomedIn()
                                    ? std::min<int>(view->enlargedDisplay.height(), view->height)
                                    : view->displayHeight;
        const int left = 2 + view->imageOriginX, top = 15 + view->imageOriginY;
        for (const auto& p : {std::pair<int, int>{left, top},
                              {left + shownWidth / 2, top + shownHeight / 2},
                              {left + shownWidth - 1, top + shownHeight - 1},
                              {left + 7, top + shownHeight - 5}}) {
            int x = 0, y = 0;
            view->imagePoint(p.first, p.second, x, y);
            const platform::Pixel shown = surface->pixel(kAreaX + p.first, kAreaY + p.second);
            // The filter is Xaltor: compare with the unfiltered picture through the switch off.
            EXPECT_EQ(platform::redOf(shown), bands(x, y, 0)) << p.first << ", " << p.second;
            EXPECT_EQ(platform::greenOf(shown), bands(x, y, 1));
            EXPECT_EQ(platform::blueOf(shown), bands(x, y, 2));
        }
    };
    // Preview 0 shows the unfiltered picture after its switch is turned back.
    script.then([&] {
        window->previewSwitches[0]->toggle();
        window->previews[0]->invalidate(false);
    });
    script.then([&] { probe("fitted, zoomed out"); });
    // Zoomed in three times, then panned: still the pixel under the pointer.
    for (int i = 0; i < 4; ++i) script.clickInWindow(inWindowX(334 + 4), inWindowY(1 + 6));
    script.then([&] { probe("zoomed in"); });
    drag(script, inWindowX(200), inWindowY(200), inWindowX(150), inWindowY(170));
    script.then([&] { probe("zoomed in and panned"); });
    cancel(script);
    window->open();
}

TEST_F(MainWindowTest, TheOnOffButtonSwitchesThePreviewAndOffersTheHistogramOnlyWhenFiltered) {
    setDefaultPreview(1);
    makeWindow(500, 1000);
    // Preview 1's ON/OFF button at (108, 1), its HISTO button at (93, 1).
    const int onOffX = inWindowX(108 + 10), onOffY = inWindowY(1 + 6);
    auto histogram = [&] {
        for (auto& child : window->arrangements[cFilterMainWindow::sideBySide]->children)
            if (child.object->x == 93 && child.object->y == 1)
                return static_cast<GUI::cGUIActionButton*>(child.object);
        return static_cast<GUI::cGUIActionButton*>(nullptr);
    };
    platform::Script script;
    std::vector<bool> filtered, offered, ownLook;
    auto note = [&] {
        GUI::cGUIActionButton* button = histogram();
        ASSERT_NE(button, nullptr);
        filtered.push_back(!window->previewSwitches[1]->isOn());
        offered.push_back(button->getAction()->isEnabled());
        // The disabled look is one picture for both states.
        ownLook.push_back(button->getUpBitmap() != button->getDownBitmap());
    };
    script.then(note);
    script.clickInWindow(onOffX, onOffY).then(note);
    script.clickInWindow(onOffX, onOffY).then(note);
    cancel(script);
    window->open();
    EXPECT_EQ(filtered, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(offered, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(ownLook, (std::vector<bool>{true, true, false}));
}

TEST_F(MainWindowTest, AViewReadsTheHostOnlyWhenItMustAndRendersAgainWhenAValueChanges) {
    makeWindow(700, 720);
    platform::Script script;
    cPreviewView* view = nullptr;
    int reads = 0, renders = 0, requests = 0;
    auto remember = [&] {
        view = window->previews[0];
        reads = view->readCount;
        renders = host->displays;
        requests = host->requests;
    };
    script.then([&] {
        remember();
        EXPECT_EQ(reads, 1);    // shown once
        EXPECT_EQ(requests, 2); // the panel's statistics and the one view
        EXPECT_GT(renders, 0);
    });
    // A slider moved: the view renders again from the region it keeps.
    script.then([&] {
        GUI::cFilterSlider* slider = firstSlider();
        ASSERT_NE(slider, nullptr);
        const int x = slider->thumb->getAbsoluteX() + 7, y = slider->thumb->getAbsoluteY() + 7;
        drag(script, x, y, x + 30, y);
        script.then([&] {
            EXPECT_EQ(view->readCount, reads);
            EXPECT_EQ(host->requests, requests);
            EXPECT_GT(host->displays, renders);
            remember();
        });
        // A zoom: read again at the new step.
        script.clickInWindow(inWindowX(334 + 4), inWindowY(1 + 6));
        script.then([&] {
            EXPECT_EQ(view->readCount, reads + 1);
            EXPECT_EQ(host->requestedStep, 1);
            remember();
        });
        // A click on the view: the release reads.
        script.clickInWindow(inWindowX(100), inWindowY(100));
        script.then([&] { EXPECT_EQ(view->readCount, reads + 1); });
        cancel(script);
    });
    window->open();
}

TEST_F(MainWindowTest, ARefusedRequestKeepsTheViewAsItWas) {
    makeWindow(500, 500);
    platform::Script script;
    int reads = 0, refreshes = 0;
    script.then([&] {
        cPreviewView* view = window->previews[0];
        reads = view->readCount;
        refreshes = view->refreshCount;
        host->refuse = true;
    });
    script.clickInWindow(inWindowX(100), inWindowY(100));
    script.clickInWindow(inWindowX(334 + 4), inWindowY(1 + 6)); // zoom in: makes new blocks
    script.then([&] {
        cPreviewView* view = window->previews[0];
        EXPECT_EQ(view->readCount, reads);
        EXPECT_GT(view->refreshCount, refreshes);
        host->refuse = false;
    });
    script.clickInWindow(613 + 24, 440 + 12); // OK still works
    window->open();
    EXPECT_EQ(ok, 0);
}

TEST_F(MainWindowTest, OkConfirmsCancelAndEscapeDoNot) {
    struct Case {
        const char* name;
        std::function<void(platform::Script&)> close;
        int expected;
    };
    const Case cases[] = {
        {"OK", [](platform::Script& s) { s.clickInWindow(613 + 24, 440 + 12); }, 0},
        {"CANCEL", [](platform::Script& s) { s.clickInWindow(529 + 38, 440 + 12); }, 1},
        {"Escape", [](platform::Script& s) { s.key(platform::key::escape); }, 1},
        {"Escape after a click on a preview took the focus",
         [](platform::Script& s) {
             s.clickInWindow(inWindowX(100), inWindowY(100));
             s.key(platform::key::escape).key(platform::key::escape);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWindow(200, 150);
        ok = 1;
        platform::Script script;
        c.close(script);
        window->open();
        EXPECT_EQ(ok, c.expected);
        window.reset();
        delete plugin;
        plugin = nullptr;
    }
}

TEST_F(MainWindowTest, ScreenshotsOfTheArrangementsTheZoomedInViewAndTheAdvancedPage) {
    setDefaultPreview(1);
    makeWindow(600, 800);
    std::string error;
    platform::Script script;
    auto shoot = [&](const std::string& name) {
        script.then([&, name] {
            EXPECT_TRUE(platform::saveWindowPng(window->hwnd, screenshotPath(name), error))
                << error;
        });
    };
    auto choose = [&](int entry) {
        // The chooser at (2, 1) of the shown area opens its list below itself.
        script.clickInWindow(inWindowX(2 + 20), inWindowY(1 + 6));
        // The click's release falls into the list, which opens under the pointer.
        script.moveInWindow(24, 17 + 33 * entry).press().release();
    };
    shoot("dialog-side-by-side");
    choose(2);
    script.then([&] { EXPECT_EQ(window->arrangement(), cFilterMainWindow::stacked); });
    shoot("dialog-stacked");
    choose(0);
    script.then([&] { EXPECT_EQ(window->arrangement(), cFilterMainWindow::single); });
    shoot("dialog-single");
    for (int i = 0; i < 4; ++i) script.clickInWindow(inWindowX(334 + 4), inWindowY(1 + 6));
    script.then([&] {
        EXPECT_STREQ(window->zoomTexts[0]->getText(), "4:1");
        // Enlarged: every 4 x 4 block of the image shows one colour.
        const platform::Surface* s = platform::windowSurface(window->hwnd);
        cPreviewView* view = window->previews[0];
        const int x0 = kAreaX + 2 + view->imageOriginX, y0 = kAreaY + 15 + view->imageOriginY;
        int uniformBlocks = 0;
        for (int by = 0; by < 20; ++by)
            for (int bx = 0; bx < 20; ++bx) {
                const platform::Pixel first = s->pixel(x0 + 4 * bx, y0 + 4 * by);
                bool same = true;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        same &= s->pixel(x0 + 4 * bx + i, y0 + 4 * by + j) == first;
                uniformBlocks += same;
            }
        EXPECT_EQ(uniformBlocks, 400);
    });
    shoot("dialog-zoomed-in");
    cancel(script);
    window->open();
}

// A click on the arrangement chooser opens its list under the pointer; the release presses the
// first entry, which alone is drawn again. The entries below it keep the pixels of the list's
// first paint: nothing of the list's frame is drawn over them. Nor when a repaint spans the
// first two entries: the third keeps its pixels.
TEST_F(MainWindowTest, ScreenshotOfAFreshlyOpenedArrangementList) {
    makeWindow(600, 800);
    // Entries 33 pixels high, stacked 32 apart: the second starts below row 32.
    constexpr int entryPitch = 32;
    platform::WindowHandle list = nullptr;
    std::vector<platform::Pixel> firstPaint;
    const auto rowsFrom = [&](int top) {
        const platform::Surface& s = *platform::windowSurface(list);
        std::vector<platform::Pixel> out;
        for (int y = top; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) out.push_back(s.pixel(x, y));
        return out;
    };
    // The first pixel from row `top` on that differs from the first paint, or "none".
    const auto firstChangeFrom = [&](int top) {
        const std::vector<platform::Pixel> shown = rowsFrom(top);
        const std::size_t skipped = firstPaint.size() - shown.size();
        const auto differs =
            std::mismatch(shown.begin(), shown.end(), firstPaint.begin() + skipped);
        if (differs.first == shown.end()) return std::string("none");
        const int width = platform::windowSurface(list)->width();
        const int at = int(differs.first - shown.begin());
        return "(" + std::to_string(at % width) + ", " + std::to_string(top + at / width) + ")";
    };
    platform::Script script;
    script.moveInWindow(inWindowX(2 + 20), inWindowY(1 + 6)).press();
    script.then([&] {
        list = platform::activeWindow();
        ASSERT_NE(list, window->hwnd);
        ASSERT_EQ(platform::windowSurface(list)->height(), 3 * entryPitch + 1);
        firstPaint = rowsFrom(0);
    });
    script.release();
    script.then([&] {
        ASSERT_EQ(platform::activeWindow(), list);
        std::string error;
        EXPECT_TRUE(platform::saveWindowPng(list, screenshotPath("arrangement-list"), error))
            << error;
        EXPECT_EQ(firstChangeFrom(entryPitch + 1), "none");
        const int width = platform::windowSurface(list)->width();
        const platform::Rect acrossTwo{0, entryPitch - 10, width, entryPitch + 10};
        platform::invalidate(list, &acrossTwo);
    });
    script.then([&] { EXPECT_EQ(firstChangeFrom(2 * entryPitch + 1), "none"); });
    // The first entry chooses the single view and closes the list.
    script.moveInWindow(24, 17).press().release();
    cancel(script);
    window->open();
}

TEST_F(MainWindowTest, ScreenshotOfTheAdvancedPage) {
    makeWindow<cHarnolUnderTest>(640, 480);
    std::string error;
    platform::Script script;
    // The ADVANCED tab at (63, -1) of the panel at (10, 90).
    script.clickInWindow(10 + 63 + 40, 90 + 8);
    script.then([&] {
        EXPECT_TRUE(platform::saveWindowPng(window->hwnd, screenshotPath("dialog-advanced"), error))
            << error;
    });
    cancel(script);
    window->open();
}

} // namespace

namespace {

// The colour control's caption takes the string table's font, as the sliders and pop-ups do.
TEST_F(MainWindowTest, ColourControlsTakeTheStringTablesFont) {
    cPipetteColorArea::setDefaultFontName("no such face");
    makeWindow<cAvelorUnderTest>(64, 48);
    const std::string face = static_cast<cDialogFilterPlugin*>(plugin)->strings()->getText("Font");
    ASSERT_FALSE(face.empty());
    platform::Script script;
    script.then([&] { EXPECT_EQ(std::string(cPipetteColorArea::defaultFontName()), face); });
    cancel(script);
    window->open();
}

} // namespace
