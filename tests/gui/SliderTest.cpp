/*
 * Checks that a filter slider, its number field and the integer behind them stay in step, first
 * with events fed in by hand, then with scripted mouse input in a modal dialog. A movement goes
 * from the slider to a slider reloader, which decides by button, live setting and event whether
 * the value reaches the bound reloader; that one writes the registered variables and repaints the
 * registered views. Many expected numbers come from one geometry: a slider 213 wide with 101
 * positions, at 199 / 100 = 1.99 pixels a position. A slider put into a root area is deleted with
 * that root.
 */
#include "GuiTest.h"

#include "gui/FilterArea.h"
#include "gui/FilterIntEdit.h"
#include "gui/FilterSlider.h"
#include "gui/GUIButton.h"
#include "gui/GUIValue.h"
#include "gui/IntReloader.h"
#include "gui/SliderIntReloader.h"
#include "platform/Script.h"

using namespace GUI;

namespace {

// A slider bound to `parameter` through a slider reloader, as the filter panels build it.
struct SliderFixture {
    // The order matters: the reloader is bound to `parameter` before the factory wraps it, and the
    // slider gets the wrapped one, so a movement that passes ends in `parameter` and is logged in
    // `bound->written`.
    explicit SliderFixture(int positions = 101, int initial = 10, int width = 213, int minimum = 0,
                           int step = 1) {
        parameter = initial;
        bound = new LoggingReloader();
        add(bound, "%v", &parameter);
        sliderReloader = factory.add(bound);
        slider = new cFilterSlider(10, 20, width, 26, positions, step, initial, "Caption", " %",
                                   sliderReloader, minimum, false, 0);
    }
    // Runs before the members are destroyed, so the slider goes while the factory still exists. A
    // test that has put the slider into a root area sets the pointer to null first, and deleting
    // null does nothing.
    ~SliderFixture() { delete slider; }

    int parameter = 0;
    cSliderIntReloaderFactory factory;
    LoggingReloader* bound;
    cSliderIntReloader* sliderReloader;
    cFilterSlider* slider;
};

} // namespace

// The format is read two characters at a time, and each known pair takes one argument: %v an int,
// %d a view.
TEST(IntReloader, RegistrationReadsPairsUntilTheFirstUnknownOne) {
    int a = 1, b = 2, c = 3;
    Probe view(0, 0, 10, 10);
    cIntReloader bound;
    add(&bound, "%v%d", &a, &view);
    EXPECT_EQ(bound.variables, std::vector<int*>{&a});
    EXPECT_EQ(bound.views, std::vector<cGUIObject*>{&view});

    cIntReloader none;
    // Three ways to stop at once: an unknown letter, a pair that does not begin with a percent
    // sign, and a percent sign with no letter after it. The %v that follows in the first two is
    // not reached.
    add(&none, "%x%v", &a);
    add(&none, "v%v", &a);
    add(&none, "%", &a);
    EXPECT_TRUE(none.variables.empty());
    EXPECT_TRUE(none.views.empty());

    cIntReloader two;
    // The first two pairs take b and c, then %q ends the reading, so a is not bound and keeps its
    // 1.
    add(&two, "%v%v%q%v", &b, &c, &a);
    two.setValue(9);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(two.getValue(), 9);
    // getValue() reads the first variable, not a remembered value: b is changed behind the
    // reloader's back and 4 comes back, although c still holds 9. With no variable bound the
    // answer is 0.
    b = 4;
    EXPECT_EQ(two.getValue(), 4);
    EXPECT_EQ(none.getValue(), 0);
}

TEST(IntReloader, SettingAValueRepaintsTheViewsUnlessTold) {
    RecordingWindow window;
    cGUIArea root(0, 0, 100, 100);
    root.setWindow(&window);
    auto* view = new Probe(5, 6, 10, 10);
    root.addChild(view);
    int field = 0;
    cIntReloader bound;
    // The null view is passed over when the value is set; the real view gives the one rectangle
    // expected below.
    add(&bound, "%v%d%d", &field, view, static_cast<cGUIObject*>(nullptr));
    bound.setValue(3);
    // cRect takes left, right, top, bottom: the view at (5, 6), 10 x 10, covers 5 to 15 and 6 to
    // 16.
    EXPECT_EQ(window.invalidated, std::vector<cRect>{cRect(5, 15, 6, 16)});
    bound.notifyViews = false;
    bound.setValue(4);
    EXPECT_EQ(field, 4);
    EXPECT_EQ(window.invalidated.size(), 1u);
}

// A press leaves the bound value alone and arms the reloader for the button that went down. Moves
// then pass if that button is live; the release passes its value under either setting and disarms.
TEST(SliderIntReloader, PressesArmDragsAndReleasesAlwaysPassOn) {
    struct Case {
        const char* name;
        bool liveLeft, liveRight;
        int press, release;
        bool movesPass;
    };
    const Case cases[] = {
        {"left, live by default", true, false, evLeftDown, evLeftUp, true},
        {"left, not live", false, false, evLeftDown, evLeftUp, false},
        {"right, not live by default", true, false, evRightDown, evRightUp, false},
        {"right, live", true, true, evRightDown, evRightUp, true},
    };
    for (const Case& c : cases) {
        int field = 0;
        auto* bound = new cIntReloader();
        add(bound, "%v", &field);
        cSliderIntReloader reloader(bound);
        reloader.retain(); // held by the test, as a slider would
        // A new reloader is live for the left button and not for the right, so a setter is called
        // just where a case departs from that.
        if (!c.liveLeft) reloader.disableLiveLeft();
        if (c.liveRight) reloader.enableLiveRight();
        // The events carry different values, 5 to 8, so the content of field tells which one got
        // through: with a live button it goes 0, 6, 7, otherwise 0, 0, 7.
        reloader.handleWithValue(0, 0, nullptr, c.press, 5);
        EXPECT_EQ(field, 0) << c.name;
        reloader.handleWithValue(0, 0, nullptr, evMouseMove, 6);
        EXPECT_EQ(field, c.movesPass ? 6 : 0) << c.name;
        reloader.handleWithValue(0, 0, nullptr, c.release, 7);
        EXPECT_EQ(field, 7) << c.name;
        // After the release moves pass no more.
        reloader.handleWithValue(0, 0, nullptr, evMouseMove, 8);
        EXPECT_EQ(field, 7) << c.name;
        EXPECT_EQ(reloader.getValue(), 7) << c.name;
    }
}

// The factory's switches reach the reloaders it has already handed out, and its destructor gives
// up its own hold on them.
TEST(SliderIntReloader, TheFactorySwitchesEverySliderAndReleasesThem) {
    auto* factory = new cSliderIntReloaderFactory();
    cSliderIntReloader* a = factory->add(new cIntReloader());
    cSliderIntReloader* b = factory->add(new cIntReloader());
    a->retain(); // a slider holding it
    factory->disableLiveLeft();
    factory->enableLiveRight();
    EXPECT_FALSE(a->liveLeft);
    EXPECT_FALSE(b->liveLeft);
    EXPECT_TRUE(a->liveRight && b->liveRight);
    factory->enableLiveLeft();
    factory->disableLiveRight();
    EXPECT_TRUE(a->liveLeft && b->liveLeft);
    EXPECT_FALSE(a->liveRight || b->liveRight);
    // The test's hold keeps a alive here. b was not retained, so it is not used after this line.
    delete factory;
    EXPECT_EQ(a->refCount, 1); // the slider's hold is all that is left
    a->release();
}

// Position p is drawn at p * 1.99 with the fraction dropped: 10 gives 19.9 and so 19, 100 gives
// 199.
TEST(FilterSlider, PositionsMapToPixelsAndValuesAreClamped) {
    SliderFixture fixture(101, 10);
    cFilterSlider& slider = *fixture.slider;
    EXPECT_EQ(slider.pixelOffset(10), 19);
    EXPECT_EQ(slider.pixelOffset(100), 199);
    EXPECT_EQ(slider.thumb->x, 19);
    EXPECT_EQ(slider.thumb->y, 16);
    EXPECT_EQ(slider.thumb->width, 15);
    EXPECT_EQ(slider.edit->anchorX, 213 - 7);
    EXPECT_EQ(slider.edit->maxWidth, 213 / 2 - 7 - 1);

    struct Case {
        int value, position;
    };
    for (const Case& c : {Case{55, 55}, Case{100, 100}, Case{101, 100}, Case{-3, 0}}) {
        slider.setPosition(c.value);
        EXPECT_EQ(slider.position, c.position) << c.value;
    }
    // Above the range with a step: the last whole step.
    SliderFixture stepped(101, 0, 213, 0, 3);
    // With steps of 3 the positions run 0, 3, 6 and so on. The end of the range, 100, is not a
    // whole step, so 500 ends at 33 * 3 = 99.
    stepped.slider->setPosition(500);
    EXPECT_EQ(stepped.slider->position, 99);
    // A single position stays at the start.
    SliderFixture single(1, 0);
    // The scale 199 / (positions - 1) would have the divisor 0 for one position, so this case must
    // give offset 0, and a drag must leave the position alone.
    EXPECT_EQ(single.slider->pixelOffset(0), 0);
    single.slider->drag(40, 0, nullptr, evMouseMove);
    EXPECT_EQ(single.slider->position, 0);
}

// drag() takes a distance from the thumb's present place: 7 + thumb x + distance - 7.5, divided by
// the pixels per position, is rounded and then kept within the range.
TEST(FilterSlider, DraggingRoundsToTheNearestPositionAndReportsIt) {
    SliderFixture fixture(101, 10);
    cFilterSlider& slider = *fixture.slider;
    // Arms the left button, which is live by default; without a press the drag would not reach
    // `parameter`.
    fixture.sliderReloader->handleWithValue(0, 0, nullptr, evLeftDown, 10);
    // (7 + 19 + 3 - 7.5) / 1.99 = 10.8
    slider.drag(3, 0, nullptr, evMouseMove);
    EXPECT_EQ(slider.position, 11);
    // 11 * 1.99 = 21.89, cut to 21. The thumb is placed from the rounded position, not from the
    // pointer.
    EXPECT_EQ(slider.thumb->x, 21);
    EXPECT_EQ(fixture.parameter, 11);
    EXPECT_EQ(slider.edit->getText(), std::string("11 %"));
    // A drag that stays on the position reports nothing.
    fixture.bound->written.clear();
    // The thumb now stands at 21, so (7 + 21 + 1 - 7.5) / 1.99 = 10.8 rounds to 11 again.
    slider.drag(1, 0, nullptr, evMouseMove);
    EXPECT_EQ(slider.position, 11);
    EXPECT_TRUE(fixture.bound->written.empty());
    // Far past the end: the last position.
    slider.drag(500, 0, nullptr, evMouseMove);
    EXPECT_EQ(slider.position, 100);
    EXPECT_EQ(slider.thumb->x, 199);
}

// At 199 / 200 = 0.995 pixels a position, a check for change has to compare positions: comparing
// thumb pixels would lose the move from 0 to 1.
TEST(FilterSlider, ANewPositionIsReportedEvenWhenTheThumbKeepsItsPixel) {
    // 201 positions on 199 pixels: positions 0 and 1 share pixel 0.
    SliderFixture fixture(201, 0);
    cFilterSlider& slider = *fixture.slider;
    fixture.sliderReloader->handleWithValue(0, 0, nullptr, evLeftDown, 0);
    slider.drag(1, 0, nullptr, evMouseMove); // (7 + 0 + 1 - 7.5) / 0.995 = 0.503
    EXPECT_EQ(slider.position, 1);
    EXPECT_EQ(slider.thumb->x, 0);
    EXPECT_EQ(fixture.parameter, 1);
    EXPECT_EQ(slider.edit->getText(), std::string("1 %"));
    // And a reload back to 0 follows, the thumb again staying put.
    fixture.parameter = 0;
    slider.reload();
    EXPECT_EQ(slider.position, 0);
    EXPECT_EQ(slider.edit->getText(), std::string("0 %"));
}

TEST(FilterSlider, TypedValuesMoveTheThumbAndAreSetAtOnce) {
    SliderFixture fixture(101, 10);
    cFilterSlider& slider = *fixture.slider;
    fixture.sliderReloader->disableLiveLeft(); // typing is live whatever the buttons say
    slider.edit->handleEvent(0, 0, nullptr, evFocusGained);
    for (int code : {'4', '2'}) slider.edit->handleEvent(0, 0, &code, evChar);
    EXPECT_EQ(slider.position, 42);
    EXPECT_EQ(slider.thumb->x, slider.pixelOffset(42));
    EXPECT_EQ(fixture.parameter, 42);
    // The first key replaces the 10 and the second extends it, and each is set as it comes: 4,
    // then 4 * 10 + 2 = 42.
    EXPECT_EQ(fixture.bound->written, (std::vector<int>{4, 42}));
    EXPECT_EQ(slider.edit->getText(), std::string("42 %"));
}

// The bound value may lie outside the range; position, thumb and field then agree on the nearest
// end, 100 for 150 and 0 for -5.
TEST(FilterSlider, ReloadFollowsTheBoundValueWithinTheRange) {
    SliderFixture fixture(101, 10);
    cFilterSlider& slider = *fixture.slider;
    for (const auto& [value, position] : {std::pair{70, 70}, {150, 100}, {-5, 0}}) {
        fixture.parameter = value;
        EXPECT_EQ(slider.handleEvent(0, 0, nullptr, evReload), 0);
        EXPECT_EQ(slider.position, position) << value;
        EXPECT_EQ(slider.thumb->x, slider.pixelOffset(position)) << value;
        EXPECT_EQ(slider.edit->getValue().value, position) << value;
    }
    // The caption is shown as it is, never read as a format.
    cFilterSlider other(0, 0, 213, 26, 101, 1, 120, "50%s%i", "", nullptr, 0, false, 0);
    EXPECT_EQ(other.caption->getText(), std::string("50%s%i"));
    EXPECT_EQ(other.position, 100);
    EXPECT_EQ(other.edit->getValue().value, 100); // the field shows what the thumb shows
    // Without a reloader it reads 0.
    other.reload();
    EXPECT_EQ(other.position, 0);
}

// Drags the thumb of a slider in a dialog with either button, under either live setting: the
// bound value changes while dragging only with a live button, and always on release.
TEST_F(GuiTest, ScriptedDragsFollowTheLiveSettingOfEachButton) {
    struct Case {
        const char* name;
        platform::MouseButton button;
        bool live;
    };
    const Case cases[] = {
        {"left live", platform::MouseButton::left, true},
        {"left not live", platform::MouseButton::left, false},
        {"right live", platform::MouseButton::right, true},
        {"right not live", platform::MouseButton::right, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest sets up the fixture once for the whole test, not for each case, so the window
        // system is reset here, before the case's host window is made.
        platform::resetWindowSystem();
        HostWindow host;
        SliderFixture fixture(101, 10);
        const bool left = c.button == platform::MouseButton::left;
        if (left && !c.live) fixture.factory.disableLiveLeft();
        if (!left && c.live) fixture.factory.enableLiveRight();
        auto* root = new cFilterArea(0, 0, 260, 80, 200, 200, 200);
        root->addChild(fixture.slider);
        cDialogModalWindow dialog(root, &host.window);
        // The thumb's middle: slider at (10, 20), thumb at (19, 16), 15 x 15.
        const int grabX = 10 + 19 + 7, grabY = 20 + 16 + 7;
        platform::Script script;
        // The steps are queued here and run while dialog.open() is in its modal loop; the last one
        // closes the dialog so that open() returns.
        script.moveInWindow(grabX, grabY)
            .press(c.button)
            .moveInWindow(grabX + 20, grabY + 3)
            .then([&] {
                EXPECT_EQ(fixture.slider->position, 19); // (7 + 19 + 20 - 7.5) / 1.99 = 19.3
                // 19 * 1.99 = 37.81, cut to 37. The next move is measured from here: the pointer
                // has gone 40 in all and the thumb 18, which leaves 22.
                EXPECT_EQ(fixture.slider->thumb->x, 37);
                EXPECT_EQ(fixture.parameter, c.live ? 19 : 10);
            })
            .moveInWindow(grabX + 40, grabY) // (7 + 37 + 22 - 7.5) / 1.99 = 29.4
            .then([&] { EXPECT_EQ(fixture.parameter, c.live ? 29 : 10); })
            .release(c.button)
            .then([&] {
                EXPECT_EQ(fixture.slider->position, 29);
                EXPECT_EQ(fixture.parameter, 29);
                EXPECT_EQ(fixture.slider->edit->getText(), std::string("29 %"));
                dialog.close();
            });
        dialog.open();
        // Shows that the whole script ran; expectations in a step that was not reached would go
        // unnoticed.
        EXPECT_EQ(script.remaining(), 0u);
        // With the pointer still set, the fixture's destructor would delete the slider a second
        // time.
        fixture.slider = nullptr; // deleted with the root
        delete root;
    }
}

// The point misses the thumb, which starts at x 19 and is 15 wide. The press arms the reloader and
// leaves the bound value at 10; the release brings the new one, 71.6 rounded to 72.
TEST_F(GuiTest, AClickOnTheTrackMovesTheThumbThereOnRelease) {
    HostWindow host;
    SliderFixture fixture(101, 10);
    auto* root = new cFilterArea(0, 0, 260, 80, 200, 200, 200);
    root->addChild(fixture.slider);
    cDialogModalWindow dialog(root, &host.window);
    platform::Script script;
    // Slider x 150: u = (150 - 7.5) / 1.99 = 71.6
    script.moveInWindow(10 + 150, 20 + 5)
        .press()
        .then([&] { EXPECT_EQ(fixture.parameter, 10); })
        .release()
        .then([&] {
            EXPECT_EQ(fixture.slider->position, 72);
            EXPECT_EQ(fixture.parameter, 72);
            dialog.close();
        });
    dialog.open();
    fixture.slider = nullptr;
    delete root;
}
