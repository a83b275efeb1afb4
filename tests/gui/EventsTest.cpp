/*
 * Checks how a widget takes events and asks for repainting, with no real window behind it. Events
 * are passed straight to handleEvent(), whose handler pool may stop some ids or divert them to a
 * hook, and whose table of actions picks the handler. The Probe widget records what reached it,
 * RecordingAction what a hook received and RecordingWindow which rectangles were invalidated. The
 * later tests follow rectangles from a widget's own coordinates up through its parents to the
 * window.
 */
#include "GuiTest.h"

#include "gui/Action.h"
#include "gui/GlobalHandlerPool.h"

#include <set>

using namespace GUI;

namespace {

// Keeps the arguments of each call in order, so a test can tell both whether a hook ran and what
// it was handed.
struct RecordingAction : cGUIAction {
    struct Call {
        int x, y;
        void* data;
        int id;
    };
    int handle(int x, int y, void* data, int id) override {
        calls.push_back({x, y, data, id});
        return 0;
    }
    std::vector<Call> calls;
};

// Shared by all instances of CountedSlotAction and never reset by them, so a test sets it to zero
// before counting.
int deletedSlots = 0;
struct CountedSlotAction : cGUISlotAction {
    using cGUISlotAction::cGUISlotAction;
    ~CountedSlotAction() override { ++deletedSlots; }
};

bool sameRect(const cRect& a, const cRect& b) {
    return a == b;
}

} // namespace

// Mode 0 leaves the id enabled, mode 1 disables it, mode 2 disables and hooks it. Id 3 in mode 2,
// for example, must leave the widget without an event, answer 0 and call the hook once. An id
// outside the set reaches the widget in all three modes.
TEST(Events, FilteredIdsFollowTheHandlerPool) {
    const std::set<int> filtered = {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 23, 25, 26};
    for (int id = 0; id < eventCount; ++id) {
        if (id == evCollectDirty) continue; // its data is a rectangle, tested below
        for (int mode = 0; mode < 3; ++mode) {
            Probe widget(0, 0, 10, 10);
            cGlobalHandlerPool pool;
            RecordingAction hook;
            // Set in every mode, to show that a handler alone does nothing: it runs only for a
            // filtered id that is both disabled and hooked.
            pool.setHandler(id, &hook);
            if (mode > 0) pool.disable(id);
            if (mode == 2) pool.hook(id);
            const int answer = widget.handleEvent(1, 2, &pool, id);
            const bool stopped = filtered.count(id) && mode > 0;
            EXPECT_EQ(widget.events.size(), stopped ? 0u : 1u) << "id " << id << " mode " << mode;
            EXPECT_EQ(answer, stopped ? 0 : 1) << "id " << id << " mode " << mode;
            const bool hooked = stopped && mode == 2;
            ASSERT_EQ(hook.calls.size(), hooked ? 1u : 0u) << "id " << id << " mode " << mode;
            if (hooked) {
                // The hook gets the widget as its data, not the pool that was passed to
                // handleEvent(), while the coordinates are passed through unchanged.
                EXPECT_EQ(hook.calls[0].data, &widget);
                EXPECT_EQ(hook.calls[0].x, 1);
                EXPECT_EQ(hook.calls[0].y, 2);
            }
        }
    }
}

TEST(Events, AMissingPoolDeliversFilteredEvents) {
    Probe widget(0, 0, 10, 10);
    // These ids can be stopped by a pool, so with a null pool nothing stops them and each arrives
    // once.
    for (int id : {int(evLeftDown), int(evLeftUp), int(evDoubleClick), 4}) {
        EXPECT_EQ(widget.handleEvent(0, 0, nullptr, id), 1) << id;
        EXPECT_EQ(widget.count(id), 1) << id;
    }
}

TEST(Events, HandlerTableAndUnknownIds) {
    Probe widget(0, 0, 10, 10);
    // Ids outside the table are refused with 0 instead of being sent to the fallback entry, and
    // setAction() refuses 27 the same way.
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, 27), 0);
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, -1), 0);
    EXPECT_EQ(widget.setAction(27, nullptr), 0);
    // Ids without an entry go through entry 20 and reach the handler their id names.
    widget.handleEvent(0, 0, nullptr, evMouseEnter);
    widget.handleEvent(0, 0, nullptr, evFocusNext);
    EXPECT_EQ(widget.ids(), (std::vector<int>{evMouseEnter, evFocusNext}));
    // Emptying the fallback entry silences the ids that rely on it, here 4 and evMouseEnter.
    // evMouseMove has an entry of its own and still answers 1.
    widget.setAction(evFallback, nullptr);
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, 4), 0);
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, evMouseEnter), 0);
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, evMouseMove), 1);
}

TEST(Events, ActionsLiveAsLongAsSomebodyHoldsThem) {
    deletedSlots = 0;
    Probe widget(0, 0, 10, 10);
    (new CountedSlotAction(&widget))->release(); // never retained: gone at once
    EXPECT_EQ(deletedSlots, 1);

    // One action held by two entries. Clearing the first must not delete it, as the second still
    // needs it.
    auto* shared = new CountedSlotAction(&widget);
    widget.setAction(evMouseMove, shared);
    widget.setAction(evKey, shared);
    widget.setAction(evMouseMove, nullptr);
    EXPECT_EQ(deletedSlots, 1);
    // Installing the entry it already holds keeps it alive.
    widget.setAction(evKey, shared);
    // The entry is the only holder at this point. Were the old action released before the new one
    // is retained, the count would reach zero and the action would be deleted while being
    // installed.
    EXPECT_EQ(deletedSlots, 1);
    EXPECT_EQ(widget.handleEvent(0, 0, nullptr, evKey), 1);
    widget.setAction(evKey, nullptr);
    // The last holder has let go, which deletes the action: one deletion from the unretained
    // action above and one from this.
    EXPECT_EQ(deletedSlots, 2);
}

// Rectangles are given as left, right, top, bottom. An end equal to its start counts as a length
// of one, so 0, 10, 0, 0 has the area 10 x 1 = 10. A product of just one answers 0, whether from
// equal ends (5, 5, 9, 9) or from a true 1 x 1 (3, 4, 3, 4).
TEST(Events, PaintAreaCountsEqualEndsAsOne) {
    struct Case {
        cRect r;
        int area;
    } const cases[] = {
        {cRect(0, 0, 0, 0), 0}, {cRect(5, 5, 9, 9), 0},   {cRect(0, 10, 0, 0), 10},
        {cRect(0, 0, 0, 7), 7}, {cRect(0, 10, 0, 5), 50}, {cRect(3, 4, 3, 4), 0},
        {cRect(3, 5, 3, 4), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintArea(c.r), c.area)
            << c.r.left << "," << c.r.right << "," << c.r.top << "," << c.r.bottom;
}

// The widget spans 10 to 30 by 10 to 20, and the pass adds one column and one row, giving 10 to 31
// by 10 to 21. The dirty rectangle is the overlap with the update: 30 to 40 across leaves 30 to
// 31. Covered is answered only if the whole update lies inside the extended bounds and the widget
// is painted and not transparent.
TEST(Events, DirtyPassExtendsTheBoundsAndAnswersCovered) {
    struct Case {
        const char* name;
        cRect update;
        bool transparent;
        bool painted;
        int answer;
        int needsRedraw;
        cRect dirty;
    } const cases[] = {
        {"larger update", cRect(0, 100, 0, 100), false, true, 0, 1, cRect(10, 31, 10, 21)},
        {"inside", cRect(12, 20, 12, 18), false, true, resultCovered, 1, cRect(12, 20, 12, 18)},
        {"inside, transparent", cRect(12, 20, 12, 18), true, true, 0, 1, cRect(12, 20, 12, 18)},
        {"the extended bounds", cRect(10, 31, 10, 21), false, true, resultCovered, 1,
         cRect(10, 31, 10, 21)},
        {"only the extra column", cRect(30, 40, 10, 20), false, true, 0, 1, cRect(30, 31, 10, 20)},
        {"apart", cRect(50, 60, 50, 60), false, true, 0, 0, cRect()},
        {"not painted", cRect(12, 20, 12, 18), false, false, 0, 0, cRect()},
    };
    for (const Case& c : cases) {
        Probe widget(10, 10, 20, 10);
        if (c.transparent) widget.setTransparent();
        widget.painted = c.painted;
        // The event takes its rectangle through a non-const pointer, so each case passes a copy of
        // its constant one.
        cRect update = c.update;
        EXPECT_EQ(widget.handleEvent(0, 0, &update, evCollectDirty), c.answer) << c.name;
        EXPECT_EQ(widget.needsRedraw, c.needsRedraw) << c.name;
        EXPECT_TRUE(sameRect(widget.dirtyRect, c.dirty)) << c.name;
    }
}

TEST(Events, InvalidateRepaintsTheBoundsOnlyWhenVisibleOrForced) {
    RecordingWindow window;
    cGUIArea root(0, 0, 300, 200);
    root.setWindow(&window);
    auto* inner = new cGUIArea(10, 20, 200, 100);
    auto* widget = new Probe(5, 6, 30, 40);
    root.addChild(inner);
    inner->addChild(widget);

    widget->invalidate(false);
    ASSERT_EQ(window.invalidated.size(), 1u);
    // The parents' offsets add up: 10 + 5 = 15 and 20 + 6 = 26, then the size of 30 x 40 leads to
    // 45 and 66. The extra row and column of the dirty pass are not included here.
    EXPECT_TRUE(sameRect(window.invalidated[0], cRect(15, 45, 26, 66)));
    EXPECT_EQ(widget->count(evRelayout), 1);

    widget->hide();
    widget->invalidate(false);
    EXPECT_EQ(window.invalidated.size(), 1u);
    widget->invalidate(true);
    EXPECT_EQ(window.invalidated.size(), 2u);
    // With this state bit a hidden widget repaints even when not forced.
    widget->state |= cGUIObject::stateInvalidateWhenHidden;
    widget->invalidate(false);
    EXPECT_EQ(window.invalidated.size(), 3u);

    // Force overrides only the widget's own hidden state. An unpainted widget or a hidden ancestor
    // still blocks the repaint, so the count stays at three through the next checks.
    widget->painted = false;
    widget->invalidate(true);
    widget->painted = true;
    widget->show();
    inner->hide();
    widget->invalidate(true);
    EXPECT_EQ(window.invalidated.size(), 3u);
    inner->show();
    root.hide(); // the grandparent counts too
    widget->invalidate(true);
    EXPECT_EQ(window.invalidated.size(), 3u);

    root.show();
    // The rectangle is in the widget's own coordinates. It is cut to 25 to 30 by 30 to 40 and then
    // moved by the absolute position 15, 26.
    EXPECT_EQ(widget->invalidateRect(cRect(25, 100, 30, 100)), 1); // cut to the bounds
    EXPECT_TRUE(sameRect(window.invalidated.back(), cRect(40, 45, 56, 66)));
    EXPECT_TRUE(sameRect(widget->dirtyRect, cRect(40, 45, 56, 66)));
    EXPECT_EQ(widget->invalidateRect(cRect(100, 200, 100, 200)), 0);
    // Without a window at the root there is nowhere to send a rectangle: the answer is 0 and
    // nothing is recorded, even when forced.
    root.setWindow(nullptr);
    EXPECT_EQ(widget->invalidateRect(cRect(0, 5, 0, 5)), 0);
    widget->invalidate(true);
    EXPECT_EQ(window.invalidated.size(), 4u);
}

TEST(Events, PositionsAndContainment) {
    cGUIArea root(100, 50, 300, 200);
    auto* widget = new Probe(5, 6, 30, 40);
    root.addChild(widget);
    EXPECT_EQ(widget->getAbsoluteX(), 105);
    EXPECT_EQ(widget->getAbsoluteY(), 56);
    // The point is in the parent's coordinates, as is the widget's position, so the range is 5 to
    // 35 across and 6 to 46 down.
    EXPECT_TRUE(widget->contains(5, 6));
    EXPECT_TRUE(widget->contains(35, 46)); // both edges inclusive
    EXPECT_FALSE(widget->contains(36, 20));
    widget->moveBy(-5, 4);
    EXPECT_EQ(widget->getAbsoluteX(), 100);
    // Posted from the widget, the event comes back to it only by way of the root, so it is counted
    // once and not twice.
    EXPECT_EQ(widget->postToRoot(1, 2, nullptr, evReload), 1); // the root broadcasts it
    EXPECT_EQ(widget->count(evReload), 1);
}
