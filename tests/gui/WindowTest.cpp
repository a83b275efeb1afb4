/*
 * Checks windows from opening to closing: placement, painting, keys and mouse, text and pixel
 * output, failures and the cursor. A modal dialog runs its loop inside open(), so its steps are
 * queued in a Script beforehand and usually end with one that closes the dialog; a plain cWindow
 * returns from open() and is then driven by direct calls. RecordingRoot notes the events that a
 * window sends down to its root before the base class handles them. The current window and the
 * current cursor are module-wide state, so the tests that set them also put them back.
 */
#include "GuiTest.h"

#include "fixtures/FixtureArt.h"
#include "foundation/Exception.h"
#include "gui/Cursor.h"
#include "gui/DynamicDlgCreation.h"
#include "gui/Font.h"
#include "platform/Cursor.h"
#include "platform/Script.h"
#include "platform/Surface.h"

#include <cstring>
#include <string>

using namespace GUI;

namespace {

// A root area that records the codes of the key events and the rectangles of the passes.
struct RecordingRoot : cGUIArea {
    RecordingRoot(int width, int height) : cGUIArea(0, 0, width, height) {}
    // The id is tested before the cast, because data is taken to point to an int for evChar alone.
    int onKey(int x, int y, void* data, int id) override {
        if (id == evChar) codes.push_back(*static_cast<int*>(data));
        return cGUIArea::onKey(x, y, data, id);
    }
    // data is the rectangle being painted. It is logged before the base class runs, so the log
    // keeps the order in which the window starts its passes.
    int collectDirty(int x, int y, void* data, int id) override {
        passes.push_back("dirty " + describe(*static_cast<cRect*>(data)));
        return cGUIArea::collectDirty(x, y, data, id);
    }
    int draw(int x, int y, void* data, int id) override {
        passes.push_back("draw");
        return cGUIArea::draw(x, y, data, id);
    }
    int onClose(int x, int y, void* data, int id) override {
        ++closes;
        return cGUIArea::onClose(x, y, data, id);
    }
    // Writes left,top-right,bottom, while cRect's constructor takes left, right, top, bottom:
    // cRect(5, 25, 5, 15) is written as 5,5-25,15.
    static std::string describe(const cRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    std::vector<int> codes;
    std::vector<std::string> passes;
    int closes = 0;
};

// Low byte first. Putting the value together from single bytes works at any offset, aligned or
// not, and does not depend on the byte order of the host.
uint16_t read16(const uint8_t* b, std::size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
// The low half comes first as well: the bytes 80 08 C8 80 give 0x80C80880.
uint32_t read32(const uint8_t* b, std::size_t at) {
    return uint32_t(read16(b, at)) | uint32_t(read16(b, at + 2)) << 16;
}

} // namespace

TEST_F(GuiTest, KeysAndDialogCommandsArriveAsCharacterCodes) {
    HostWindow host;
    RecordingRoot root(100, 80);
    cDialogModalWindow dialog(&root, &host.window);
    platform::Script script;
    namespace key = platform::key;
    // Eleven keys give ten codes, as 112 produces none. The comma and the numpad's decimal key
    // both arrive as a point, a numpad digit arrives as the plain digit, and Escape arrives as 31,
    // not as the ASCII code 27.
    for (int k : {key::numpad0 + 7, key::comma, key::period, int('A'), int('5'), key::enter,
                  key::escape, 112 /* no character */, key::subtract, key::decimal, key::space})
        script.key(k);
    script.then([&] { dialog.close(); });
    dialog.open();
    EXPECT_EQ(root.codes, (std::vector<int>{'7', '.', '.', 'A', '5', 13, 31, '-', '.', ' '}));
    EXPECT_FALSE(dialog.isOpen);
    EXPECT_EQ(dialog.hwnd, nullptr);
    EXPECT_EQ(root.closes, 1);
}

TEST_F(GuiTest, AWindowOpensCentredOnTheScreenAndRegistersItsHandle) {
    HostWindow host;
    cGUIArea root(0, 0, 400, 300);
    cDialogModalWindow dialog(&root, &host.window);
    platform::Script script;
    script.then([&] {
        platform::Rect r;
        ASSERT_TRUE(platform::windowRect(dialog.hwnd, r));
        // 312 and 234 centre 400 x 300 in an area of 1024 x 768: (1024 - 400) / 2 and (768 - 300)
        // / 2.
        EXPECT_EQ(r.left, 312);
        EXPECT_EQ(r.top, 234);
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
        EXPECT_EQ(dialog.getScreenX(), 312);
        // Platform messages carry a handle, and this map leads from the handle back to the window
        // object.
        EXPECT_EQ(findWindow(dialog.hwnd), &dialog);
        EXPECT_EQ(root.getWindow(), &dialog);
        EXPECT_EQ(platform::windowStyle(dialog.hwnd), 0u);
        // The parent is disabled for as long as the dialog runs and must be enabled again once
        // open() has returned, which is checked after the script.
        EXPECT_FALSE(platform::isEnabled(host.window.hwnd));
        EXPECT_EQ(*dialog.getHandle(), dialog.hwnd);
        dialog.close();
    });
    dialog.open();
    // Closing cuts the link from the root to its window, so a root that is kept does not refer to
    // a closed one.
    EXPECT_EQ(root.getWindow(), nullptr);
    EXPECT_TRUE(platform::isEnabled(host.window.hwnd));
    // A window without parent reports only its offsets as its screen position.
    EXPECT_EQ(host.window.getScreenX(), 0);
}

// Centred on the screen's work area, as large as the screen is; a window larger than the work
// area keeps its top left corner on it.
TEST_F(GuiTest, AWindowOpensCentredOnTheWorkAreaAndOnTheScreen) {
    // The window is 670 x 480. On 800 x 600 that gives (800 - 670) / 2 = 65 and (600 - 480) / 2 =
    // 60. A taskbar counts on both opposite sides, so the centre stays that of the screen: with
    // 100 pixels at the left of 1280, the corner is at 100 + (1080 - 670) / 2 = 305.
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        bool taskbar;
        platform::Rect bar;
        // For a window that is too large, centring would put the corner outside the area, and the
        // area's edge is taken instead: a width of 640 gives -15 and so 0; 500 rows with a bar of
        // 30 at the top give 10 and so 30.
        int left, top;
    } const cases[] = {
        {"a small screen", 800, 600, false, {}, 65, 60},
        {"a taskbar at the left", 1280, 1024, true, {0, 0, 100, 1024}, 305, 272},
        {"a taskbar at the bottom", 800, 600, true, {0, 560, 800, 600}, 65, 60},
        {"a screen narrower than the window", 640, 600, false, {}, 0, 60},
        {"a work area lower than the window", 800, 500, true, {0, 0, 800, 30}, 65, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Screen and taskbar are set before the dialog opens, since that is when its position is
        // worked out.
        platform::setScreenSize(c.screenWidth, c.screenHeight);
        platform::setTaskbar(c.taskbar ? &c.bar : nullptr);
        HostWindow host;
        cGUIArea root(0, 0, 670, 480);
        cDialogModalWindow dialog(&root, &host.window);
        platform::Script script;
        script.then([&] {
            platform::Rect r;
            ASSERT_TRUE(platform::windowRect(dialog.hwnd, r));
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
            dialog.close();
        });
        dialog.open();
    }
}

// Taking the bar's thickness off the opposite side too keeps the middle of the area in the middle
// of the screen. A bar of 30 at the bottom of 1024 rows leaves 30 to 994, and one of 60 at the
// left of 1280 columns leaves 60 to 1220.
TEST_F(GuiTest, WorkAreaTakesTheTaskbarOffBothOppositeSides) {
    HostWindow host;
    struct Case {
        const char* name;
        bool monitorService;
        bool taskbar;
        platform::Rect bar;
        cRect expected;
    } const cases[] = {
        {"taskbar at the bottom", true, true, {0, 994, 1280, 1024}, cRect(0, 1280, 30, 994)},
        {"taskbar at the left", true, true, {0, 0, 60, 1024}, cRect(60, 1220, 0, 1024)},
        {"no taskbar", true, false, {}, cRect(0, 1280, 0, 1024)},
        {"no monitor service", false, true, {0, 994, 1280, 1024}, cRect(0, 1280, 0, 1024)},
        {"taskbar off the monitor", true, true, {2000, 0, 2100, 30}, cRect(0, 1280, 0, 1024)},
    };
    platform::setScreenSize(1280, 1024);
    for (const Case& c : cases) {
        // Without the service, or with a bar that lies outside the screen, nothing is taken off
        // and the whole screen comes back.
        platform::setMonitorServiceAvailable(c.monitorService);
        platform::setTaskbar(c.taskbar ? &c.bar : nullptr);
        cRect out;
        getWorkArea(out, host.window);
        EXPECT_TRUE(out == c.expected) << c.name << ": " << RecordingRoot::describe(out)
                                       << " instead of " << RecordingRoot::describe(c.expected);
    }
}

// Walks through a Windows dialog template in memory: a fixed header of 18 bytes, then menu, class
// and title in 16-bit units, then the items, each starting at a multiple of 4. The pointers handed
// out lead into this buffer, so what is written through them must show up in bytes().
TEST(DynamicDlgCreation, TemplateBytesSitAtTheirOffsets) {
    // The predefined Windows class atoms of the button and the edit control.
    const uint16_t atoms[] = {0x0080, 0x0081};
    const char* texts[] = {"OK", "\xC3\xA9"}; // e-acute: one UTF-16 unit
    cDynamicDlgCreation creation(2, "Ab", atoms, texts);
    platform::DialogTemplateHeader* header = creation.getTemplate();
    header->style = 0x80C80880;
    header->cx = 167;
    platform::DialogItemTemplate* first = creation.getItem(0);
    platform::DialogItemTemplate* second = creation.getItem(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // There are two items, so 2 is the first index past the end; it gives null, as a negative
    // index does.
    EXPECT_EQ(creation.getItem(2), nullptr);
    EXPECT_EQ(creation.getItem(-1), nullptr);
    first->id = 1;
    first->style = 0x50010F01;
    second->id = 42;
    second->x = 15;

    const uint8_t* b = creation.bytes();
    // The sum is 24 + 6 + 36 + 34 = 100, more than the template fills: the second item ends at 60
    // + 28 = 88. The excess leaves room for the padding between items.
    EXPECT_EQ(creation.size(), 24u + 2 * 3 + (32 + 2 * 2) + (32 + 2 * 1));
    EXPECT_EQ(read32(b, 0), 0x80C80880u);
    EXPECT_EQ(read16(b, 8), 2);
    EXPECT_EQ(read16(b, 14), 167);
    EXPECT_EQ(read16(b, 18), 0); // no menu
    EXPECT_EQ(read16(b, 20), 0); // the dialog class
    EXPECT_EQ(read16(b, 22), 'A');
    EXPECT_EQ(read16(b, 24), 'b');
    EXPECT_EQ(read16(b, 26), 0);
    // First item at 28, the next multiple of 4.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(first) - b, 28);
    EXPECT_EQ(read32(b, 28), 0x50010F01u);
    EXPECT_EQ(read16(b, 28 + 16), 1);
    // 0xFFFF says that a class atom follows in place of a class name.
    EXPECT_EQ(read16(b, 28 + 18), 0xFFFF);
    EXPECT_EQ(read16(b, 28 + 20), 0x0080);
    EXPECT_EQ(read16(b, 28 + 22), 'O');
    EXPECT_EQ(read16(b, 28 + 24), 'K');
    EXPECT_EQ(read16(b, 28 + 26), 0);
    EXPECT_EQ(read16(b, 28 + 28), 0); // no creation data
    // Second item: 58 rounded up to 60.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(second) - b, 60);
    EXPECT_EQ(read16(b, 60 + 8), 15);
    EXPECT_EQ(read16(b, 60 + 16), 42);
    EXPECT_EQ(read16(b, 60 + 20), 0x0081);
    // The two UTF-8 bytes C3 A9 have become the single unit 0x00E9, so text lengths in the
    // template count UTF-16 units, not bytes of the source text.
    EXPECT_EQ(read16(b, 60 + 22), 0xE9);
    EXPECT_EQ(read16(b, 60 + 24), 0);

    platform::DialogTemplate parsed;
    // The platform's own parser has to find the same fields, which checks the offsets above from
    // the reader's side.
    ASSERT_TRUE(platform::parseDialogTemplate(creation.bytes(), creation.size(), parsed));
    EXPECT_EQ(parsed.title, u"Ab");
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].text, u"OK");
    EXPECT_EQ(parsed.items[1].id, 42);
    EXPECT_EQ(parsed.items[1].classAtom, 0x0081);

    cDynamicDlgCreation empty;
    // 24 + 2: an empty title still needs its terminator.
    EXPECT_EQ(empty.size(), 26u);
    EXPECT_EQ(read16(empty.bytes(), 8), 0);
    EXPECT_EQ(empty.getItem(0), nullptr);
}

TEST_F(GuiTest, APaintOfThreeRectanglesRunsThreePairsOfPasses) {
    RecordingRoot root(200, 100);
    cWindow window(&root, nullptr);
    window.open();
    // Lets the painting caused by the opening run out, so that the log cleared next holds nothing
    // but what the test triggers.
    platform::pumpMessages();
    root.passes.clear();
    // The three lie apart, and one box around them all would be 0,0-60,60. Three separate pairs of
    // passes in the log show that the update region is not merged into such a box.
    for (const platform::Rect& r : {platform::Rect{0, 0, 10, 10}, platform::Rect{50, 0, 60, 10},
                                    platform::Rect{0, 50, 10, 60}})
        platform::invalidate(window.hwnd, &r);
    platform::updateWindow(window.hwnd);
    EXPECT_EQ(root.passes, (std::vector<std::string>{"dirty 0,0-10,10", "draw", "dirty 50,0-60,10",
                                                     "draw", "dirty 0,50-10,60", "draw"}));
    // One rectangle: its bounding box; the window's own invalidation paints at once.
    root.passes.clear();
    window.invalidateRect(cRect(5, 25, 5, 15));
    EXPECT_EQ(root.passes, (std::vector<std::string>{"dirty 5,5-25,15", "draw"}));
    // paint() runs the passes over the update rectangle without waiting for the message.
    root.passes.clear();
    const platform::Rect r{1, 2, 3, 4};
    platform::invalidate(window.hwnd, &r);
    window.paint();
    EXPECT_EQ(root.passes, (std::vector<std::string>{"dirty 1,2-3,4", "draw"}));
    window.close();
    EXPECT_EQ(root.closes, 1);
    EXPECT_FALSE(platform::isWindow(*window.getHandle()));
}

// With no opening before it, close() must not send the root a close event either.
TEST_F(GuiTest, ClosingAModalWindowThatWasNeverOpenedDoesNothing) {
    RecordingRoot root(10, 10);
    cDialogModalWindow dialog(&root, nullptr);
    dialog.close();
    EXPECT_EQ(root.closes, 0);
    EXPECT_FALSE(dialog.isOpen);
}

TEST_F(GuiTest, AnExceptionLeavingTheModalRunClosesTheWindowAndGoesOn) {
    struct Thrower : Probe {
        Thrower() : Probe(0, 0, 50, 50) {}
        int onButtonDown(int, int, void*, int) override {
            // The exception is thrown as a pointer to a heap object, so the handler has to catch a
            // pointer, and whoever catches it last deletes it.
            throw new ZAN_STD::cMessageException("broken widget");
        }
    };
    HostWindow host;
    RecordingRoot root(100, 100);
    root.addChild(new Thrower());
    cDialogModalWindow dialog(&root, &host.window);
    platform::Script script;
    // The point lies on the 50 x 50 thrower. The script has no closing step: the exception is what
    // ends the modal run.
    script.clickInWindow(10, 10);
    ZAN_STD::cException* caught = nullptr;
    try {
        dialog.open();
    } catch (ZAN_STD::cException* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_STREQ(static_cast<ZAN_STD::cMessageException*>(caught)->message(), "broken widget");
    delete caught;
    EXPECT_FALSE(dialog.isOpen);
    EXPECT_EQ(dialog.hwnd, nullptr);
    // The cleanup has to be complete before the exception travels on, since a parent left disabled
    // would take no more input. The one window that remains is the host.
    EXPECT_TRUE(platform::isEnabled(host.window.hwnd));
    EXPECT_EQ(platform::windowsTopFirst().size(), 1u);
}

// Neither kind of open() throws on a failed creation: each shows a message box and returns, and
// the plain window is left with a null handle.
TEST_F(GuiTest, CreationFailuresAreShownInBoxes) {
    HostWindow host;
    // Collects the message boxes, so it is made before the first open().
    platform::Script script;
    platform::setDialogCreationFails(true);
    cGUIArea root(0, 0, 10, 10);
    cDialogModalWindow dialog(&root, &host.window);
    dialog.open();
    cWindow modeless(&root, &host.window);
    modeless.open();
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_EQ(script.boxes()[0].text, "dialog failure");
    EXPECT_EQ(script.boxes()[0].title, "gui error");
    EXPECT_EQ(script.boxes()[1].title, "Error");
    EXPECT_FALSE(script.boxes()[1].text.empty());
    EXPECT_EQ(modeless.hwnd, nullptr);
}

TEST_F(GuiTest, TextIsMeasuredAsItIsDrawn) {
    cGUIArea root(0, 0, 300, 60);
    cWindow window(&root, nullptr);
    cFont font("Arial", 12, 0);
    int width = 0, height = 0;
    // -1 says that there is no window to measure with, which keeps this case apart from the 0
    // given for a text that is too long.
    window.measureText("Hue", &font, width, height);
    EXPECT_EQ(width, -1); // no window yet
    EXPECT_EQ(height, -1);
    window.open();

    const std::string text = "Strength 42.5 \xCE\xB1\xCE\xB2\xD0\x96"; // alpha beta Zhe
    int sum = 0;
    // n counts bytes, not characters. If the byte after the prefix has the form 10xxxxxx, the
    // prefix would end in the middle of a UTF-8 sequence, so it is skipped.
    for (std::size_t n = 1; n <= text.size(); ++n) {
        const std::string prefix = text.substr(0, n);
        if (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            continue; // inside a character
        window.measureText(prefix.c_str(), &font, width, height);
        EXPECT_EQ(height, 12);
        EXPECT_GE(width, sum) << prefix;
        // The prefix of full length is not skipped, so after the loop sum is the width of the
        // whole text.
        sum = width;
    }
    int strength = 0, rest = 0;
    window.measureText("Strength", &font, strength, height);
    window.measureText(" 42.5 \xCE\xB1\xCE\xB2\xD0\x96", &font, rest, height);
    // Widths add up: two parts measured apart are together as wide as the whole, so nothing is
    // gained or lost at the seam.
    EXPECT_EQ(strength + rest, sum);

    platform::Surface& surface = *platform::windowSurface(window.hwnd);
    surface.fillRect(platform::Rect{0, 0, 300, 60}, platform::makePixel(255, 255, 255));
    // Mode 2 leaves the background as it is; mode 1, set further down, fills the text's cell.
    window.setBackgroundMode(2);
    window.setTextColor(0, 0, 200);
    window.drawText(10, 20, text.c_str(), &font, 0);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const platform::Pixel p = surface.pixel(x, y);
            if (p == platform::makePixel(255, 255, 255)) continue;
            // A pixel is either untouched or exactly in the text colour, with no blended edges.
            // All ink must lie in the measured cell, columns 10 up to 10 + sum and rows 20 to 31.
            EXPECT_EQ(p, platform::makePixel(0, 0, 200));
            EXPECT_TRUE(x >= 10 && x < 10 + sum && y >= 20 && y < 32) << x << "," << y;
            ++inked;
        }
    EXPECT_GT(inked, 60);

    // Right alignment puts the text's right edge at x; an opaque background fills the cell.
    window.setBackgroundMode(1);
    window.setBackgroundColor(250, 0, 0);
    window.drawText(290, 40, "x", &font, 2 | 4);
    window.measureText("x", &font, width, height);
    // The cell runs from 290 - width to 289 and over rows 40 to 51, so column 290 is already
    // outside it and stays white.
    EXPECT_EQ(surface.pixel(290 - width, 40), platform::makePixel(250, 0, 0));
    EXPECT_EQ(surface.pixel(290, 40), platform::makePixel(255, 255, 255));
    EXPECT_EQ(surface.pixel(289, 51), platform::makePixel(250, 0, 0));

    // A text that does not fit the 1024-unit buffer is not drawn and measures as empty.
    const std::string tooLong(1024, 'W');
    surface.fillRect(platform::Rect{0, 0, 300, 60}, platform::makePixel(255, 255, 255));
    window.drawText(0, 0, tooLong.c_str(), &font, 0);
    EXPECT_EQ(surface.pixel(5, 5), platform::makePixel(255, 255, 255));
    window.measureText(tooLong.c_str(), &font, width, height);
    EXPECT_EQ(width, 0);
    // 1023 characters and the terminator fill the 1024 units exactly; one character more leaves no
    // place for the terminator.
    window.measureText(tooLong.substr(1).c_str(), &font, width, height);
    EXPECT_GT(width, 0);
    window.close();
}

TEST_F(GuiTest, BlitPutsTheFirstRowInMemoryAtTheBottom) {
    cGUIArea root(0, 0, 10, 10);
    cWindow window(&root, nullptr);
    window.open();
    const uint32_t pixels[] = {0x00FF0000, 0x0000FF00,  // bottom row: red, green
                               0x000000FF, 0x00FFFFFF}; // top row: blue, white
    // The block's corner is at (3, 4) and its rows are stored bottom up, as in a common Windows
    // bitmap: the first two pixels land on row 5, the next two on row 4. A pixel is written
    // 0x00RRGGBB.
    window.blit(3, 4, 2, 2, pixels);
    const platform::Surface& s = *platform::windowSurface(window.hwnd);
    EXPECT_EQ(s.pixel(3, 5), platform::makePixel(255, 0, 0));
    EXPECT_EQ(s.pixel(4, 5), platform::makePixel(0, 255, 0));
    EXPECT_EQ(s.pixel(3, 4), platform::makePixel(0, 0, 255));
    EXPECT_EQ(s.pixel(4, 4), platform::makePixel(255, 255, 255));
    // Columns 0 and 1 of row 0 are filled; column 2 is the first one left alone.
    window.fillRect(0, 0, 2, 1, 9, 8, 7);
    EXPECT_EQ(s.pixel(1, 0), platform::makePixel(9, 8, 7));
    EXPECT_NE(s.pixel(2, 0), platform::makePixel(9, 8, 7));
    const platform::Point triangle[] = {{0, 9}, {9, 9}, {0, 0}};
    window.fillPolygon(triangle, 3, 1, 2, 3);
    // (1, 8) lies inside the triangle, next to its right angle at (0, 9).
    EXPECT_EQ(s.pixel(1, 8), platform::makePixel(1, 2, 3));
    window.close();
}

TEST_F(GuiTest, TheCurrentWindowIsTheDefaultParentAndLivesInTheMap) {
    HostWindow host;
    setCurrentWindow(&host.window);
    EXPECT_EQ(getCurrentWindow(), &host.window);
    EXPECT_EQ(getCurrentWindowHandle(), host.window.hwnd);
    cGUIArea root(0, 0, 10, 10);
    // A null parent is replaced by the current window during construction, so the current window
    // has to be set before this line.
    cWindow child(&root, nullptr);
    EXPECT_EQ(child.parent, &host.window);
    EXPECT_EQ(findWindow(host.window.hwnd), &host.window);
    // Messages for unknown handles are left alone.
    EXPECT_EQ(dialogProc(reinterpret_cast<platform::WindowHandle>(uintptr_t(999999)),
                         platform::Message::paint, 0, 0),
              0);
    // Clearing the current window also takes it out of the map. It has to happen before host goes
    // out of scope, or the module would keep the address of a destroyed window.
    setCurrentWindow(nullptr);
    EXPECT_EQ(findWindow(host.window.hwnd), nullptr);
    EXPECT_EQ(getCurrentWindow(), nullptr);
}

TEST_F(GuiTest, TheCurrentCursorIsAPrivateCloneAppliedOnEveryCursorRequest) {
    // The current cursor outlives a test, so this one starts from the arrow and returns to it at
    // the end.
    resetCursorState();
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "arrow");
    auto* hand = new cCursor("IDC_HAND");
    setCurrentCursor(hand);
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "IDC_HAND");
    delete hand; // the current cursor is a clone of its own
    // Changes the platform's cursor behind the module's back; applyCurrentCursor() has to bring
    // back the module's own.
    platform::setCursor(platform::arrowCursor());
    applyCurrentCursor();
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "IDC_HAND");
    // The caller gets a wrapper of its own and must delete it. Below it is deleted right after
    // setCurrentCursor(), which again keeps a clone.
    cCursor* saved = getCurrentCursor();
    EXPECT_TRUE(saved->callerOwned);
    setArrowCursor();
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "arrow");

    // A window answers every cursor request with the current cursor.
    setCurrentCursor(saved);
    delete saved;
    cGUIArea root(0, 0, 50, 50);
    cWindow window(&root, nullptr);
    window.open();
    // Cleared so that the hand can come back through the window's answer to the coming mouse move
    // and in no other way.
    platform::setCursor(nullptr);
    platform::Script script;
    script.moveInWindow(5, 5);
    // A plain window has no modal loop that would work through the script, so the steps are run
    // from here.
    script.runToEnd();
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "IDC_HAND");
    window.close();

    // A missing cursor resource gives no cursor: the pointer disappears.
    cCursor missing("NO_SUCH_CURSOR");
    missing.apply();
    EXPECT_EQ(platform::currentCursor(), nullptr);
    cCursor* wrapper = getCurrentCursor(); // still the hand: the module's current one
    EXPECT_EQ(platform::cursorName(wrapper->handle->handle), "IDC_HAND");
    delete wrapper;
    resetCursorState();
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "arrow");
}

TEST_F(GuiTest, ALoadedCursorShowsItsPictureAndHotSpot) {
    cCursor hand("IDC_HAND");
    platform::CursorImage image;
    ASSERT_TRUE(platform::cursorImage(hand.handle->handle, image));
    EXPECT_EQ(image.hotX, 3);
    EXPECT_EQ(image.hotY, 1);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    EXPECT_EQ(image.pixels[0], fixture::handTop);
    EXPECT_EQ(image.pixels[15], fixture::handTop);
    // The pixels are stored row by row, 16 to a row: 0 to 15 are the first row, and 15 * 16 = 240
    // begins the last.
    EXPECT_EQ(image.pixels[15 * 16], fixture::handLeft);
    EXPECT_EQ(image.pixels[15 * 16 + 1], 0u);
    // Neither the built-in arrow nor a null handle has a picture to give out, and both are
    // answered with false.
    EXPECT_FALSE(platform::cursorImage(platform::arrowCursor(), image));
    EXPECT_FALSE(platform::cursorImage(nullptr, image));
}

// A press inside the window captures the mouse, so the release still reaches the button after the
// pointer has left the window.
TEST_F(GuiTest, ACapturedReleaseOutsideTheWindowKeepsItsPlace) {
    HostWindow host;
    RecordingRoot root(100, 100);
    auto* button = new Probe(0, 0, 30, 30);
    root.addChild(button);
    cDialogModalWindow dialog(&root, &host.window);
    platform::Script script;
    script
        .clickInWindow(-20, 10) // a press outside: no window there to take it
        .moveInWindow(5, 5)
        .press(platform::MouseButton::right)
        .moveInWindow(-20, -30)
        .release(platform::MouseButton::right)
        .then([&] { dialog.close(); });
    dialog.open();
    ASSERT_EQ(button->count(evRightDown), 1);
    ASSERT_EQ(button->count(evRightUp), 1);
    // The coordinates are passed on as they are, negative ones included, and not moved to the
    // window's edge. That lets a button tell by contains() that the release fell outside it.
    EXPECT_EQ(button->last(evRightUp)->x, -20);
    EXPECT_EQ(button->last(evRightUp)->y, -30);
    EXPECT_FALSE(button->contains(button->last(evRightUp)->x, button->last(evRightUp)->y));
}
