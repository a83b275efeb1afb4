// The main window's pipette worked through the script driver: armed by its button, it takes the
// next press in the window; a press on a preview gives the colour control the unfiltered pixel
// under the pointer, any other press only puts it down.
#include "MainWindowFixture.h"

#include "dialog/ColorSwatchButton.h"
#include "dialog/PipetteAction.h"
#include "dialog/PreviewSwitch.h"
#include "dialog/PreviewView.h"
#include "gui/FilterSlider.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "gui/GlobalHandlerPool.h"
#include "kernel/PixelBlock.h"
#include "platform/Cursor.h"
#include "platform/Surface.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dialogtest;
using Rgb = std::array<int32_t, 3>;

// PLUS of preview 0 in the single arrangement.
constexpr int kPlusX = kAreaX + 334 + 4, kPlusY = kAreaY + 1 + 6;

std::string cursorNow() {
    return platform::cursorName(platform::currentCursor());
}

class PipetteTest : public MainWindowTest {
protected:
    cCatalogComponent* component() {
        return static_cast<cCatalogComponent*>(
            static_cast<cDialogFilterPlugin*>(plugin)->panelComponent());
    }
    Rgb& color() { return component()->color; }

    // Opens the window made before; `steps` runs first, once the window is built, and adds the
    // script's steps, which then follow in the order added.
    void run(const std::function<void(platform::Script&)>& steps) {
        platform::Script script;
        script.then([&] { steps(script); });
        window->open();
    }
    void closeWindow() {
        window.reset();
        delete plugin;
        plugin = nullptr;
    }

    // The pipette button beside the swatch of the colour control.
    GUI::cGUIActionButton* pipetteButton() {
        auto* control = static_cast<GUI::cGUIArea*>(component()->colorSwatch->parent);
        for (auto& child : control->children)
            if (auto* button = dynamic_cast<GUI::cGUIActionButton*>(child.object))
                if (button->getAction() == window->pipetteAction) return button;
        return nullptr;
    }
    static void clickOn(platform::Script& s, GUI::cGUIObject* widget) {
        s.clickInWindow(widget->getAbsoluteX() + widget->width / 2,
                        widget->getAbsoluteY() + widget->height / 2);
    }
    void arm(platform::Script& s) { clickOn(s, pipetteButton()); }
    // Whether the window delivers presses, releases and the pointer's comings and goings.
    bool delivers() {
        GUI::cGlobalHandlerPool* pool = window->getHandlerPool();
        return pool->isEnabled(GUI::evLeftDown) && pool->isEnabled(GUI::evLeftUp) &&
               pool->isEnabled(GUI::evMouseEnter) && pool->isEnabled(GUI::evMouseLeave) &&
               !pool->isHooked(GUI::evLeftDown);
    }
    Rgb shownAt(int x, int y) {
        const platform::Pixel p = platform::windowSurface(window->hwnd)->pixel(x, y);
        return {platform::redOf(p), platform::greenOf(p), platform::blueOf(p)};
    }
    // The picture's pixel at the image point under a point of the window in a preview.
    Rgb pictureUnder(int preview, int x, int y) {
        int ix = 0, iy = 0;
        window->previews[preview]->imagePoint(x - kAreaX, y - kAreaY, ix, iy);
        return {bands(ix, iy, 0), bands(ix, iy, 1), bands(ix, iy, 2)};
    }
};

TEST(PipetteAction, AddPreviewsRegistersOneViewPerLeadingPercentP) {
    cPreviewView a(0, 0, 10, 10), b(0, 0, 10, 10), c(0, 0, 10, 10);
    using Views = std::vector<cPreviewView*>;
    const std::pair<const char*, Views> cases[] = {
        {"%p%p%p", {&a, &b, &c}},
        {"%p%p", {&a, &b}},
        {"%p%d%p", {&a}},
        {"%p %p", {&a}},
        {"%%p", {}},
        {"p%p", {}},
        {"", {}},
    };
    for (const auto& [format, expected] : cases) {
        cPipetteAction pipette(nullptr);
        pipette.addPreviews(format, &a, &b, &c);
        EXPECT_EQ(pipette.previews(), expected) << format;
    }
}

// The component's pipette serves the views it was given as previews, and has no target.
TEST(PipetteAction, TheComponentMakesAPipetteOverItsPreviews) {
    cPreviewView a(0, 0, 10, 10), b(0, 0, 10, 10);
    GUI::cGUIObject display(0, 0, 1, 1);
    struct cBareComponent : cDialogComponent {
        cBareComponent() : cDialogComponent(nullptr) {}
        void registerParameters(cProcessNode*) override {}
        void border(int out[2]) override { out[0] = out[1] = 0; }
        void process(cPixelBlock*, cPixelBlock*) override {}
        void buildPanel() override {}
    } component;
    component.add("%p%d%p", &a, &display, &b);
    std::unique_ptr<cPipetteAction> pipette(component.makePipetteAction());
    EXPECT_EQ(pipette->previews(), (std::vector<cPreviewView*>{&a, &b}));
    EXPECT_EQ(pipette->target(), nullptr);
    EXPECT_FALSE(pipette->isArmed());
}

TEST_F(PipetteTest, TheWindowsPipetteTargetsTheColourControlAndServesTheFivePreviews) {
    makeWindow<cAvelorUnderTest>(64, 48);
    run([&](platform::Script& script) {
        cPipetteAction* pipette = window->pipetteAction;
        ASSERT_NE(pipette, nullptr);
        EXPECT_EQ(pipette->target(), component()->colorSwatch);
        EXPECT_EQ(component()->pipetteAction, pipette);
        ASSERT_EQ(pipette->previews().size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pipette->previews()[std::size_t(i)], window->previews[i]);
        cancel(script);
    });
}

TEST_F(PipetteTest, APressOutsideThePreviewsPutsThePipetteDownAndChangesNothing) {
    struct Case {
        const char* where;
        std::function<void(platform::Script&)> press;
    };
    const Case cases[] = {
        {"the swatch", [this](platform::Script& s) { clickOn(s, component()->colorSwatch); }},
        {"the slider's thumb, dragged",
         [this](platform::Script& s) {
             GUI::cFilterSlider* slider = firstSlider();
             const int x = slider->thumb->getAbsoluteX() + 7;
             const int y = slider->thumb->getAbsoluteY() + 7;
             drag(s, x, y, x + 40, y);
         }},
        {"the pipette button again", [this](platform::Script& s) { clickOn(s, pipetteButton()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        makeWindow<cAvelorUnderTest>(300, 200);
        std::string before;
        int strength = 0;
        run([&](platform::Script& script) {
            before = cursorNow();
            strength = component()->params[0];
            ASSERT_NE(pipetteButton(), nullptr);
            arm(script);
            script.then([&] {
                EXPECT_TRUE(window->pipetteAction->isArmed());
                EXPECT_EQ(cursorNow(), "IDC_PIPETTE");
                EXPECT_FALSE(delivers());
                // Its button took the release all the same: it is not left drawn pressed.
                EXPECT_FALSE(pipetteButton()->pressed);
            });
            // Over a preview the pipette stays the pointer: the hand is not offered.
            script.moveInWindow(kAreaX + 150, kAreaY + 150);
            script.then([&] { EXPECT_EQ(cursorNow(), "IDC_PIPETTE"); });
            c.press(script);
            script.then([&] {
                EXPECT_FALSE(window->pipetteAction->isArmed());
                EXPECT_EQ(color(), (Rgb{220, 140, 20}));
                EXPECT_EQ(component()->params[0], strength);
                EXPECT_EQ(cursorNow(), before);
                EXPECT_TRUE(delivers());
            });
            cancel(script);
        });
        closeWindow();
    }
}

// A pick takes what the screen shows under the pointer in the unfiltered preview: at 1:2 the
// sampled pixel, enlarged the image pixel whose block holds the pointer, also off a block's
// first row and column, where the neighbour differs.
TEST_F(PipetteTest, APickTakesTheUnfilteredImagePixelUnderThePointer) {
    struct Case {
        const char* how;
        int width, height;
        int pluses;           // PLUS clicks after the fit
        bool panned;          // dragged before the pick
        int offsetX, offsetY; // the point from the shown image's corner
        const char* zoomText;
    };
    const Case cases[] = {
        {"fitted at 1:2", 700, 720, 0, false, 101, 57, "1:2"},
        {"3:1, last column and row of a block", 500, 500, 2, false, 3 * 40 + 2, 3 * 25 + 2, "3:1"},
        {"3:1, middle of a block", 500, 500, 2, false, 3 * 71 + 1, 3 * 9 + 1, "3:1"},
        {"4:1, panned", 500, 500, 3, true, 4 * 30 + 3, 4 * 60 + 2, "4:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        makeWindow<cAvelorUnderTest>(c.width, c.height);
        Rgb shown{};
        run([&](platform::Script& script) {
            // Preview 0 shows the picture as the host gives it: the screen shows what a pick
            // must take.
            window->previewSwitches[0]->toggle();
            window->previews[0]->invalidate(false);
            for (int i = 0; i < c.pluses; ++i) script.clickInWindow(kPlusX, kPlusY);
            if (c.panned) drag(script, kAreaX + 200, kAreaY + 200, kAreaX + 150, kAreaY + 170);
            script.then([&] {
                cPreviewView* view = window->previews[0];
                EXPECT_STREQ(window->zoomTexts[0]->getText(), c.zoomText);
                const int x = kAreaX + 2 + view->imageOriginX + c.offsetX;
                const int y = kAreaY + 15 + view->imageOriginY + c.offsetY;
                shown = shownAt(x, y);
                EXPECT_EQ(shown, pictureUnder(0, x, y));
                EXPECT_NE(shown, color());
                arm(script);
                script.clickInWindow(x, y);
                script.then([&] {
                    EXPECT_EQ(color(), shown);
                    EXPECT_FALSE(window->pipetteAction->isArmed());
                    EXPECT_TRUE(delivers());
                });
                cancel(script);
            });
        });
        closeWindow();
    }
}

// The pipette always runs the swatch's action: a colour equal to the one set still redraws every
// preview. A mark painted over the other shown preview tells whether it was drawn again.
TEST_F(PipetteTest, APickOfTheCurrentColourStillRedrawsThePreviews) {
    setDefaultPreview(1);
    makeWindow<cAvelorUnderTest>(800, 600);               // stacked: previews 3 (unfiltered) and 4
    const int x = kAreaX + 2 + 100, y = kAreaY + 15 + 60; // in preview 3
    constexpr platform::Pixel kMark = 0xff00ff;
    auto markAt = [&] {
        cPreviewView* lower = window->previews[4];
        return std::pair<int, int>{lower->getAbsoluteX() + 20, lower->getAbsoluteY() + 20};
    };
    auto markPreview4 = [&] {
        platform::Surface* surface = platform::windowSurface(window->hwnd);
        const auto [mx, my] = markAt();
        surface->data()[std::size_t(my) * std::size_t(surface->width()) + std::size_t(mx)] = kMark;
    };
    auto preview4Marked = [&] {
        const auto [mx, my] = markAt();
        return platform::windowSurface(window->hwnd)->pixel(mx, my) == kMark;
    };
    run([&](platform::Script& script) {
        ASSERT_EQ(window->arrangement(), cFilterMainWindow::stacked);
        script.then([&] {
            color() = pictureUnder(3, x, y);
            component()->colorSwatch->getAction()->hasChanged(); // taken as seen
            markPreview4();
        });
        // Without the pipette a click on the upper preview leaves the lower one as it is.
        script.clickInWindow(x, y);
        script.then([&] {
            EXPECT_TRUE(preview4Marked());
            markPreview4();
        });
        arm(script);
        script.clickInWindow(x, y);
        script.then([&] {
            EXPECT_EQ(color(), pictureUnder(3, x, y));
            EXPECT_FALSE(preview4Marked());
        });
        cancel(script);
    });
}

// Without the unfiltered part (a hidden preview keeps no pixels) no colour is taken, and the
// pipette is put down all the same.
TEST_F(PipetteTest, APreviewWithoutPixelsGivesNoColour) {
    makeWindow<cAvelorUnderTest>(300, 200);
    run([&](platform::Script& script) {
        arm(script);
        script.then([&] {
            ASSERT_TRUE(window->pipetteAction->isArmed());
            ASSERT_EQ(std::unique_ptr<cPixelBlock>(window->previews[1]->unfilteredPart()), nullptr);
            window->pipetteAction->handle(50, 50, window->previews[1], GUI::evLeftDown);
            EXPECT_EQ(color(), (Rgb{220, 140, 20}));
            EXPECT_FALSE(window->pipetteAction->isArmed());
            EXPECT_TRUE(delivers());
        });
        cancel(script);
    });
}

// Escape while armed closes the dialog (the first takes the focus the arming click gave); the
// cursor is given back.
TEST_F(PipetteTest, ClosingWhileArmedRestoresTheCursor) {
    makeWindow<cAvelorUnderTest>(300, 200);
    std::string before;
    run([&](platform::Script& script) {
        before = cursorNow();
        arm(script);
        script.then([&] { EXPECT_EQ(cursorNow(), "IDC_PIPETTE"); });
        script.key(platform::key::escape).key(platform::key::escape);
    });
    window.reset();
    EXPECT_EQ(cursorNow(), before);
}

TEST_F(PipetteTest, AFilterWithoutAColourControlNeverArmsThePipette) {
    makeWindow<cXaltorUnderTest>(300, 200);
    run([&](platform::Script& script) {
        cPipetteAction* pipette = window->pipetteAction;
        ASSERT_NE(pipette, nullptr);
        EXPECT_EQ(pipette->target(), nullptr);
        const std::string before = cursorNow();
        pipette->handle(0, 0, window->getHandlerPool(), GUI::evLeftDown);
        EXPECT_FALSE(pipette->isArmed());
        EXPECT_EQ(cursorNow(), before);
        EXPECT_TRUE(delivers());
        // The presses still reach the buttons: OK confirms.
        script.clickInWindow(613 + 24, 440 + 12);
    });
    EXPECT_EQ(ok, 0);
}

} // namespace
