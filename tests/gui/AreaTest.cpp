/*
 * Feeds events into a cGUIArea through handleEvent and checks where they end up: what the Probe
 * children recorded, what the area answered, and what its pressed, hovered and focused pointers
 * say. Mouse events carry the window's handler pool as their data, a dirty pass carries the update
 * rectangle and a draw carries the window. Most tests use the Area fixture, while a few that need
 * no window build a bare cGUIArea. Press, hover and focus persist between events, so the order of
 * the sends within a test matters.
 */
#include "GuiTest.h"

#include "gui/GlobalHandlerPool.h"

using namespace GUI;

namespace {

// An area with children added in order (the first added is on top).
struct Area {
    explicit Area(std::vector<Probe*> kids) : root(0, 0, 400, 300), children(std::move(kids)) {
        root.setWindow(&window);
        // addChild appends, so the front of root.children is the topmost child.
        for (Probe* p : children) root.addChild(p);
    }
    cGlobalHandlerPool* pool() { return window.getHandlerPool(); }
    // The position is in the space that root's own position is given in. The area subtracts its
    // position before a child sees the event. The return value is the area's answer.
    int send(int x, int y, int id) { return root.handleEvent(x, y, pool(), id); }

    // Declared before root, so it is constructed first and destroyed last: root is given its
    // address.
    RecordingWindow window;
    cGUIArea root;
    // Copies of the pointers for looping over the probes. They are not updated when root removes
    // or reorders a child.
    std::vector<Probe*> children;
};

// A probe that accepts the focus. Being a tab stop is not enough: the area keeps a child focused
// when it answers evFocusGained with resultStop, and moves on otherwise.
Probe* focusable(int x, int y) {
    auto* p = new Probe(x, y, 20, 20);
    p->setTabStop();
    p->answers[evFocusGained] = resultStop;
    return p;
}

} // namespace

TEST(Area, TheFirstChildAddedIsOnTopUntilARaisableChildIsClicked) {
    auto* first = new Probe(0, 0, 50, 50);
    auto* second = new Probe(25, 25, 50, 50);
    second->setRaisable();
    Area area({first, second});
    // (30, 30) lies in both probes, since the first spans 0 to 50 and the second 25 to 75, so the
    // stacking decides.
    area.send(30, 30, evLeftDown);
    area.send(30, 30, evLeftUp);
    EXPECT_EQ(first->count(evLeftDown), 1);
    EXPECT_EQ(second->count(evLeftDown), 0);
    EXPECT_EQ(first->last(evLeftDown)->x, 30); // area coordinates (the area is at 0, 0)
    area.send(70, 70, evLeftDown);             // only the second is there
    area.send(70, 70, evLeftUp);
    EXPECT_EQ(area.root.children.front().object, second);
    // The same point now finds the second probe in front. Its count is 2 because the press at (70,
    // 70) that raised it was the first.
    area.send(30, 30, evLeftDown);
    EXPECT_EQ(second->count(evLeftDown), 2);
    EXPECT_EQ(first->count(evLeftDown), 1);
    // A hidden child is not hit.
    second->hide();
    area.send(30, 30, evLeftDown);
    EXPECT_EQ(first->count(evLeftDown), 2);
}

// A press captures the pointer: until the release, moves go to the pressed child without a hit
// test, and b gets neither an enter nor a move.
TEST(Area, MovesAndTheReleaseGoToThePressedChildWherever) {
    auto* a = new Probe(0, 0, 50, 50);
    auto* b = new Probe(100, 0, 50, 50);
    Area area({a, b});
    area.root.setPosition(10, 10);
    area.send(20, 20, evLeftDown);
    area.send(130, 20, evMouseMove); // over b
    area.send(-500, 900, evMouseMove);
    area.send(130, 20, evLeftUp); // released over b: still a's
    EXPECT_EQ(a->ids(), (std::vector<int>{evLeftDown, evMouseMove, evMouseMove, evLeftUp}));
    // Positions are not clamped while captured: -500 - 10 = -510 here, and 130 - 10 = 120 for the
    // release.
    EXPECT_EQ(a->last(evMouseMove)->x, -510);
    EXPECT_EQ(a->last(evLeftUp)->x, 120);
    EXPECT_TRUE(b->events.empty());
    EXPECT_EQ(area.root.pressed, nullptr);
    // With the press over, the move is hit-tested again and enters b.
    area.send(130, 20, evMouseMove);
    EXPECT_EQ(b->ids(), (std::vector<int>{evMouseEnter, evMouseMove}));
}

TEST(Area, HoverSendsEnterOnEveryMoveAndLeaveOnChange) {
    auto* a = new Probe(0, 0, 50, 50);
    auto* b = new Probe(100, 0, 50, 50);
    Area area({a, b});
    area.send(10, 10, evMouseMove);
    area.send(11, 10, evMouseMove);
    // The hovered child changes from a to b, so a gets its leave here.
    area.send(110, 10, evMouseMove);
    area.send(300, 250, evMouseMove); // empty space
    EXPECT_EQ(a->ids(), (std::vector<int>{evMouseEnter, evMouseMove, evMouseEnter, evMouseMove,
                                          evMouseLeave}));
    EXPECT_EQ(b->ids(), (std::vector<int>{evMouseEnter, evMouseMove, evMouseLeave}));
    EXPECT_EQ(area.root.hovered, nullptr);
    // The pool can switch enter and leave off.
    area.pool()->disable(evMouseEnter);
    area.pool()->disable(evMouseLeave);
    area.send(10, 10, evMouseMove);
    area.send(110, 10, evMouseMove);
    // Both counts are unchanged from before the pool was switched off, although the pointer
    // entered a and left it again. The area still tracks hovered itself.
    EXPECT_EQ(a->count(evMouseEnter), 2);
    EXPECT_EQ(a->count(evMouseLeave), 1);
    EXPECT_EQ(area.root.hovered, b);
}

TEST(Area, ClicksMoveTheFocusAndEmptySpaceKeepsIt) {
    auto* a = focusable(0, 0);
    auto* b = focusable(100, 0);
    auto* plain = new Probe(200, 0, 20, 20);
    Area area({a, b, plain});
    area.send(5, 5, evLeftDown);
    EXPECT_EQ(area.root.focused, a);
    // The focus moves before the press is delivered, so a child already has it when it handles the
    // click.
    EXPECT_EQ(a->ids(), (std::vector<int>{evFocusGained, evLeftDown}));
    // Empty space is still answered with 1, although no child was hit.
    EXPECT_EQ(area.send(300, 200, evLeftDown), 1);
    EXPECT_EQ(area.root.focused, a);
    area.send(105, 5, evLeftDown);
    EXPECT_EQ(area.root.focused, b);
    EXPECT_EQ(a->count(evFocusLost), 1);
    area.send(205, 5, evLeftDown); // not a tab stop: b loses the focus, nobody gains it
    EXPECT_EQ(area.root.focused, nullptr);
    EXPECT_EQ(b->count(evFocusLost), 1);
}

TEST(Area, FocusTraversalSkipsRefusersAndGivesUpAfterTheLast) {
    auto* one = focusable(0, 0);
    auto* refuses = new Probe(30, 0, 20, 20);
    refuses->setTabStop(); // answers 18 with 1: does not take the focus
    auto* three = focusable(60, 0);
    auto* notTab = new Probe(90, 0, 20, 20);
    Area area({one, refuses, three, notTab});
    // With nothing focused, traversal starts at the lowest tab number. An answer without
    // resultStop means that no child here took the focus.
    const auto next = [&] { return area.root.handleEvent(0, 0, nullptr, evFocusNext); };
    EXPECT_TRUE(next() & resultStop);
    EXPECT_EQ(area.root.focused, one);
    EXPECT_TRUE(next() & resultStop);
    EXPECT_EQ(area.root.focused, three);
    // The refusing child was offered the focus once and told that it lost it again, before the
    // search went on to the third.
    EXPECT_EQ(refuses->count(evFocusGained), 1);
    EXPECT_EQ(refuses->count(evFocusLost), 1);
    EXPECT_FALSE(next() & resultStop); // after the last: the parent continues
    EXPECT_EQ(area.root.focused, nullptr);
    EXPECT_TRUE(next() & resultStop);
    EXPECT_EQ(area.root.focused, one);
    EXPECT_TRUE(notTab->events.empty());
    // A child that moves the focus inside itself keeps it.
    one->answers[evFocusNext] = resultStop;
    // The focused child is offered evFocusNext first. Its resultStop ends the search, so the focus
    // stays on it.
    EXPECT_TRUE(next() & resultStop);
    EXPECT_EQ(area.root.focused, one);
    // Removing the focused child clears the focus; traversal starts again at the first.
    one->answers.erase(evFocusNext);
    // Without that answer the search leaves the first child, passes the refusing one and lands on
    // the third.
    area.root.handleEvent(0, 0, nullptr, evFocusNext);
    EXPECT_EQ(area.root.focused, three);
    EXPECT_TRUE(area.root.removeChild(three, true));
    EXPECT_EQ(area.root.focused, nullptr);
    next();
    EXPECT_EQ(area.root.focused, one);
    // Focus lost answers 0x40 only when a child was focused.
    EXPECT_EQ(area.root.handleEvent(0, 0, nullptr, evFocusLost), 1 | resultFocusLost);
    EXPECT_EQ(area.root.handleEvent(0, 0, nullptr, evFocusLost), 0);
}

// addChild gives a tab stop the largest number so far plus one and leaves other children at 0: a
// gets 1, plain 0 and b 2.
TEST(Area, TabNumbersContinueFromTheLargest) {
    cGUIArea root(0, 0, 100, 100);
    auto* a = focusable(0, 0);
    auto* plain = new Probe(0, 0, 5, 5);
    auto* b = focusable(0, 0);
    root.addChild(a);
    root.addChild(plain);
    root.addChild(b);
    EXPECT_EQ(root.maxTabNumber(), 2);
    std::vector<int> numbers;
    for (const cGUIListObject& entry : root.children) numbers.push_back(entry.tabNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 0, 2}));
    // Passed by reference: it goes in as the number to search after and comes back as the number
    // found. Nothing is larger than 2, so the search wraps to 1.
    int current = 2;
    EXPECT_EQ(root.nextTabStop(current), a); // wraps to the smallest
    EXPECT_EQ(current, 1);
}

TEST(Area, HidingReleasesThePressedChildAndDropsHoverAndFocus) {
    auto* a = focusable(0, 0);
    Area area({a});
    area.send(5, 5, evMouseMove);
    area.send(5, 5, evLeftDown);
    a->events.clear();
    area.root.hide();
    // Both releases are sent, although only the left button was down, and they come before the
    // leave and the loss of focus.
    EXPECT_EQ(a->ids(), (std::vector<int>{evLeftUp, evRightUp, evMouseLeave, evFocusLost}));
    // (-1, -1) lies outside the child, so the release cannot count as a click on it.
    EXPECT_EQ(a->events[0].x, -1);
    EXPECT_EQ(a->events[0].y, -1);
    EXPECT_EQ(a->events[0].data, area.pool());
    EXPECT_EQ(area.root.pressed, nullptr);
    EXPECT_EQ(area.root.hovered, nullptr);
    EXPECT_EQ(area.root.focused, nullptr);
    // A hidden area takes no mouse input.
    EXPECT_EQ(area.send(5, 5, evLeftDown), 0);
    EXPECT_EQ(area.send(5, 5, evMouseMove), 0);
}

// Unlike hiding, closing sends no releases: the press is just forgotten, and the child does not
// see evClose either.
TEST(Area, CloseDropsHoverFocusAndPressWithoutPassingItOn) {
    auto* a = focusable(0, 0);
    Area area({a});
    area.send(5, 5, evMouseMove);
    area.send(5, 5, evLeftDown);
    a->events.clear();
    EXPECT_EQ(area.root.handleEvent(0, 0, nullptr, evClose), 1);
    EXPECT_EQ(a->ids(), (std::vector<int>{evMouseLeave, evFocusLost}));
    EXPECT_EQ(area.root.pressed, nullptr);
}

TEST(Area, ReloadAndRelayoutReachEveryChild) {
    auto* a = new Probe(0, 0, 5, 5);
    auto* b = new Probe(0, 0, 5, 5);
    a->answers[evReload] = 0x02;
    b->answers[evReload] = 0x04;
    Area area({a, b});
    // The children's answers are combined with OR: 0x02 | 0x04 = 0x06. An area without children
    // answers 0.
    EXPECT_EQ(area.root.handleEvent(0, 0, nullptr, evReload), 0x06);
    area.root.relayout();
    EXPECT_EQ(a->count(evRelayout), 1);
    EXPECT_EQ(b->count(evRelayout), 1);
    cGUIArea empty(0, 0, 1, 1);
    EXPECT_EQ(empty.handleEvent(0, 0, nullptr, evReload), 0);
}

TEST(Area, CoveringIsDecidedFromTheTopChildDown) {
    // Stacking, top first: a small label, an opaque panel covering the update, a widget hidden
    // under the panel.
    auto* label = new Probe(10, 10, 20, 20);
    auto* panel = new Probe(0, 0, 200, 100);
    auto* hidden = new Probe(50, 50, 20, 20);
    Area area({label, panel, hidden});
    // The x range comes first, then the y range: 0 to 100 by 0 to 60, which lies within the 200 by
    // 100 panel.
    cRect update(0, 100, 0, 60);
    const int answer = area.root.handleEvent(0, 0, &update, evCollectDirty);
    EXPECT_TRUE(answer & resultCovered);
    // The area is marked so that the draw pass reaches its children, but its own dirtyRect stays
    // empty because the panel covers the update. The walk ends at the panel, so the widget below
    // is not even asked.
    EXPECT_EQ(area.root.needsRedraw, 1);
    EXPECT_TRUE(area.root.dirtyRect == cRect());
    EXPECT_EQ(label->needsRedraw, 1);
    EXPECT_EQ(panel->needsRedraw, 1);
    EXPECT_EQ(hidden->needsRedraw, 0);
    EXPECT_EQ(hidden->count(evCollectDirty), 0);

    // Drawn bottom to top, so the label lands on the panel.
    for (Probe* p : area.children) p->events.clear();
    area.root.handleEvent(0, 0, &area.window, evDraw);
    for (Probe* p : {label, panel, hidden}) EXPECT_EQ(p->needsRedraw, 0);
    EXPECT_EQ(hidden->count(evDraw), 0);
    ASSERT_EQ(panel->count(evDraw), 1);
    ASSERT_EQ(label->count(evDraw), 1);

    // Without a cover the area marks itself.
    panel->setTransparent();
    EXPECT_EQ(area.root.handleEvent(0, 0, &update, evCollectDirty) & resultCovered, 0);
    EXPECT_TRUE(area.root.dirtyRect == cRect(0, 100, 0, 60));
    EXPECT_EQ(hidden->needsRedraw, 1);
}

TEST(Area, DrawPassVisitsChildrenBottomToTopWithTheAreaOrigin) {
    struct Ordered : Probe {
        Ordered(int x, std::vector<Probe*>* log) : Probe(x, 0, 10, 10), log(log) {}
        int draw(int x, int y, void* d, int id) override {
            log->push_back(this);
            return Probe::draw(x, y, d, id);
        }
        std::vector<Probe*>* log;
    };
    std::vector<Probe*> log;
    auto* top = new Ordered(0, &log);
    auto* bottom = new Ordered(20, &log);
    Area area({top, bottom});
    area.root.setPosition(7, 9);
    // Marked by hand, since no dirty pass runs here and a draw skips unmarked children.
    top->needsRedraw = bottom->needsRedraw = 1;
    area.root.handleEvent(100, 200, &area.window, evDraw);
    EXPECT_EQ(log, (std::vector<Probe*>{bottom, top}));
    // 100 + 7 = 107 and 200 + 9 = 209: the position passed in plus the area's own.
    EXPECT_EQ(top->last(evDraw)->x, 107);
    EXPECT_EQ(top->last(evDraw)->y, 209);
    EXPECT_EQ(top->last(evDraw)->data, &area.window);
}

TEST(Area, LayouterRunsAtTheDirtyPassUntilTheChildrenChange) {
    struct CountingLayouter : cLayouter {
        explicit CountingLayouter(int* runs) : runs(runs) {}
        void layout(cGUIChildList& list) override {
            // The area calls this on later dirty passes too. The flag keeps a finished layout from
            // running again until it is reset, as a removed child does.
            if (laidOut) return;
            ++*runs;
            int y = 0;
            for (cGUIListObject& e : list) {
                e.getObject()->setPosition(0, y);
                y += 10;
            }
            laidOut = true;
        }
        int* runs;
    };
    int runs = 0;
    cGUIArea root(0, 0, 100, 100);
    root.setLayouter(new CountingLayouter(&runs));
    auto* a = new Probe(50, 50, 5, 5);
    auto* b = new Probe(50, 50, 5, 5);
    root.addChild(a);
    root.addChild(b);
    cRect update(0, 100, 0, 100);
    root.handleEvent(0, 0, &update, evCollectDirty);
    root.handleEvent(0, 0, &update, evCollectDirty);
    EXPECT_EQ(runs, 1);
    // Rows are 10 apart, so b is at 10 below a, and moves up to 0 once a is gone.
    EXPECT_EQ(b->y, 10);
    root.removeChild(a, true);
    root.handleEvent(0, 0, &update, evCollectDirty);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(b->y, 0);
    root.relayoutChildren(false);
    EXPECT_EQ(runs, 2);
    // Passing true discards the finished layout and runs it at once, without a dirty pass. False
    // leaves it alone.
    root.relayoutChildren(true);
    EXPECT_EQ(runs, 3);
}

TEST(Area, ChildrenNotOwnedSurviveTheArea) {
    Probe keep(0, 0, 5, 5);
    // The area must not delete this probe, because it lives on the stack. The heap probe added
    // below keeps the flag and is left to the area.
    keep.state &= ~cGUIObject::stateOwnedByParent;
    {
        cGUIArea root(0, 0, 10, 10);
        root.addChild(&keep);
        root.addChild(new Probe(0, 0, 5, 5));
        EXPECT_FALSE(root.removeChild(nullptr, true));
    }
    EXPECT_TRUE(keep.isUnowned());
}
