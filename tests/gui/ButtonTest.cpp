/*
 * Checks what the bitmaps, buttons, frames and filter areas paint, when they fire their actions
 * and who deletes what they hold. Painting tests draw on the surface of an opened Canvas window
 * and read pixels back. Most mouse tests send events through a Board, whose root area hit-tests
 * and captures for the button, while the window bar test scripts input to a real modal dialog.
 * CountingAction and CountedBitmap count calls and deletions in variables that outlive them. The
 * dialog action tests at the end send key codes through a KeyDialog.
 */
#include "GuiTest.h"

#include "fixtures/FixtureArt.h"
#include "gui/Bitmap.h"
#include "gui/DialogAction.h"
#include "gui/FilterArea.h"
#include "gui/Frame.h"
#include "gui/GUIButton.h"
#include "gui/GlobalHandlerPool.h"
#include "platform/Script.h"
#include "platform/Surface.h"

using namespace GUI;

namespace {

platform::Pixel pixelOf(fixture::Rgb c) {
    return platform::makePixel(c.r, c.g, c.b);
}

// Records its calls in order and answers 0. It is created with new and handed to a button, which
// deletes it, so the optional deletion counter lives in the test and can be read afterwards.
struct CountingAction : cGUIAction {
    struct Call {
        int x, y, id;
    };
    explicit CountingAction(int* deleted = nullptr) : deleted(deleted) {}
    ~CountingAction() override {
        if (deleted != nullptr) ++*deleted;
    }
    int handle(int x, int y, void*, int id) override {
        calls.push_back({x, y, id});
        return 0;
    }
    std::vector<Call> calls;
    int* deleted;
};

// A bitmap double that counts its deletion.
struct CountedBitmap : cAbstractBitmap {
    CountedBitmap(int w, int h, int* deleted) : w(w), h(h), deleted(deleted) {}
    ~CountedBitmap() override { ++*deleted; }
    void retain() override { ++count; }
    // The count starts at 0, not 1: creating the bitmap is not a reference. The first button to
    // hold it makes the count 1, and the last to let go deletes it, so it must come from new.
    void release() override {
        if (--count == 0) delete this;
    }
    void drawClipped(int, int, const cRect&, cWindow*) override {}
    void draw(int, int, cWindow*) override {}
    void invert() override {}
    void lighten(int) override {}
    void darken(int) override {}
    void getSize(int& width, int& height) override {
        width = w;
        height = h;
    }
    int w, h;
    int* deleted;
    int count = 0;
};

// A window that is open (so that widgets draw on its surface) but not shown.
struct Canvas {
    Canvas() : root(0, 0, 300, 200), window(&root, nullptr) { window.open(); }
    ~Canvas() { window.close(); }
    platform::Surface& surface() { return *platform::windowSurface(window.hwnd); }
    // White marks untouched pixels, so a test can tell what a draw has painted.
    void clear() { surface().fillRect(platform::Rect{0, 0, 300, 200}, white); }

    static constexpr platform::Pixel white = platform::makePixel(255, 255, 255);
    // Declared before window, which takes its address, so it also outlives window.
    cGUIArea root;
    cWindow window;
};

// An area with a window's handler pool, for sending mouse events through the routing.
struct Board {
    // Giving root the window connects the children to it, so their repaint requests show up in
    // window.invalidated.
    Board() : root(0, 0, 400, 300) { root.setWindow(&window); }
    int send(int x, int y, int id) { return root.handleEvent(x, y, window.getHandlerPool(), id); }
    RecordingWindow window;
    cGUIArea root;
};

} // namespace

TEST_F(GuiTest, LooksLightenDarkenAndInvertEveryPixelByte) {
    // As the table shows, variant 0 leaves the pixels alone, 1 inverts, 2 lightens and 3 darkens.
    // Black lightened gives 152, the value lighten(60) gives in the palette test below.
    struct Case {
        const char* name;
        int variant;
        uint8_t byte;
    } const cases[] = {
        {"BLACK24", 0, 0},   {"BLACK24", 2, 152}, {"WHITE24", 3, 102}, {"WHITE24", 1, 0},
        {"WHITE24", 2, 255}, {"BLACK24", 3, 0},   {"BLACK24", 7, 0}, // unknown variants change
                                                                     // nothing
    };
    for (const Case& c : cases) {
        cBitmap bitmap(c.name, c.variant);
        // ASSERT rather than EXPECT, because the loop below reads through bits.
        ASSERT_NE(bitmap.bits, nullptr) << c.name;
        // Two rows of four pixels at three bytes each. 12 is already a multiple of four, so the
        // rows need no padding.
        EXPECT_EQ(bitmap.imageSize, 2 * 12);
        for (int i = 0; i < 4 * 3; ++i) // the pixel bytes of the first row
            EXPECT_EQ(bitmap.bits[i], c.byte) << c.name << " variant " << c.variant;
    }
    cBitmap bitmap("BLACK24", 0);
    // These calls build on each other: 100 percent lighter takes 0 to 255, 100 percent darker
    // takes it back to 0, and 50 percent lighter then gives 127.5, cut to 127.
    bitmap.lighten(100);
    EXPECT_EQ(bitmap.bits[0], 255);
    bitmap.darken(100);
    EXPECT_EQ(bitmap.bits[0], 0);
    bitmap.lighten(50);
    EXPECT_EQ(bitmap.bits[0], 127);
}

TEST_F(GuiTest, LooksOfPalettedBitmapsChangeTheColourTable) {
    cBitmap bitmap("PALETTE8", 1);
    ASSERT_NE(bitmap.bits, nullptr);
    EXPECT_EQ(bitmap.colorCount, 2);
    // The 40 bytes of a BITMAPINFOHEADER plus two colour table entries of four bytes each.
    EXPECT_EQ(bitmap.headerSize, 48);
    // The indices stay; the colours turn.
    EXPECT_EQ(bitmap.bits[0], 0);
    EXPECT_EQ(bitmap.bits[1], 1);
    ASSERT_EQ(bitmap.palette.entries.size(), 2u);
    // Variant 1 has inverted the table: entry 0 went from black to white and entry 1 from white to
    // black.
    EXPECT_EQ(bitmap.palette.entries[0].red, 255);
    EXPECT_EQ(bitmap.palette.entries[1].blue, 0);
    bitmap.lighten(60);
    EXPECT_EQ(bitmap.palette.entries[1].green, 152);

    Canvas canvas;
    bitmap.draw(10, 10, &canvas.window);
    // The first two pixels have the indices 0 and 1, so they show the two changed table entries
    // side by side.
    EXPECT_EQ(canvas.surface().pixel(10, 10), platform::makePixel(255, 255, 255));
    EXPECT_EQ(canvas.surface().pixel(11, 10), platform::makePixel(152, 152, 152));
}

TEST_F(GuiTest, MissingOrDamagedBitmapsAreEmpty) {
    Canvas canvas;
    for (const char* name : {"NO_SUCH_BITMAP", "BROKEN_SIZE", "TRUNCATED"}) {
        // Variant 1 also asks for an inversion, which has to cope with a bitmap that has no
        // pixels.
        cBitmap bitmap(name, 1);
        // Starting at -1 shows that getSize writes the zeros itself.
        int w = -1, h = -1;
        bitmap.getSize(w, h);
        EXPECT_EQ(w, 0) << name;
        EXPECT_EQ(h, 0) << name;
        EXPECT_EQ(bitmap.bits, nullptr) << name;
        canvas.clear();
        bitmap.draw(0, 0, &canvas.window);
        bitmap.drawClipped(0, 0, cRect(0, 100, 0, 100), &canvas.window);
        EXPECT_EQ(canvas.surface().pixel(0, 0), Canvas::white) << name;
    }
}

TEST_F(GuiTest, DrawClippedDrawsOnlyWhereClipAndBitmapMeet) {
    using namespace fixture;
    Canvas canvas;
    cBitmap panel("PANEL", 0);
    // A clip gives its x range and then its y range, with the far ends excluded: for rows 45 to
    // 50, row 45 is painted and row 50 is not.
    struct Case {
        cRect clip;
        platform::Point inside, outside;
    } const cases[] = {
        // A clip reaching beyond every side of the bitmap at (50, 40).
        {cRect(0, 300, 0, 200), {50, 40}, {49, 40}},
        // The bottom-right corner only: its pixel is the corner colour.
        {cRect(249, 260, 159, 170), {249, 159}, {248, 159}},
        // Rows of the band only.
        {cRect(60, 70, 45, 50), {60, 45}, {60, 50}},
    };
    for (const Case& c : cases) {
        canvas.clear();
        panel.drawClipped(50, 40, c.clip, &canvas.window);
        EXPECT_NE(canvas.surface().pixel(c.inside.x, c.inside.y), Canvas::white);
        EXPECT_EQ(canvas.surface().pixel(c.outside.x, c.outside.y), Canvas::white);
    }
    canvas.clear();
    panel.drawClipped(50, 40, cRect(0, 300, 0, 200), &canvas.window);
    EXPECT_EQ(canvas.surface().pixel(50, 40), pixelOf(panelBand));
    EXPECT_EQ(canvas.surface().pixel(50, 40 + panelBandRows), pixelOf(panelFill));
    // The panel's last pixel: it is drawn at (50, 40) and is 200 by 120, so it ends at 249 and
    // 159. (250, 160) is the first pixel beyond it.
    EXPECT_EQ(canvas.surface().pixel(249, 159), pixelOf(panelCorner));
    EXPECT_EQ(canvas.surface().pixel(250, 160), Canvas::white);
}

TEST_F(GuiTest, ButtonsTakeTheLargerBitmapSizeAndShareBitmaps) {
    cBitmap* up = new cBitmap("BUTTON_UP", 0);
    cBitmap* down = new cBitmap("BUTTON_DOWN", 0);
    cGUIButton both(0, 0, up, down);
    // Width and height are each the larger of the two bitmaps: the up bitmap alone is 40 by 20,
    // and the taller down bitmap raises the height to 24.
    EXPECT_EQ(both.width, 40);
    EXPECT_EQ(both.height, 24);
    cGUIButton upOnly(0, 0, up, nullptr);
    EXPECT_EQ(upOnly.width, 40);
    EXPECT_EQ(upOnly.height, 20);
    // One reference for each of the two buttons. The down bitmap's button count does not matter
    // here.
    EXPECT_EQ(up->refCount, 2);
    // Without bitmaps the button takes its size from the arguments and is not painted.
    cGUIButton invisible(5, 5, 30, 10);
    EXPECT_FALSE(invisible.painted);
    EXPECT_EQ(invisible.width, 30);

    int deleted = 0;
    auto* shared = new CountedBitmap(8, 8, &deleted);
    auto* first = new cGUIButton(0, 0, shared, nullptr);
    auto* second = new cGUIButton(0, 0, shared, nullptr);
    // Drops the count from 2 to 1, so the bitmap stays for the second button.
    delete first;
    EXPECT_EQ(deleted, 0);
    // Setting the bitmap a button already holds keeps it alive.
    second->setUpBitmap(shared);
    EXPECT_EQ(deleted, 0);
    second->setDownBitmap(new CountedBitmap(20, 3, &deleted));
    // The up bitmap is 8 by 8 and the new down bitmap 20 by 3, so the button becomes 20 by 8.
    EXPECT_EQ(second->width, 20);
    EXPECT_EQ(second->height, 8);
    delete second;
    // The second button was the last holder of both bitmaps.
    EXPECT_EQ(deleted, 2);
}

// The action runs on the release, with the pointer position in the area's coordinates. A release
// outside cancels the click but still ends the press.
TEST_F(GuiTest, AnActionButtonFiresOnReleaseOnlyWhenReleasedInside) {
    Board board;
    auto* action = new CountingAction();
    auto* button = new cGUIActionButton(10, 10, 40, 20, action);
    board.root.addChild(button);
    board.send(20, 15, evLeftDown);
    board.send(25, 20, evLeftUp);
    ASSERT_EQ(action->calls.size(), 1u);
    EXPECT_EQ(action->calls[0].id, evLeftUp);
    EXPECT_EQ(action->calls[0].x, 25);
    board.send(20, 15, evLeftDown);
    board.send(200, 200, evMouseMove);
    // The button still receives this release, because the area sends it to the pressed child. It
    // clears pressed without firing.
    board.send(200, 200, evLeftUp);
    EXPECT_EQ(action->calls.size(), 1u);
    EXPECT_FALSE(button->pressed);
    // A release at the far edge still counts as inside (edges inclusive).
    board.send(20, 15, evRightDown);
    // (50, 30) is (10 + 40, 10 + 20), one past the last pixel in both directions. The right button
    // fires like the left.
    board.send(50, 30, evRightUp);
    EXPECT_EQ(action->calls.size(), 2u);
}

TEST_F(GuiTest, FireOnPressAndTogglesFireOnThePressWhereverTheReleaseHappens) {
    Board board;
    auto* pressAction = new CountingAction();
    auto* onPress = new cGUIActionButton(0, 0, 30, 30, pressAction);
    onPress->setFireOnPress();
    board.root.addChild(onPress);
    board.send(5, 5, evLeftDown);
    board.send(300, 300, evLeftUp);
    // One call in all: the release far away adds none.
    ASSERT_EQ(pressAction->calls.size(), 1u);
    EXPECT_EQ(pressAction->calls[0].id, evLeftDown);

    cBitmap* a = new cBitmap("TOGGLE_A", 0);
    cBitmap* b = new cBitmap("TOGGLE_B", 0);
    auto* toggleAction = new CountingAction();
    auto* toggle = new cGUIActionButton(100, 0, a, b, toggleAction);
    toggle->setToggle();
    // setToggle switches firing on the press on as well.
    EXPECT_TRUE(toggle->fireOnPress);
    board.root.addChild(toggle);
    board.send(105, 5, evLeftDown);
    board.send(105, 5, evLeftUp);
    // A click swaps the two bitmaps, so the second click brings back the original one.
    EXPECT_EQ(toggle->getUpBitmap(), b);
    board.send(105, 5, evLeftDown);
    board.send(105, 5, evLeftUp);
    EXPECT_EQ(toggle->getUpBitmap(), a);
    EXPECT_EQ(toggleAction->calls.size(), 2u);
}

TEST_F(GuiTest, ReplacingAButtonsActionKeepsTheSameOneAlive) {
    int deleted = 0;
    auto* action = new CountingAction(&deleted);
    cGUIActionButton button(0, 0, 10, 10, action);
    // Setting the action already held must not delete it, or the button would keep a dangling
    // pointer.
    button.setAction(action);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(button.getAction(), action);
    button.setAction(nullptr);
    EXPECT_EQ(deleted, 1);
    // Counts into the same variable, which therefore stays at 1 for as long as this second action
    // lives.
    cGUIMoveButton mover(0, 0, 10, 10, new CountingAction(&deleted));
    mover.setAction(mover.action);
    EXPECT_EQ(deleted, 1);
}

TEST_F(GuiTest, HoverButtonsAndFireOnEnterFollowThePointer) {
    Board board;
    cBitmap* up = new cBitmap("BUTTON_UP", 0);
    cBitmap* down = new cBitmap("BUTTON_DOWN", 0);
    auto* action = new CountingAction();
    auto* item = new cGUIActionButton(0, 0, up, down, action);
    item->setHoverMode();
    item->setFireOnEnter();
    board.root.addChild(item);
    // The area sends an enter with each move over the child, and that enter is what fires the
    // action here.
    board.send(5, 5, evMouseMove);
    board.send(6, 5, evMouseMove);
    EXPECT_TRUE(item->mouseOver);
    EXPECT_EQ(action->calls.size(), 2u); // on every move over it
    EXPECT_EQ(board.window.invalidated.size(), 2u);
    board.send(300, 200, evMouseMove);
    EXPECT_FALSE(item->mouseOver);
    // Two enters and one leave, each asking for one repaint.
    EXPECT_EQ(board.window.invalidated.size(), 3u);
}

TEST_F(GuiTest, AMoveButtonReportsHowFarTheGrabPointMoved) {
    Board board;
    auto* action = new CountingAction();
    auto* thumb = new cGUIMoveButton(50, 50, 10, 10, action);
    board.root.addChild(thumb);
    board.send(53, 55, evLeftDown);
    // The grab point is the press position within the thumb: 53 - 50 = 3 and 55 - 50 = 5.
    EXPECT_EQ(thumb->grabX, 3);
    EXPECT_EQ(thumb->grabY, 5);
    board.send(58, 55, evMouseMove);
    // The same move again reports the same 5, because the distance is taken from the thumb's
    // present position: 58 - 3 - 50. It is not a step since the last event, so an owner that
    // ignores a report loses nothing.
    board.send(58, 55, evMouseMove);
    thumb->moveBy(5, 0); // the owner follows the drag
    board.send(58, 55, evMouseMove);
    board.send(60, 57, evLeftUp);
    ASSERT_EQ(action->calls.size(), 5u);
    EXPECT_EQ(action->calls[0].id, evLeftDown);
    for (int i : {1, 2}) {
        EXPECT_EQ(action->calls[std::size_t(i)].x, 5);
        EXPECT_EQ(action->calls[std::size_t(i)].y, 0);
        EXPECT_EQ(action->calls[std::size_t(i)].id, evMouseMove);
    }
    // The thumb is now at 55, and 58 - 3 - 55 = 0: the drag has caught up.
    EXPECT_EQ(action->calls[3].x, 0);
    EXPECT_EQ(action->calls[4].id, evLeftUp);
    // Press and release pass on the pointer position; the moves pass a distance.
    EXPECT_EQ(action->calls[4].x, 60);
    EXPECT_FALSE(thumb->pressed);
}

TEST_F(GuiTest, AWindowBarDragsItsWindow) {
    HostWindow host;
    cFilterArea root(0, 0, 200, 100, 10, 10, 10);
    cDialogModalWindow dialog(&root, &host.window);
    // Added after the dialog is constructed, because the bar needs the address of the window it
    // drags.
    root.addChild(new cGUIWindowBar(0, 0, 200, 20, &dialog));
    platform::Rect before{}, after{};
    platform::Script script;
    script.then([&] { platform::windowRect(dialog.hwnd, before); })
        .moveInWindow(50, 10)
        .press()
        .then([&] {
            // The rectangle is read at this moment because injectMove takes screen coordinates.
            // The press was at (50, 10) in the window, so moving to (80, 30) drags it by 30 and
            // 20.
            platform::Rect r;
            platform::windowRect(dialog.hwnd, r);
            platform::injectMove(platform::Point{r.left + 80, r.top + 30});
        })
        .release()
        .then([&] {
            platform::windowRect(dialog.hwnd, after);
            dialog.close();
        });
    // Returns once the script's last step has closed the dialog, so both rectangles are filled in
    // by the checks below.
    dialog.open();
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
    EXPECT_EQ(after.right - after.left, 200);
}

TEST_F(GuiTest, AFrameAroundAWidgetAndItsSides) {
    Probe widget(10, 10, 100, 50);
    // A negative distance puts the frame outside the widget: 10 - 2 = 8, and the size grows by 2
    // on both sides, to 104 by 54.
    cFrame around(&widget, -2, 0, 0, 0);
    EXPECT_EQ(around.x, 8);
    EXPECT_EQ(around.y, 8);
    EXPECT_EQ(around.width, 104);
    EXPECT_EQ(around.height, 54);
    EXPECT_TRUE(around.isTransparent());

    Canvas canvas;
    const platform::Pixel yellow = platform::makePixel(255, 255, 0);
    // 10 by 5 at (20, 30), so its lines run on columns 20 and 29 and rows 30 and 34. The inside,
    // such as (25, 32), stays untouched.
    cFrame frame(20, 30, 10, 5, 255, 255, 0);
    canvas.clear();
    frame.handleEvent(0, 0, &canvas.window, evDraw);
    platform::Surface& s = canvas.surface();
    for (const platform::Point& p :
         {platform::Point{20, 30}, platform::Point{29, 30}, platform::Point{20, 34},
          platform::Point{29, 34}, platform::Point{20, 32}, platform::Point{29, 32}})
        EXPECT_EQ(s.pixel(p.x, p.y), yellow) << p.x << "," << p.y;
    for (const platform::Point& p :
         {platform::Point{30, 30}, platform::Point{20, 35}, platform::Point{25, 32}})
        EXPECT_EQ(s.pixel(p.x, p.y), Canvas::white) << p.x << "," << p.y;
    frame.toggleLeft();
    frame.toggleTop();
    canvas.clear();
    // The origin of 5 moves the frame to columns 25 to 34. The points below avoid the corners,
    // which belong to two sides and would be painted by the one still on.
    frame.handleEvent(5, 0, &canvas.window, evDraw); // drawn at the parent's origin + its own
    EXPECT_EQ(s.pixel(25, 32), Canvas::white);       // left side off
    EXPECT_EQ(s.pixel(27, 30), Canvas::white);       // top off
    EXPECT_EQ(s.pixel(27, 34), yellow);              // bottom stays
    EXPECT_EQ(s.pixel(34, 32), yellow);              // right
}

TEST_F(GuiTest, AFilterAreaPaintsItsBitmapOrColourUnderItsChildren) {
    Canvas canvas;
    cFilterArea coloured(0, 0, 50, 40, 0, 128, 255);
    EXPECT_FALSE(coloured.isTransparent());
    cRect update(0, 300, 0, 200);
    // The dirty pass has to come first: it marks the area and records what to paint, and the draw
    // then clears the mark.
    coloured.handleEvent(0, 0, &update, evCollectDirty);
    coloured.handleEvent(0, 0, &canvas.window, evDraw);
    EXPECT_EQ(canvas.surface().pixel(10, 10), platform::makePixel(0, 128, 255));
    EXPECT_EQ(canvas.surface().pixel(50, 40), platform::makePixel(0, 128, 255)); // extended
    EXPECT_EQ(canvas.surface().pixel(51, 41), Canvas::white);
    EXPECT_EQ(coloured.needsRedraw, 0);

    cBitmap* panel = new cBitmap("PANEL", 0);
    cFilterArea skinned(0, 0, panel);
    // No size is given, so the area takes the bitmap's and holds one reference to it.
    EXPECT_EQ(skinned.width, fixture::panelWidth);
    EXPECT_EQ(skinned.height, fixture::panelHeight);
    EXPECT_EQ(panel->refCount, 1);
}

namespace {

// A dialog root whose key events go through the dialog action, closing a recording window.
struct KeyDialog {
    // Routes evChar on root through the dialog action, which gets the addresses of the window to
    // close and of the result to write.
    KeyDialog() : root(0, 0, 200, 100) {
        root.setAction(evChar, new cDialogAction(&root, &window, &result));
    }
    // The code is passed by address and exists only for the duration of the call.
    int key(int code) { return root.handleEvent(0, 0, &code, evChar); }
    RecordingWindow window;
    cGUIArea root;
    // Starts as a value that neither key writes, so a test can tell an untouched result from 0 or
    // 1.
    char result = 'x';
};

} // namespace

TEST(DialogAction, EnterMovesTheFocusOnOrClosesWithZero) {
    KeyDialog dialog;
    auto* field = new Probe(0, 0, 20, 20);
    field->setTabStop();
    field->answers[evFocusGained] = resultStop;
    dialog.root.addChild(field);
    // Nothing is focused yet, so Enter moves the focus to the field, which does not hear this
    // first key.
    EXPECT_TRUE(dialog.key(13) & resultStop);
    EXPECT_EQ(dialog.root.focused, field);
    EXPECT_EQ(dialog.window.closes, 0);
    // The focused field hears the key, then gives the focus up: nothing further, so close.
    dialog.key(13);
    EXPECT_EQ(field->count(evChar), 1);
    EXPECT_EQ(dialog.window.closes, 1);
    EXPECT_EQ(dialog.result, 0);

    // With no tab stop to move to, the first Enter closes at once.
    KeyDialog empty;
    empty.key(13);
    EXPECT_EQ(empty.window.closes, 1);
    EXPECT_EQ(empty.result, 0);
}

TEST(DialogAction, EscapeUnfocusesFirstThenClosesWithOne) {
    KeyDialog dialog;
    auto* field = new Probe(0, 0, 20, 20);
    field->setTabStop();
    field->answers[evFocusGained] = resultStop;
    dialog.root.addChild(field);
    dialog.key(13);
    ASSERT_EQ(dialog.root.focused, field);
    // The code 31 acts as Escape here. While a child is focused it just takes the focus away and
    // leaves the window and the result alone.
    EXPECT_TRUE(dialog.key(31) & resultFocusLost);
    EXPECT_EQ(dialog.root.focused, nullptr);
    EXPECT_EQ(dialog.window.closes, 0);
    EXPECT_EQ(dialog.result, 'x');
    dialog.key(31);
    EXPECT_EQ(dialog.window.closes, 1);
    EXPECT_EQ(dialog.result, 1);
    // Other keys only go to the focused child.
    dialog.key(13); // focuses the field again
    dialog.key('5');
    EXPECT_EQ(field->count(evChar), 2); // the first Escape and this key
    EXPECT_EQ(dialog.window.closes, 1);
}
