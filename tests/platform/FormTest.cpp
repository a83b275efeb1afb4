/*
 * Drives forms and dialogs from code and checks what they show and answer. Form tests queue steps
 * in a Script first and then make the show call, which returns only once the form is answered, so
 * checks on the open form sit inside the queued steps. Control tests skip the Script: they build a
 * dialog from a template and call press, release, typing and paint functions on it directly. The
 * window system is shared state, so the fixture resets it around each test.
 */
#include "platform/Form.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Surface.h"
#include "platform/Utf.h"
#include "platform/Window.h"
#include "platform/WindowSetup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

using namespace platform;

namespace {

class Forms : public ::testing::Test {
protected:
    // The reset runs on both sides of a test because a failed ASSERT returns early and skips the
    // destroyWindow at the test's end.
    void SetUp() override { resetWindowSystem(); }
    void TearDown() override { resetWindowSystem(); }
};

// A copy of the dialog's control; one with id 0 when there is none.
ControlInfo control(WindowHandle dialog, int id) {
    for (const ControlInfo& c : dialogControls(dialog))
        if (c.id == id) return c;
    return ControlInfo{};
}

// The result is in the same dialog coordinates as the control's rectangle, which is what the press
// and release calls take. Halves are cut off: edges 10 and 31 give 20, still inside.
Point centre(const Rect& r) {
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string workingFolder() {
    char buffer[PATH_MAX + 1] = {};
    // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    return std::string(buffer) + "/";
}

// A control of a template, in dialog units.
DialogItem item(int id, uint16_t atom, uint32_t style, int x, int y, int cx, int cy,
                const std::u16string& text = u"") {
    DialogItem out;
    out.id = id;
    out.classAtom = atom;
    out.style = style;
    out.x = x;
    out.y = y;
    out.cx = cx;
    out.cy = cy;
    out.text = text;
    return out;
}

// A dialog of 200 x 100 units with the controls, sent init but not shown.
WindowHandle dialogWith(const std::vector<DialogItem>& items, WindowProc proc = nullptr) {
    // The dialog is built through the written bytes, so these tests exercise the writer as well.
    // The bytes are freed on return while the dialog lives on, so it must not keep pointers into
    // them.
    DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    t.items = items;
    const auto bytes = writeDialogTemplate(t);
    return createDialog(bytes.data(), bytes.size(), nullptr, proc, 0);
}

} // namespace

TEST(DialogTemplateWriter, WrittenTemplatesParseBack) {
    DialogTemplate t;
    t.style = 0x80C80880;
    // A negative coordinate shows whether the sign survives: -3 read back as an unsigned 16-bit
    // number would be 65533.
    t.x = -3;
    t.y = 4;
    t.cx = 167;
    t.cy = 62;
    t.title = u"Caption \u00e9";
    // 3 units of text: the next item has to be realigned.
    const DialogItem atom = item(42, classEdit, 0x50810000, 15, 14, 138, 12, u"odd");
    DialogItem named;
    named.id = 7;
    named.className = u"Custom";
    t.items = {atom, named};
    const std::vector<uint8_t> bytes = writeDialogTemplate(t);
    DialogTemplate back;
    ASSERT_TRUE(parseDialogTemplate(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.style, t.style);
    EXPECT_EQ(back.x, -3);
    EXPECT_EQ(back.cy, 62);
    EXPECT_EQ(back.title, t.title);
    // ASSERT, because the lines below index both items.
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].id, 42);
    EXPECT_EQ(back.items[0].classAtom, classEdit);
    EXPECT_EQ(back.items[0].cx, 138);
    EXPECT_EQ(back.items[0].text, u"odd");
    EXPECT_EQ(back.items[1].className, u"Custom");
    EXPECT_EQ(back.items[1].text, u"");
    // Every byte is needed.
    EXPECT_FALSE(parseDialogTemplate(bytes.data(), bytes.size() - 1, back));
}

// Which button or key ends a message box, and what it answers.
TEST_F(Forms, MessageBoxesAnswerByTheirButtonsAndKeys) {
    struct Case {
        const char* name;
        unsigned flags;
        std::function<void(Script&)> act;
        int answer;
    };
    // The action only queues its step; it runs once the box is open. Escape answers Cancel where
    // there is such a button, and OK where OK is the only one.
    const Case cases[] = {
        {"Enter", boxOk, [](Script& s) { s.key(key::enter); }, answerOk},
        {"Escape without Cancel", boxOk | boxIconError, [](Script& s) { s.key(key::escape); },
         answerOk},
        {"Escape", boxOkCancel, [](Script& s) { s.key(key::escape); }, answerCancel},
        {"the Cancel button", boxOkCancel, [](Script& s) { s.clickControl(commandCancel); },
         answerCancel},
        {"the OK button", boxOkCancel, [](Script& s) { s.clickControl(commandOk); }, answerOk},
    };
    for (const Case& c : cases) {
        Script script;
        WindowHandle box = nullptr;
        // The handle has to be taken while the box is open; after the answer it serves to check
        // that the box is gone.
        script.then([&] { box = activeWindow(); });
        c.act(script);
        EXPECT_EQ(showMessageForm(nullptr, "Two\nlines", "Title", c.flags), c.answer) << c.name;
        EXPECT_FALSE(isWindow(box)) << c.name;
        // Steps left over would mean that the box ended before the script did.
        EXPECT_EQ(script.remaining(), 0u) << c.name;
    }
}

TEST_F(Forms, AMessageBoxShowsItsTextAboveItsButtonsAndDisablesItsOwner) {
    // A template without controls is enough for a window that only has to own the box.
    const auto empty = writeDialogTemplate(DialogTemplate{});
    const WindowHandle owner = createDialog(empty.data(), empty.size(), nullptr, nullptr, 0);
    Script script;
    script.then([&] {
        const WindowHandle box = activeWindow();
        EXPECT_EQ(windowTitle(box), u"A title");
        EXPECT_EQ(windowOwner(box), owner);
        EXPECT_FALSE(isEnabled(owner));
        const ControlInfo text = control(box, 101);
        // A failed ASSERT leaves only this lambda; the Enter queued below still ends the box, so
        // the test cannot hang on it.
        ASSERT_EQ(text.id, 101);
        EXPECT_EQ(text.classAtom, classStatic);
        EXPECT_EQ(text.text, u"first line\nsecond, longer line of the message");
        // Two lines of text fit; the buttons lie below them, inside the box, OK left of Cancel.
        EXPECT_GE(text.rect.bottom - text.rect.top, 24);
        const ControlInfo ok = control(box, commandOk);
        const ControlInfo cancel = control(box, commandCancel);
        Rect r;
        windowRect(box, r);
        EXPECT_GE(ok.rect.top, text.rect.bottom);
        EXPECT_LT(ok.rect.right, cancel.rect.left);
        // Control rectangles count from the dialog's corner, so they are compared with the box's
        // width and height and not with its right and bottom edges.
        EXPECT_LE(cancel.rect.right, r.right - r.left);
        EXPECT_LE(cancel.rect.bottom, r.bottom - r.top);
        // The focus on OK is also where the Enter queued below lands.
        EXPECT_EQ(focusedControl(box), commandOk);
    });
    script.key(key::enter);
    EXPECT_EQ(showMessageForm(owner, "first line\nsecond, longer line of the message", "A title",
                              boxOkCancel),
              answerOk);
    EXPECT_TRUE(isEnabled(owner));
    destroyWindow(owner);
}

TEST_F(Forms, APathFormStartsInTheWorkingFolderAndAnswersTheLineOnOk) {
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    {
        Script script;
        script
            .then([&] {
                EXPECT_EQ(windowTitle(activeWindow()), u"Save As");
                // The path line is found through the focus, so this also checks that the user can
                // type at once.
                const ControlInfo line = control(activeWindow(), focusedControl(activeWindow()));
                EXPECT_EQ(line.classAtom, classEdit);
                EXPECT_EQ(utf16ToUtf8(line.text), workingFolder());
            })
            .then([] {
                // With true the call removes one character before the caret and the text given is
                // not inserted: the x never shows up in the answer.
                typeInFocusedEdit(activeWindow(), u"x", true); // the folder's slash goes
                typeInFocusedEdit(activeWindow(), u"/preset \u00e9.zan", false);
            })
            .key(key::enter);
        const std::string folder = workingFolder();
        EXPECT_EQ(showPathForm(request),
                  folder.substr(0, folder.size() - 1) + "/preset \xc3\xa9.zan");
    }
    // The title tells the kind of file too, with its pattern when the description leaves it out.
    request.kind = FileDialogKind::open;
    // The title is taken from the first filter. "Pictures" does not mention its pattern, so "
    // (*.png)" is added to it.
    request.filters = {{"Pictures", "*.png"}, {"zan filterfiles {*.zan}", "*.zan"}};
    Script script;
    script.then([] { EXPECT_EQ(windowTitle(activeWindow()), u"Open: Pictures (*.png)"); })
        .key(key::escape);
    EXPECT_EQ(showPathForm(request), std::nullopt);
}

// Pointer and keys on the controls of a template dialog, as a display delivers them.
TEST_F(Forms, ButtonsClickOnAReleaseOverThemAndEditLinesTakeTheFocusAndTyping) {
    std::vector<std::pair<int, int>> commands; // id, notification
    // The window procedure is a lambda without captures, so it can reach this test's vector only
    // through a static pointer. The pointer is set before the dialog exists, and the dialog is
    // destroyed before the vector goes.
    static std::vector<std::pair<int, int>>* log;
    log = &commands;
    const WindowHandle dialog =
        dialogWith({item(7, classButton, styleTabStop, 10, 40, 100, 12),
                    item(42, classEdit, 0, 10, 10, 100, 12)},
                   [](WindowHandle, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
                       // A command packs the control's id and its notification into wParam; both
                       // are unpacked so that a wrong sender shows as well as a wrong event.
                       if (m == Message::command)
                           log->push_back({commandId(wParam), commandNotification(wParam)});
                       return 0;
                   });
    showWindow(dialog, true);
    const Point onButton = centre(control(dialog, 7).rect);
    const Point onEdit = centre(control(dialog, 42).rect);
    EXPECT_EQ(controlAt(dialog, onButton), 7);
    // 0 stands for no control at that point, so no control that is to be found this way may have
    // the id 0.
    EXPECT_EQ(controlAt(dialog, Point{0, 0}), 0);

    // The button is focused first; typing goes nowhere.
    EXPECT_FALSE(typeInFocusedEdit(dialog, u"a", false));
    // Three releases but a single click: the first is off the button, the second completes a press
    // on it, and the third has no press before it.
    pressControl(dialog, onButton);
    releaseControl(dialog, Point{0, 0}); // released beside it: no click
    pressControl(dialog, onButton);
    releaseControl(dialog, onButton);
    releaseControl(dialog, onButton); // a release without a press
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{7, notifyClicked}}));
    commands.clear();

    // The edit has no tab stop, yet a press on it still moves the focus there.
    pressControl(dialog, onEdit);
    releaseControl(dialog, onEdit);
    EXPECT_EQ(focusedControl(dialog), 42);
    EXPECT_TRUE(typeInFocusedEdit(dialog, u"ab\U0001F600", false));
    // U+1F600 takes two UTF-16 units, so the text is four units long here. Removing a single unit
    // would leave half a pair behind; the text has to go from four units to two.
    EXPECT_TRUE(typeInFocusedEdit(dialog, u"", true)); // the pair goes as one
    EXPECT_EQ(control(dialog, 42).text, u"ab");
    // One notification for each typing call, not for each character: the first call typed three
    // characters and the second removed one.
    EXPECT_EQ(commands,
              (std::vector<std::pair<int, int>>{{42, notifyTextChanged}, {42, notifyTextChanged}}));
    commands.clear();

    // A disabled dialog takes nothing.
    enableWindow(dialog, false);
    pressControl(dialog, onButton);
    releaseControl(dialog, onButton);
    EXPECT_FALSE(typeInFocusedEdit(dialog, u"c", false));
    EXPECT_TRUE(commands.empty());
    destroyWindow(dialog);
}

TEST_F(Forms, ControlsArePaintedOnTheDialogsSurface) {
    const WindowHandle dialog =
        dialogWith({item(42, classEdit, styleTabStop, 10, 10, 100, 14, u"text"),
                    item(1, classButton, styleDefaultButton, 10, 40, 100, 14, u"OK")});
    // The dialog was never shown, so painting is asked for directly before the surface is read.
    paintControls(dialog);
    const Surface& s = *windowSurface(dialog);
    const Rect e = control(dialog, 42).rect;
    const Rect b = control(dialog, 1).rect;
    const Pixel face = makePixel(240, 240, 240);
    // This point lies outside both controls, so it shows the dialog's own background.
    EXPECT_EQ(s.pixel(2, 2), face);
    // Taken near the right end, which the short text at the left does not reach.
    EXPECT_EQ(s.pixel(e.right - 2, e.top + 2), makePixel(255, 255, 255)); // paper
    EXPECT_EQ(s.pixel(e.left, e.top), makePixel(0, 96, 192));             // the focus
    // One pixel in is still border on a default button; three pixels in is its face.
    EXPECT_EQ(s.pixel(b.left + 1, b.top + 1), makePixel(120, 120, 120));  // default: 2 wide
    EXPECT_EQ(s.pixel(b.left + 3, b.top + 3), makePixel(225, 225, 225));
    // The edit's text and caret are inked.
    int ink = 0;
    // The one-pixel border is left out, so the count holds only what is drawn inside the edit.
    for (int y = e.top + 1; y < e.bottom - 1; ++y)
        for (int x = e.left + 1; x < e.right - 1; ++x) ink += s.pixel(x, y) == 0;
    EXPECT_GT(ink, 20);
    destroyWindow(dialog);
}

// The colour form: its entries start at the colour, the swatch follows what is typed, OK takes
// the entries, an entry that holds no number from 0 to 255 is said and the form stays; Cancel
// and a close request give nothing.
TEST_F(Forms, AColourFormAnswersItsEntriesOnOkAndNothingOnCancel) {
    const ColorPickRequest request{Rgb{220, 140, 20}, "Colour", nullptr};
    // Finds the nth edit line in control order, so rows 0, 1 and 2 are red, green and blue
    // whatever their ids are. The counter moves only on edits, because && skips it for other
    // controls. Each call reads the controls afresh, since the result is a copy that does not
    // follow later typing.
    const auto entry = [](int row) {
        int seen = 0;
        for (const ControlInfo& c : dialogControls(activeWindow()))
            if (c.classAtom == classEdit && seen++ == row) return c;
        return ControlInfo{};
    };
    // The swatch is recognised by its text, a # and six hex digits. The length is tested first, so
    // an empty text is never indexed.
    const auto swatch = [] {
        for (const ControlInfo& c : dialogControls(activeWindow()))
            if (c.classAtom == classStatic && c.text.size() == 7 && c.text[0] == u'#') return c;
        return ControlInfo{};
    };
    {
        Script script;
        script.then([&] {
            EXPECT_EQ(windowTitle(activeWindow()), u"Colour");
            EXPECT_EQ(entry(0).text, u"220");
            EXPECT_EQ(entry(1).text, u"140");
            EXPECT_EQ(entry(2).text, u"20");
            // In hex 220 is DC, 140 is 8C and 20 is 14.
            EXPECT_EQ(swatch().text, u"#DC8C14");
            EXPECT_EQ(focusedControl(activeWindow()), entry(0).id);
        });
        // Here true replaces the whole entry: 220 becomes 10, not 22010. While blue holds 300 the
        // swatch keeps the last colour that could be read, with 30 (1E) for blue.
        script.then([&] { injectTyping(entry(0).id, u"10", true); })
            .then([&] { injectTyping(entry(2).id, u"300", true); })
            // Typed a digit at a time: 3 and 30 are colours, 300 is none.
            .then([&] { EXPECT_EQ(swatch().text, u"#0A8C1E"); })
            .clickControl(commandOk)
            .then([&] {
                // The complaint is recorded by the script and does not have to be answered by a
                // step. The form is still open afterwards, with the focus on the entry to correct.
                ASSERT_EQ(script.boxes().size(), 1u);
                EXPECT_EQ(script.boxes()[0].text, "Blue: give a whole number from 0 to 255.");
                EXPECT_EQ(focusedControl(activeWindow()), entry(2).id);
                injectTyping(entry(2).id, u"40", true);
            })
            .then([&] { EXPECT_EQ(swatch().text, u"#0A8C28"); })
            .key(key::enter);
        EXPECT_EQ(showColorForm(request), std::optional<Rgb>(Rgb{10, 140, 40}));
        EXPECT_EQ(script.remaining(), 0u);
    }
    for (const char* how : {"Cancel", "Escape", "close"}) {
        SCOPED_TRACE(how);
        Script script;
        // An entry is changed first, so that an answer carrying the edited colour, or the one the
        // form started with, would be noticed.
        script.then([&] { injectTyping(entry(1).id, u"0", true); });
        if (std::string(how) == "Cancel") script.clickControl(commandCancel);
        if (std::string(how) == "Escape") script.key(key::escape);
        if (std::string(how) == "close") script.then([] { requestClose(activeWindow()); });
        EXPECT_EQ(showColorForm(request), std::nullopt);
    }
}
