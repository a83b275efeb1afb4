#include "GuiTest.h"
#include "PopUpFixture.h"

#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "gui/Ledge.h"
#include "gui/PopUp.h"
#include "gui/PopUpActions.h"
#include "gui/PopUpArea.h"
#include "gui/PopUpWindow.h"
#include "platform/Script.h"
#include "platform/Surface.h"

#include <initializer_list>
#include <string>

using namespace GUI;

namespace {

// A window that is never opened, at a chosen place on the screen.
struct PlacedWindow : RecordingWindow {
    PlacedWindow(int x, int y) : x(x), y(y) {}
    int getScreenX() override { return x; }
    int getScreenY() override { return y; }
    int x, y;
};

} // namespace

TEST(PopUpLayouter, StacksItemsOverlappingByTheSpacingAndCentresThem) {
    cGUIArea area(0, 0, 0, 0);
    auto* layouter = new cFilterPopUpLayouter(0, -1, &area);
    area.setLayouter(layouter);
    const int widths[] = {40, 40, 31, 40};
    for (int w : widths) {
        auto* item = new cGUIObject(0, 0, w, 20);
        item->setRaisable();
        area.addChild(item);
    }
    area.relayoutChildren(false);
    EXPECT_EQ(area.width, 40);
    EXPECT_EQ(area.height, 77);
    int k = 0;
    for (const int y : {0, 19, 38, 57}) {
        const cGUIObject* item = std::next(area.children.begin(), k++)->object;
        EXPECT_EQ(item->y, y);
        EXPECT_FALSE(item->isRaisable());
    }
    EXPECT_EQ(std::next(area.children.begin(), 2)->object->x, 4); // (40 - 31) / 2
    // Laid out once until the children change.
    area.children.front().object->y = 100;
    area.relayoutChildren(false);
    EXPECT_EQ(area.children.front().object->y, 100);
    area.relayoutChildren(true);
    EXPECT_EQ(area.children.front().object->y, 0);

    // A positive spacing leaves it above the first item too.
    cGUIArea spaced(0, 0, 0, 0);
    spaced.setLayouter(new cFilterPopUpLayouter(3, 2, &spaced));
    spaced.addChild(new cGUIObject(0, 0, 10, 20));
    spaced.addChild(new cGUIObject(0, 0, 10, 20));
    spaced.relayoutChildren(false);
    EXPECT_EQ(spaced.width, 16);
    EXPECT_EQ(spaced.height, 46);
    EXPECT_EQ(spaced.children.front().object->y, 2);
    EXPECT_EQ(spaced.children.back().object->y, 24);
}

namespace {

// Where a positioner in the mode places a window of 90 x 77 beside a 10 x 10 anchor on the
// screen, from a level of the direction and side; each case names the place and the level
// pushed for it.
struct PlacementCase {
    const char* name;
    int anchorX, anchorY; // on the screen
    int direction, side;  // of the level below
    int x, y, nextDirection;
};
constexpr int kPlacedWidth = 90, kPlacedHeight = 77;

void expectPlacements(int mode, std::initializer_list<PlacementCase> cases) {
    for (const PlacementCase& c : cases) {
        PlacedWindow window(c.anchorX - 30, c.anchorY - 40);
        cGUIArea root(0, 0, 400, 300);
        root.setWindow(&window);
        auto* anchor = new cGUIObject(30, 40, 10, 10);
        root.addChild(anchor);
        cPopUpPositioner positioner;
        positioner.mode = mode;
        positioner.levels.back().direction = c.direction;
        positioner.levels.back().side = c.side;
        positioner.anchor = anchor;
        int x = 0, y = 0;
        positioner.place(x, y, kPlacedWidth, kPlacedHeight, nullptr);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
        ASSERT_EQ(positioner.levels.size(), 2u) << c.name;
        EXPECT_EQ(positioner.levels.back().direction, c.nextDirection) << c.name;
        EXPECT_EQ(positioner.levels.back().side, c.side) << c.name;
    }
}

} // namespace

TEST_F(GuiTest, PopUpWindowsOpenBesideTheAnchorAndFlipAtTheEdges) {
    const int w = kPlacedWidth, h = kPlacedHeight;
    expectPlacements(
        0, {
               {"right and down", 100, 100, 0, 1, 105, 105, 0},
               {"near the right edge: to the left", 1000, 100, 0, 1, 1000 - w - 2, 105, 1},
               {"near the bottom: moved up", 100, 740, 0, 1, 105, 768 - h, 0},
               {"to the left", 500, 100, 1, 1, 500 + 5 - w, 105, 1},
               {"to the left, past the left edge", 20, 100, 1, 1, 0, 105, 0},
           });
}

TEST_F(GuiTest, PlacementModeOneOpensBesideTheAnchorsEdge) {
    const int w = kPlacedWidth, h = kPlacedHeight;
    expectPlacements(
        1, {
               {"right, over its edge", 100, 100, 0, 1, 100 + 10 - 2, 105, 0},
               {"left, over its edge", 500, 100, 1, 1, 500 - w + 2, 105, 1},
               {"upwards: bottoms level", 100, 300, 0, 0, 108, 300 + 10 - h, 0},
               {"near the right edge: to the left", 1000, 100, 0, 1, 1000 - w + 2, 105, 1},
               {"to the left, past the left edge", 20, 100, 1, 1, 0, 105, 0},
               {"near the bottom: moved up", 100, 740, 0, 1, 108, 768 - h, 0},
           });
}

TEST_F(GuiTest, SelectionNotifiesOnChangeOrWhenForcedAndShowsTheItem) {
    PopUpFixture fixture(2);
    cFilterPopUp& popUp = *fixture.popUp;
    // The initial value is announced once; its picture shows once its item is there.
    EXPECT_EQ(fixture.bound->written, std::vector<int>{2});
    EXPECT_EQ(popUp.selector->getUpBitmap(), nullptr);
    EXPECT_EQ(popUp.getValue(), 2);
    popUp.select(2);
    EXPECT_EQ(fixture.bound->written, std::vector<int>{2});
    EXPECT_EQ(popUp.selector->getUpBitmap(), fixture.items[2]->getUpBitmap());
    popUp.select(0);
    popUp.forceNotify = true;
    popUp.select(0);
    EXPECT_EQ(fixture.bound->written, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(popUp.selector->getDownBitmap(), fixture.items[0]->getDownBitmap());
    // A value without an item keeps the picture.
    popUp.select(7);
    EXPECT_EQ(popUp.selector->getUpBitmap(), fixture.items[0]->getUpBitmap());
    // Reload follows the bound value.
    fixture.parameter = 1;
    popUp.reload();
    EXPECT_EQ(popUp.getValue(), 1);
    EXPECT_EQ(popUp.selector->getUpBitmap(), fixture.items[1]->getUpBitmap());
    // The selector sits with its bottom-right corner one pixel beyond the ledge's.
    EXPECT_EQ(popUp.selector->x + popUp.selector->width, 199 + 1);
    EXPECT_EQ(popUp.selector->y + popUp.selector->height, 10 + 6 + 1);
    // The caption is shown as it is.
    cFilterPopUp odd(0, 0, 100, 26, "%s%i", 0, nullptr, true);
    EXPECT_EQ(odd.caption->getText(), std::string("%s%i"));
    EXPECT_EQ(odd.ledge->y, 20);
    delete fixture.popUp;
}

TEST_F(GuiTest, RemovingAnItemForgetsWhatWasRecordedOnIt) {
    PopUpFixture fixture(0);
    cFilterPopUp& popUp = *fixture.popUp;
    cGUIActionButton* item = fixture.items[1];
    popUp.selectedItem = item;
    popUp.savedEvent = new cSavedSlotAction(1, 2, nullptr, evLeftUp, item);
    popUp.savedEvent->retain();
    popUp.removeItem(item);
    EXPECT_EQ(popUp.selectedItem, nullptr);
    EXPECT_EQ(popUp.savedEvent, nullptr);
    EXPECT_EQ(popUp.itemToValue.count(item), 0u);
    EXPECT_EQ(popUp.valueToItem.count(1), 0u);
    popUp.removeValue(1); // no item any more: nothing
    popUp.removeValue(2);
    EXPECT_EQ(popUp.valueToItem.size(), 1u);
    EXPECT_EQ(popUp.openAction->getArea()->children.size(), 1u);
    // A recorded event without an item replays as nothing.
    cSavedSlotAction nowhere(0, 0, nullptr, evLeftUp, nullptr);
    nowhere.replay();
    delete fixture.popUp;
}

TEST(PopUpButtonAction, ItemsActOnReleaseAndOnEnteringOnly) {
    struct Inner : cGUIAction {
        int handle(int, int, void*, int id) override {
            ids.push_back(id);
            return 0;
        }
        bool hasChanged() override { return changed; }
        std::vector<int> ids;
        bool changed = false;
    };
    auto* inner = new Inner();
    inner->retain();
    int field = 0;
    cIntReloader target;
    add(&target, "%v", &field);
    cPopUpPositioner positioner;
    cPopUpButtonAction withInner(nullptr, &positioner, inner);
    cPopUpButtonAction withValue(nullptr, &positioner, &target, 7);
    for (int id : {evLeftDown, evMouseMove, evLeftUp, evMouseEnter, evRightUp}) {
        withInner.handle(0, 0, nullptr, id);
        field = 0;
        withValue.handle(0, 0, nullptr, id);
        EXPECT_EQ(field, id == evLeftUp || id == evMouseEnter ? 7 : 0) << id;
    }
    EXPECT_EQ(inner->ids, (std::vector<int>{evLeftUp, evMouseEnter}));
    EXPECT_FALSE(withInner.hasChanged());
    inner->changed = true;
    EXPECT_TRUE(withInner.hasChanged());
    EXPECT_FALSE(withValue.hasChanged());
    inner->release(); // the item still holds it
    EXPECT_EQ(inner->refCount, 1);
}

// A pop-up in a dialog: opened by a press on its selector, an item previewed by hovering and
// chosen by the release; chosen again with the same value; then opened, previewed and left,
// and closed by the timer, which takes the preview back.
TEST_F(GuiTest, ScriptedPopUpPreviewsSelectsAndClosesByTimer) {
    PopUpDialog setUp(2);
    PopUpFixture& fixture = setUp.fixture;
    cDialogModalWindow& dialog = setUp.dialog;
    cFilterPopUp& popUp = *fixture.popUp;
    const int selectorX = PopUpDialog::selectorX, selectorY = PopUpDialog::selectorY;
    platform::WindowHandle popUpWindow = nullptr;
    const auto popUpRect = [&] {
        platform::Rect r{};
        platform::windowRect(popUpWindow, r);
        return r;
    };
    const auto mainRect = [&] {
        platform::Rect r{};
        platform::windowRect(dialog.hwnd, r);
        return r;
    };
    using fixture::thumbColours;
    platform::Script script;
    script
        .then([&] { EXPECT_EQ(popUp.selector->x, 113); })
        // The pop-up window opens at the selector's corner plus 5, taking the capture; a
        // move over an item previews it at once.
        .moveInWindow(selectorX + 40, selectorY + 9)
        .press()
        .then([&] {
            popUpWindow = platform::activeWindow();
            ASSERT_NE(popUpWindow, dialog.hwnd);
            const platform::Rect r = popUpRect();
            EXPECT_EQ(r.left, mainRect().left + selectorX + 5);
            EXPECT_EQ(r.top, mainRect().top + selectorY + 5);
            EXPECT_EQ(r.right - r.left, fixture::thumbWidth);
            EXPECT_EQ(r.bottom - r.top, 3 * 17 + 1);
            EXPECT_EQ(platform::captureOwner(), popUpWindow);
            EXPECT_EQ(fixture.parameter, 2);
        })
        .moveInWindow(40, 9)
        .then([&] {
            EXPECT_EQ(fixture.parameter, 0);
            // The hovered item shows its down picture.
            const platform::Surface& s = *platform::windowSurface(popUpWindow);
            EXPECT_EQ(s.pixel(0, 9), pixelOf(fixture::thumbHighlight));
            EXPECT_EQ(s.pixel(40, 9), pixelOf(thumbColours[0]));
            EXPECT_EQ(s.pixel(0, 26), platform::makePixel(0, 0, 0));
            EXPECT_EQ(s.pixel(40, 26), pixelOf(thumbColours[1]));
            EXPECT_EQ(s.pixel(40, 43), pixelOf(thumbColours[2]));
        })
        .moveInWindow(40, 17 + 9)
        .then([&] { EXPECT_EQ(fixture.parameter, 1); })
        .moveInWindow(40, 34 + 9)
        .then([&] { EXPECT_EQ(fixture.parameter, 2); })
        .moveInWindow(40, 17 + 9)
        .release()
        .then([&] {
            EXPECT_FALSE(platform::isWindow(popUpWindow));
            EXPECT_EQ(platform::activeWindow(), dialog.hwnd);
            EXPECT_EQ(fixture.parameter, 1);
            EXPECT_EQ(popUp.getValue(), 1);
            EXPECT_EQ(popUp.selector->getUpBitmap(), fixture.items[1]->getUpBitmap());
            EXPECT_EQ(popUp.positioner->levels.size(), 1u);
            EXPECT_FALSE(popUp.selector->pressed);
            EXPECT_EQ(setUp.root->pressed, nullptr);
            // The selector now shows the second thumbnail.
            const platform::Surface& s = *platform::windowSurface(dialog.hwnd);
            EXPECT_EQ(s.pixel(selectorX + 40, selectorY + 9), pixelOf(thumbColours[1]));
            fixture.bound->written.clear();
        })
        // Chosen again with the same value: the reloader still hears of it.
        .moveInWindow(selectorX + 1, selectorY + 1)
        .press()
        .then([&] { popUpWindow = platform::activeWindow(); })
        .moveInWindow(40, 17 + 9)
        .release()
        .then([&] {
            EXPECT_FALSE(platform::isWindow(popUpWindow));
            // The preview, the item's own setting and the selection.
            EXPECT_EQ(fixture.bound->written, (std::vector<int>{1, 1, 1}));
            fixture.bound->written.clear();
        })
        // A click beside the items leaves the window open; commands do not close it either.
        .moveInWindow(selectorX + 1, selectorY + 1)
        .press()
        .then([&] { popUpWindow = platform::activeWindow(); })
        .release()
        .key(platform::key::enter)
        .key(platform::key::escape)
        .then([&] { EXPECT_TRUE(platform::isWindow(popUpWindow)); })
        .moveInWindow(40, 34 + 9)
        .then([&] { EXPECT_EQ(fixture.parameter, 2); })
        .move(5, 5)
        .advance(1000)
        .then([&] { EXPECT_TRUE(platform::isWindow(popUpWindow)); })
        .advance(477)
        .then([&] {
            EXPECT_FALSE(platform::isWindow(popUpWindow));
            // No choice: the shown value is applied again.
            EXPECT_EQ(fixture.parameter, 1);
            EXPECT_EQ(popUp.getValue(), 1);
            EXPECT_EQ(fixture.bound->written, (std::vector<int>{2, 1}));
            dialog.close();
        });
    dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
}

// A click on the selector whose release falls inside the list that opened under the pointer:
// the list stays open, and moving over its items previews them; a click chooses.
TEST_F(GuiTest, AClickThatOpensTheListUnderThePointerLeavesItHoverable) {
    PopUpDialog setUp(2);
    PopUpFixture& fixture = setUp.fixture;
    const int selectorX = PopUpDialog::selectorX, selectorY = PopUpDialog::selectorY;
    platform::WindowHandle popUpWindow = nullptr;
    platform::Script script;
    script.moveInWindow(selectorX + 20, selectorY + 8)
        .press()
        .then([&] { popUpWindow = platform::activeWindow(); })
        .release() // over the first item, which was never hovered
        .then([&] {
            EXPECT_TRUE(platform::isWindow(popUpWindow));
            EXPECT_EQ(fixture.parameter, 2);
        })
        .moveInWindow(40, 17 + 9)
        .then([&] { EXPECT_EQ(fixture.parameter, 1); })
        .moveInWindow(40, 9)
        .then([&] { EXPECT_EQ(fixture.parameter, 0); })
        .press()
        .release()
        .then([&] {
            EXPECT_FALSE(platform::isWindow(popUpWindow));
            EXPECT_EQ(fixture.popUp->getValue(), 0);
            setUp.dialog.close();
        });
    setUp.dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
}

TEST_F(GuiTest, ThePopUpTimerLeavesTheWindowOpenWhileThePointerIsOverIt) {
    PopUpDialog setUp(0);
    cDialogModalWindow& dialog = setUp.dialog;
    platform::WindowHandle popUpWindow = nullptr;
    platform::Script script;
    script.moveInWindow(PopUpDialog::selectorX + 1, PopUpDialog::selectorY + 1)
        .press()
        .then([&] { popUpWindow = platform::activeWindow(); })
        .moveInWindow(10, 30)
        .advance(1477 * 3)
        .then([&] { EXPECT_TRUE(platform::isWindow(popUpWindow)); })
        .moveInWindow(-20, -20)
        .advance(1477)
        .then([&] {
            EXPECT_FALSE(platform::isWindow(popUpWindow));
            dialog.close();
        });
    dialog.open();
    EXPECT_EQ(script.remaining(), 0u);
}
