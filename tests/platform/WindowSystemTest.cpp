/*
 * Drives a simulated window system without a display and checks which messages reach which window,
 * in what order and with what effect. Windows are built from template bytes made here, and the
 * shared recorder logs their messages and answers them through the test's current reaction. Input
 * comes from a Script or a display backend, and is taken either by running the script to its end
 * or by a modal loop that asks for it when idle. The window system, the log and the reaction are
 * global, so the fixture resets them around each test. Creating and showing a window also brings
 * messages, so tests that count them first pump the queue and clear the log.
 */
#include "Recorder.h"
#include "platform/Cursor.h"
#include "platform/DialogTemplate.h"
#include "platform/DisplayBackend.h"
#include "platform/MessageBox.h"
#include "platform/Png.h"
#include "platform/Script.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/WindowControl.h"
#include "platform/WindowSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using namespace windowtest;

namespace {

// One control for a test template. Its place and size are not part of it, since dialogBytes gives
// all controls the same ones.
struct ItemSpec {
    int id;
    uint16_t atom;
    uint32_t style;
    std::u16string text;
};

// Low byte first, so 0x1234 becomes 34 12. Bits above the sixteenth are dropped, which also lets
// negative numbers pass as their 16-bit form.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, which together with put16 gives 0x11223344 as 44 33 22 11.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The closing zero is written for an empty text too, so an absent title still takes two bytes.
void putText(std::vector<uint8_t>& b, const std::u16string& s) {
    for (char16_t c : s) put16(b, c);
    put16(b, 0);
}

// Template bytes as the window system reads them; sizes in dialog units.
std::vector<uint8_t> dialogBytes(int cx, int cy, const std::u16string& title = u"",
                                 const std::vector<ItemSpec>& items = {}, uint32_t style = 0) {
    // The header is two 32-bit styles, the count of controls, four 16-bit numbers for place and
    // size, then menu, class and title. With an empty title it takes 24 bytes.
    std::vector<uint8_t> b;
    put32(b, style);
    put32(b, 0);
    put16(b, uint32_t(items.size()));
    for (int v : {0, 0, cx, cy}) put16(b, uint32_t(v));
    put16(b, 0); // menu
    put16(b, 0); // class
    putText(b, title);
    // Each control starts at a multiple of 4 from the start of the buffer. With the title "T" the
    // header is 26 bytes, so two zeros follow it. Nothing is padded after the last control, and so
    // each byte of the result is needed, which the test of damaged templates relies on.
    for (const ItemSpec& item : items) {
        while (b.size() % 4) b.push_back(0);
        put32(b, item.style);
        put32(b, 0);
        for (int v : {2, 3, 40, 10}) put16(b, uint32_t(v));
        put16(b, uint32_t(item.id));
        // This mark says that the class follows as a number and not as text.
        put16(b, 0xFFFF);
        put16(b, item.atom);
        putText(b, item.text);
        put16(b, 0);
    }
    return b;
}

// The recorder is a plain window procedure with no object of its own, so what it logs and how it
// reacts are kept in globals. A test that sets a reaction need not undo it.
class WindowSystem : public ::testing::Test {
protected:
    void SetUp() override {
        resetWindowSystem();
        logged.clear();
        reaction = nullptr;
    }
    // The reaction goes first. It often refers to local variables of the test body, which are gone
    // by now, so a message sent while the windows are being reset must not reach it.
    void TearDown() override {
        reaction = nullptr;
        resetWindowSystem();
    }

    // A shown modeless window at (x, y) of width x height pixels.
    WindowHandle window(int x, int y, int width, int height, WindowHandle owner = nullptr) {
        // Template sizes are in dialog units and would be scaled, so the window is made with size
        // 0 by 0 and then moved to exact pixels. It starts hidden and has to be shown.
        const auto bytes = dialogBytes(0, 0);
        const WindowHandle w = createDialog(bytes.data(), bytes.size(), owner, recorder, 0);
        EXPECT_NE(w, nullptr);
        moveWindow(w, x, y, width, height, false);
        showWindow(w, true);
        return w;
    }
};

} // namespace

TEST_F(WindowSystem, CreationSendsInitWithTheParameterAndParsesTheTemplate) {
    const auto bytes = dialogBytes(100, 40, u"Name",
                                   {{1, classButton, styleTabStop, u"OK"},
                                    {42, classEdit, styleTabStop, u"start"},
                                    {7, classButton, 0, u""}},
                                   styleCentred);
    const WindowHandle w = createDialog(bytes.data(), bytes.size(), nullptr, recorder, 1234);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].message, Message::init);
    EXPECT_EQ(logged[0].lParam, 1234);
    EXPECT_FALSE(isVisible(w));
    EXPECT_EQ(windowTitle(w), u"Name");
    Rect r;
    ASSERT_TRUE(windowRect(w, r));
    // Four units across make 6 pixels and eight units down make 13: 100 * 6 / 4 = 150 and 40 * 13
    // / 8 = 65.
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 65);
    EXPECT_EQ(r.left, (1024 - 150) / 2);
    const auto controls = dialogControls(w);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[1].id, 42);
    EXPECT_EQ(controls[1].classAtom, classEdit);
    EXPECT_EQ(controls[1].text, u"start");
    // The focus is set at creation, before the window is shown, and goes to the first control with
    // a tab stop.
    EXPECT_EQ(focusedControl(w), 1);
}

TEST_F(WindowSystem, DamagedTemplatesAndTheFailureSwitchCreateNothing) {
    const auto bytes = dialogBytes(10, 10, u"T", {{1, classButton, 0, u"OK"}});
    // Each shorter piece of the template must be refused, from no bytes at all up to all but the
    // last. The parser and the creation are both tried, and no window may have been told to build
    // itself.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        DialogTemplate parsed;
        EXPECT_FALSE(parseDialogTemplate(bytes.data(), n, parsed)) << n << " bytes";
        EXPECT_EQ(createDialog(bytes.data(), n, nullptr, recorder, 0), nullptr);
    }
    EXPECT_TRUE(logged.empty());
    setDialogCreationFails(true);
    // The error is emptied first, so a text found afterwards must come from the creation that
    // fails here.
    setLastError("");
    EXPECT_EQ(createDialog(bytes.data(), bytes.size(), nullptr, recorder, 0), nullptr);
    EXPECT_FALSE(lastErrorText().empty());
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), 0);
    EXPECT_TRUE(logged.empty());
}

TEST_F(WindowSystem, PointerInputGoesToTheTopmostWindowUnderThePointerOrTheCaptureOwner) {
    const WindowHandle a = window(100, 100, 200, 100);
    const WindowHandle b = window(400, 100, 200, 100);
    // The window takes the capture inside its own press and gives it up at the release, as a
    // control that is being dragged does.
    reaction = [](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        if (m == Message::leftDown) setCapture(w);
        if (m == Message::leftUp) releaseCapture();
        return 0;
    };
    pumpMessages();
    logged.clear();

    Script script;
    script.click(150, 120)
        .then([&] {
            EXPECT_EQ(messagesOf(a, {Message::leftDown, Message::leftUp}),
                      (std::vector<Message>{Message::leftDown, Message::leftUp}));
            const Logged* down = last(a, Message::leftDown);
            // Points arrive relative to the window's client area: 150 - 100 = 50 across and 120 -
            // 100 = 20 down.
            EXPECT_EQ(pointX(down->lParam), 50);
            EXPECT_EQ(pointY(down->lParam), 20);
        })
        .move(150, 120)
        .press()
        .move(450, 150) // over b, but a holds the capture
        .then([&] {
            EXPECT_EQ(captureOwner(), a);
            EXPECT_TRUE(messagesOf(b, {Message::mouseMove}).empty());
            const Logged* move = last(a, Message::mouseMove);
            // Still counted from a's corner although the pointer is over b: 450 - 100 = 350 and
            // 150 - 100 = 50.
            EXPECT_EQ(pointX(move->lParam), 350);
            EXPECT_EQ(pointY(move->lParam), 50);
        })
        .move(20, 30) // left of and above a: negative client coordinates
        .then([&] {
            const Logged* move = last(a, Message::mouseMove);
            EXPECT_EQ(pointX(move->lParam), -80);
            EXPECT_EQ(pointY(move->lParam), -70);
            // Each coordinate has 16 bits in lParam. Read without a sign, -80 becomes 65456, so
            // code that follows a drag has to use the signed reading.
            EXPECT_EQ(pointXUnsigned(move->lParam), 65536 - 80);
        })
        .release()
        .then([&] { EXPECT_EQ(pointX(last(a, Message::leftUp)->lParam), -80); })
        .move(450, 150)
        .then([&] { EXPECT_EQ(messagesOf(b, {Message::mouseMove}).size(), 1u); })
        .move(900, 700) // over no window at all
        .press()
        .release();
    script.runToEnd();
    EXPECT_EQ(captureOwner(), nullptr);
    // The two presses are the click and the later press over a. The last press, at (900, 700),
    // lies over no window and reaches neither.
    EXPECT_EQ(messagesOf(a, {Message::leftDown}).size(), 2u);
}

TEST_F(WindowSystem, SetCursorPrecedesUncapturedMovesOnly) {
    const WindowHandle a = window(0, 0, 100, 100);
    pumpMessages();
    logged.clear();
    Script script;
    script.move(10, 10)
        .then([&] {
            EXPECT_EQ(messagesOf(a, {Message::setCursor, Message::mouseMove}),
                      (std::vector<Message>{Message::setCursor, Message::mouseMove}));
            // The capture is taken between the two moves and the log is emptied with it, so the
            // check after the run sees the second move alone.
            setCapture(a);
            logged.clear();
        })
        .move(20, 20);
    script.runToEnd();
    EXPECT_EQ(messagesOf(a, {Message::setCursor, Message::mouseMove}),
              (std::vector<Message>{Message::mouseMove}));
}

TEST_F(WindowSystem, WindowsThatAppearUnderAStillPointerHearAMove) {
    Script script;
    script.move(50, 50);
    // The pointer is put at (50, 50) while no window exists. From here on it stays still, and the
    // moves counted below come from changes to the windows.
    script.runToEnd();
    const WindowHandle a = window(0, 0, 100, 100);
    pumpMessages();
    EXPECT_EQ(messagesOf(a, {Message::mouseMove}).size(), 1u);
    const WindowHandle b = window(40, 40, 20, 20);
    pumpMessages();
    EXPECT_EQ(messagesOf(b, {Message::mouseMove}).size(), 1u);
    destroyWindow(b);
    pumpMessages();
    // The log is not cleared in this test, so the counts add up: a hears one move when it appears
    // and a second when b, which covered (50, 50), is gone.
    EXPECT_EQ(messagesOf(a, {Message::mouseMove}).size(), 2u);
    moveWindow(a, 60, 60, 10, 10, true);
    pumpMessages();
    EXPECT_EQ(messagesOf(a, {Message::mouseMove}).size(), 2u); // no longer under the pointer
}

TEST_F(WindowSystem, ModalRunDisablesTheOwnerAndDropsItsInput) {
    // The owner fills the whole 1024 by 768 screen, so the click at (10, 10) surely falls on it
    // and beside the centred dialog.
    const WindowHandle owner = window(0, 0, 1024, 768);
    pumpMessages();
    WindowHandle dialog = nullptr;
    reaction = [&](WindowHandle w, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
        if (m == Message::init && w != owner) dialog = w;
        // Enter reaches the dialog as the OK command, not as a key. The value given to endModal is
        // what runModal returns.
        if (m == Message::command && w == dialog && commandId(wParam) == commandOk) endModal(w, 77);
        return 0;
    };
    const auto bytes = dialogBytes(100, 100, u"", {}, styleCentred);
    Script script;
    script
        .click(10, 10) // on the owner, outside the dialog
        .then([&] {
            EXPECT_FALSE(isEnabled(owner));
            EXPECT_EQ(activeWindow(), dialog);
            EXPECT_EQ(windowsTopFirst().front(), dialog);
            EXPECT_TRUE(messagesOf(owner, {Message::leftDown, Message::leftUp}).empty());
        })
        .key(key::enter);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 5), 77);
    EXPECT_FALSE(isWindow(dialog));
    EXPECT_TRUE(isEnabled(owner));
    EXPECT_EQ(activeWindow(), owner);
    EXPECT_EQ(messagesOf(dialog, {Message::init, Message::activate, Message::destroy}),
              (std::vector<Message>{Message::init, Message::activate, Message::destroy}));
    // Both steps were used up: the click on the disabled owner was taken from the script and
    // dropped, not kept for later.
    EXPECT_EQ(script.remaining(), 0u);
}

TEST_F(WindowSystem, ModalRunsNestAndEachReturnsItsOwnCode) {
    const auto bytes = dialogBytes(50, 50, u"", {}, styleCentred);
    std::vector<WindowHandle> dialogs;
    std::vector<intptr_t> innerCodes;
    reaction = [&](WindowHandle w, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
        if (m == Message::init) dialogs.push_back(w);
        // The inner run starts inside the outer dialog's message, so the outer loop stands still
        // until it returns while the inner loop takes the next steps of the same script. The first
        // entry is safe to read because init comes before any press.
        if (m == Message::leftDown && w == dialogs.front())
            innerCodes.push_back(runModal(bytes.data(), bytes.size(), w, recorder, 0));
        if (m == Message::command && commandId(wParam) == commandCancel)
            endModal(w, w == dialogs.front() ? 1 : 2);
        return 0;
    };
    Script script;
    script
        .clickInWindow(5, 5) // opens the inner dialog inside the press
        .then([&] {
            ASSERT_EQ(dialogs.size(), 2u);
            EXPECT_EQ(activeWindow(), dialogs[1]);
            EXPECT_FALSE(isEnabled(dialogs[0]));
        })
        .key(key::escape) // ends the inner run
        .then([&] {
            // The inner run has returned to the press handler by now, with the inner dialog's 2;
            // the outer 1 comes from the second Escape.
            EXPECT_EQ(innerCodes, std::vector<intptr_t>{2});
            EXPECT_TRUE(isEnabled(dialogs[0]));
            EXPECT_EQ(activeWindow(), dialogs[0]);
        })
        .key(key::escape);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), 1);
    EXPECT_TRUE(windowsTopFirst().empty());
}

TEST_F(WindowSystem, ExceptionsUnwindNestedRunsAndRestoreTheOwners) {
    const WindowHandle owner = window(0, 0, 300, 300);
    const auto bytes = dialogBytes(50, 50, u"", {}, styleCentred);
    std::vector<WindowHandle> dialogs;
    reaction = [&](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        if (m == Message::init) dialogs.push_back(w);
        if (m == Message::leftDown && w == dialogs.front())
            runModal(bytes.data(), bytes.size(), w, recorder, 0);
        // The exception passes through the inner run, the outer press handler and the outer run.
        // An ordinary letter is used because Enter and Escape would arrive as commands.
        if (m == Message::keyDown) throw std::runtime_error("handler failed");
        return 0;
    };
    Script script;
    script.clickInWindow(5, 5).key('X');
    EXPECT_THROW(runModal(bytes.data(), bytes.size(), owner, recorder, 0), std::runtime_error);
    ASSERT_EQ(dialogs.size(), 2u);
    for (WindowHandle d : dialogs) {
        EXPECT_FALSE(isWindow(d));
        // Exactly one destroy message each: unwinding must neither leave a dialog standing nor
        // destroy one twice.
        EXPECT_EQ(messagesOf(d, {Message::destroy}).size(), 1u);
    }
    EXPECT_TRUE(isEnabled(owner));
    EXPECT_EQ(activeWindow(), owner);
    // Nothing of the failed runs is left over: a new run works normally.
    reaction = [](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        if (m == Message::command) endModal(w, 9);
        return 0;
    };
    // The same script goes on after the exception, since its earlier steps were taken before the
    // throw.
    script.key(key::enter);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 0), 9);
}

TEST_F(WindowSystem, AScriptThatRunsOutWhileAModalLoopWaitsIsAnError) {
    const WindowHandle owner = window(0, 0, 300, 300);
    const auto bytes = dialogBytes(50, 50);
    {
        Script script;
        // One move ends nothing. When the loop next has no message and the script no step, waiting
        // on would last for ever, so the run throws.
        script.move(1, 1);
        EXPECT_THROW(runModal(bytes.data(), bytes.size(), owner, recorder, 0), WindowSystemError);
    }
    EXPECT_TRUE(isEnabled(owner));
    EXPECT_EQ(windowsTopFirst().size(), 1u);
    // A loop that never settles is stopped too.
    reaction = [](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        // Each timer message posts the next, so the queue does not run empty and the loop does not
        // get to the point of asking for input.
        if (m == Message::timer || m == Message::init) post(w, Message::timer, 0, 0);
        return 0;
    };
    Script script;
    EXPECT_THROW(runModal(bytes.data(), bytes.size(), owner, recorder, 0), WindowSystemError);
}

// With no display and no script no input can ever come: a modal dialog no one could end is not
// made at all, and the run answers 0 as for a dialog that cannot be created.
TEST_F(WindowSystem, AModalDialogNoInputCouldEndIsNotShown) {
    const WindowHandle owner = window(0, 0, 300, 300);
    const auto bytes = dialogBytes(50, 50);
    // Making the owner was logged too, so the log is emptied to leave what the run alone brings.
    logged.clear();
    // The difference from the test before is that no Script exists here. Even an empty one counts
    // as a source of input and lets the dialog be made.
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 0), 0);
    EXPECT_TRUE(logged.empty()) << "no window was made, so none was told to build itself";
    EXPECT_EQ(windowsTopFirst().size(), 1u);
    EXPECT_TRUE(isEnabled(owner));
}

// A step after which the loop does not settle cannot be carried out: more keys than the loop
// dispatches without taking input, or a key after which the window keeps posting to itself.
// The test script raises the failure as the step's; the module's script records it so and
// cancels the dialog, or, when the loop still does not settle, leaves it to the loop's error.
TEST_F(WindowSystem, AStepAfterWhichTheLoopDoesNotSettleFailsAsThatStep) {
    const auto bytes = dialogBytes(50, 50);
    // One step with 300000 characters. The dialog has no edit control, so each of them becomes a
    // key press in the queue.
    const std::string ones(300000, '1');
    // Not the recorder: its log would hold every one of the messages.
    const WindowProc dialog = [](WindowHandle w, Message m, uintptr_t wParam,
                                 intptr_t) -> intptr_t {
        if (m == Message::command) endModal(w, intptr_t(commandId(wParam)));
        // The key B starts a chain of timer messages that keeps itself going, while A and 1 are
        // taken and do nothing.
        const bool startsPosting = m == Message::keyDown && wParam == 'B';
        if (startsPosting || m == Message::timer) post(w, Message::timer, 0, 0);
        return 0;
    };
    const std::string why = "line 3: the message loop does not settle";
    {
        Script script;
        script.key('A').atLine(3).typeText(ones).atLine(4).key(key::enter);
        try {
            runModal(bytes.data(), bytes.size(), nullptr, dialog, 0);
            ADD_FAILURE() << "the run ended";
        } catch (const WindowSystemError& e) {
            EXPECT_EQ(e.what(), why);
        }
    }
    {
        // A dialog that never settles from its start: no step of the script is to blame.
        const WindowProc flooding = [](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
            if (m == Message::init || m == Message::timer) post(w, Message::timer, 0, 0);
            return 0;
        };
        Script script;
        script.atLine(1).key(key::enter);
        try {
            runModal(bytes.data(), bytes.size(), nullptr, flooding, 0);
            ADD_FAILURE() << "the run ended";
        } catch (const WindowSystemError& e) {
            EXPECT_STREQ(e.what(),
                         "the message loop does not settle, before the script's first step");
        }
    }
    const struct {
        std::string step;
        bool cancelled; // else the loop's error ends the run
    } cases[] = {{"type " + ones, true}, {"key B", false}};
    const WindowControl& control = *TintoraWindowControl();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.substr(0, 10));
        const std::string text = "key A\n\n" + c.step + "\nkey Enter\n";
        char error[128] = "";
        ASSERT_EQ(control.installScript(text.c_str(), "", error, sizeof error), 0) << error;
        try {
            // After the long typing the queue can still be worked off, so cancelling ends the
            // dialog with the cancel code. After B the posting goes on, and the run ends with the
            // loop's error.
            EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, dialog, 0), commandCancel);
            EXPECT_TRUE(c.cancelled);
        } catch (const WindowSystemError& e) {
            EXPECT_FALSE(c.cancelled) << e.what();
        }
        char message[128] = "";
        int32_t lineLeft = 0;
        EXPECT_EQ(control.scriptEnding(message, sizeof message, &lineLeft), scriptStepFailed);
        EXPECT_EQ(message, why);
        EXPECT_EQ(lineLeft, 4);
        control.removeScript();
        EXPECT_TRUE(windowsTopFirst().empty());
    }
}

TEST_F(WindowSystem, EndingTheRunDuringInitSkipsTheLoop) {
    reaction = [](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        // The run is ended before its loop begins, so the script may stay empty. The dialog is
        // still destroyed, and its code is returned as from any other run.
        if (m == Message::init) endModal(w, 3);
        return 0;
    };
    const auto bytes = dialogBytes(50, 50);
    Script script; // input could come, but none is needed
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), 3);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().message, Message::destroy);
}

TEST_F(WindowSystem, QueuedInputComesBeforePaintsAndPaintsBeforeTimers) {
    const WindowHandle a = window(0, 0, 100, 100);
    pumpMessages();
    logged.clear();
    // The causes are set up against the order in which they must arrive: timer, then paint, then
    // input. The order in the log therefore comes from the loop and not from these calls.
    setTimer(a, 1, 10);
    advanceClock(10);
    invalidate(a, nullptr);
    post(a, Message::keyDown, 65, 0);
    injectMove(Point{5, 5});
    pumpMessages();
    EXPECT_EQ(messagesOf(a, {Message::keyDown, Message::mouseMove, Message::paint, Message::timer}),
              (std::vector<Message>{Message::keyDown, Message::mouseMove, Message::paint,
                                    Message::timer}));
}

TEST_F(WindowSystem, TimersFireInOrderOfDueTimeAndDieWithTheirWindow) {
    const WindowHandle a = window(0, 0, 10, 10);
    const WindowHandle b = window(20, 0, 10, 10);
    pumpMessages();
    logged.clear();
    setTimer(a, 1, 100);
    setTimer(b, 2, 30);
    setTimer(a, 3, 30); // same due time as b's: set later, fires later
    advanceClock(29);
    pumpMessages();
    EXPECT_TRUE(logged.empty());
    // The clock now stands at 29 + 71 = 100. The 30 ms timers have missed several periods but owe
    // one message each, ordered by their first due time: b's and a's at 30, then a's at 100.
    advanceClock(71); // both due; b's and a's 30 ms timers fell behind but fire once each
    pumpMessages();
    std::vector<std::pair<WindowHandle, uintptr_t>> fired;
    for (const Logged& l : logged)
        if (l.message == Message::timer) fired.emplace_back(l.window, l.wParam);
    EXPECT_EQ(fired, (std::vector<std::pair<WindowHandle, uintptr_t>>{{b, 2}, {a, 3}, {a, 1}}));
    EXPECT_EQ(clockMs(), 100u);
    logged.clear();
    killTimer(a, 3);
    destroyWindow(b);
    // Ten more periods of a's first timer pass and again bring a single message. The killed timer
    // and the one whose window is gone bring none.
    advanceClock(1000);
    pumpMessages();
    ASSERT_EQ(messagesOf(a, {Message::timer}).size(), 1u);
    EXPECT_EQ(last(a, Message::timer)->wParam, 1u);
    EXPECT_FALSE(setTimer(b, 2, 30));
}

TEST_F(WindowSystem, UpdateRegionsCollectRectanglesAndPaintingValidates) {
    const WindowHandle a = window(0, 0, 100, 100);
    pumpMessages();
    logged.clear();
    std::vector<std::size_t> painted;
    reaction = [&](WindowHandle w, Message m, uintptr_t, intptr_t) -> intptr_t {
        // beginPaint hands over the region to be painted and also validates it. The count is taken
        // from its result because the window's own region is empty afterwards.
        if (m == Message::paint) painted.push_back(beginPaint(w).rects().size());
        return 0;
    };
    // The last rectangle reaches beyond the window. Clipped, it is (0, 0, 5, 5), which the first
    // one holds already, so three rectangles remain.
    const Rect parts[] = {{0, 0, 10, 10}, {50, 0, 60, 10}, {0, 50, 10, 60}, {-20, -20, 5, 5}};
    for (const Rect& r : parts) invalidate(a, &r);
    EXPECT_EQ(updateRegion(a).kind(), RegionKind::complex);
    EXPECT_EQ(updateRegion(a).rects().size(), 3u); // the last one lies in the first after clipping
    updateWindow(a);                               // paints now, without the loop
    EXPECT_EQ(painted, std::vector<std::size_t>{3});
    EXPECT_TRUE(updateRegion(a).isEmpty());
    pumpMessages();
    EXPECT_EQ(painted.size(), 1u);
    // A hidden window keeps its region until it is shown.
    showWindow(a, false);
    invalidate(a, nullptr);
    pumpMessages();
    EXPECT_EQ(painted.size(), 1u);
    showWindow(a, true);
    pumpMessages();
    // The 1 is the whole window as one rectangle, collected while it was hidden and painted once
    // it was shown.
    EXPECT_EQ(painted, (std::vector<std::size_t>{3, 1}));
    // A window that does not paint is validated anyway.
    reaction = nullptr;
    invalidate(a, nullptr);
    pumpMessages();
    EXPECT_TRUE(updateRegion(a).isEmpty());
}

TEST_F(WindowSystem, KeysBecomeCommandsInDialogsAndTypingNotifiesPerCharacter) {
    const auto bytes = dialogBytes(100, 50, u"Slot",
                                   {{1, classButton, styleTabStop, u"OK"},
                                    {2, classButton, styleTabStop, u"Cancel"},
                                    {42, classEdit, styleTabStop, u"old"}});
    const WindowHandle d = createDialog(bytes.data(), bytes.size(), nullptr, recorder, 0);
    showWindow(d, true);
    pumpMessages();
    logged.clear();
    // The steps take each way a key can go: Enter and Escape become the commands OK and Cancel,
    // the number key stays a key, and Tab moves the focus. Typing replaces the field's old text
    // and sends one change for each character, so the two bytes of the accented letter count once.
    Script script;
    script.key(key::enter)
        .key(key::escape)
        .key(key::numpad0 + 7)
        .key(key::tab)
        .type(42, "ab\xC3\xA9")
        .clickControl(2);
    script.runToEnd();
    std::vector<std::pair<Message, uintptr_t>> got;
    for (const Logged& l : logged)
        if (l.message == Message::command || l.message == Message::keyDown ||
            l.message == Message::nextControl)
            got.emplace_back(l.message, l.wParam);
    const std::vector<std::pair<Message, uintptr_t>> expected = {
        {Message::command, makeCommand(commandOk, notifyClicked)},
        {Message::command, makeCommand(commandCancel, notifyClicked)},
        {Message::keyDown, uintptr_t(key::numpad0 + 7)},
        {Message::nextControl, 0},
        {Message::command, makeCommand(42, notifyTextChanged)},
        {Message::command, makeCommand(42, notifyTextChanged)},
        {Message::command, makeCommand(42, notifyTextChanged)},
        {Message::command, makeCommand(2, notifyClicked)},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(focusedControl(d), 2); // Tab moved on from the first control
    char16_t buffer[3];
    // The size includes the closing zero: a buffer of 3 holds two characters, and the number
    // returned is what was copied, not the length of the whole text.
    EXPECT_EQ(controlText(d, 42, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    char16_t whole[16];
    EXPECT_EQ(controlText(d, 42, whole, 16), 3);
    EXPECT_EQ(std::u16string(whole), u"ab\u00E9");
    EXPECT_EQ(controlText(d, 99, whole, 16), 0);
    Script wrong;
    wrong.type(99, "x");
    // Typing into a control that no window has fails the step with an error and does not pass
    // silently.
    EXPECT_THROW(wrong.runToEnd(), WindowSystemError);
}

TEST_F(WindowSystem, KeyCharacters) {
    // A key that types nothing gives 0. Tab is one of these although it has a key code, while
    // Backspace, Enter and Escape give their control characters. 58 is the code just after '9'.
    const std::pair<int, int> table[] = {
        {'0', '0'},
        {'9', '9'},
        {'A', 'A'},
        {'Z', 'Z'},
        {key::space, ' '},
        {key::period, '.'},
        {key::comma, ','},
        {key::minus, '-'},
        {key::numpad0, '0'},
        {key::numpad0 + 9, '9'},
        {key::decimal, '.'},
        {key::subtract, '-'},
        {key::backspace, 8},
        {key::enter, 13},
        {key::escape, 27},
        {key::tab, 0},
        {58, 0},
        {112, 0},
    };
    for (const auto& [code, ch] : table) EXPECT_EQ(keyToChar(code), ch) << code;
}

TEST_F(WindowSystem, InputToADisabledWindowIsDropped) {
    const WindowHandle a = window(0, 0, 100, 100);
    pumpMessages();
    // Disabled before the log is cleared, so a message about the change itself would not count.
    // After that neither the pointer nor the key may leave a trace.
    enableWindow(a, false);
    logged.clear();
    Script script;
    script.click(10, 10).key('A');
    script.runToEnd();
    EXPECT_TRUE(logged.empty());
}

TEST_F(WindowSystem, DestroyingAnOwnerDestroysWhatItOwnsFirst) {
    const WindowHandle owner = window(0, 0, 100, 100);
    const WindowHandle owned = window(10, 10, 20, 20, owner);
    logged.clear();
    setCapture(owned);
    destroyWindow(owner);
    EXPECT_FALSE(isWindow(owned));
    EXPECT_EQ(captureOwner(), nullptr);
    // Nothing is pumped here, so the destroy messages are sent directly and not queued. There are
    // two and no more: the owned window's first, while its owner still stands, and losing the
    // capture adds none.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].window, owned);
    EXPECT_EQ(logged[1].window, owner);
    EXPECT_FALSE(destroyWindow(owner));
}

TEST_F(WindowSystem, ScreenMonitorAndTaskbar) {
    const WindowHandle a = window(0, 0, 10, 10);
    EXPECT_EQ(screenWidth(), 1024);
    EXPECT_EQ(screenHeight(), 768);
    Rect r;
    EXPECT_FALSE(taskbarRect(r));
    setScreenSize(1280, 1024);
    const Rect bar{0, 994, 1280, 1024};
    setTaskbar(&bar);
    ASSERT_TRUE(taskbarRect(r));
    EXPECT_EQ(r.top, 994);
    const MonitorHandle m = monitorFromWindow(a);
    ASSERT_TRUE(monitorRect(m, r));
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
    // The monitor handle was taken while the service was there. Once it is gone, even that earlier
    // handle gets no rectangle.
    setMonitorServiceAvailable(false);
    EXPECT_EQ(monitorFromWindow(a), nullptr);
    EXPECT_FALSE(monitorRect(m, r));
}

TEST_F(WindowSystem, TheScreenShowsVisibleWindowsInZOrder) {
    const WindowHandle bottom = window(0, 0, 20, 20);
    const WindowHandle top = window(10, 10, 20, 20);
    // The two windows overlap from (10, 10) to (20, 20), so the pixel at (15, 15) shows which is
    // on top, while (5, 5) belongs to the lower one alone.
    windowSurface(bottom)->fillRect(Rect{0, 0, 20, 20}, makePixel(255, 0, 0));
    windowSurface(top)->fillRect(Rect{0, 0, 20, 20}, makePixel(0, 0, 255));
    Surface screen = composeScreen();
    EXPECT_EQ(screen.pixel(5, 5), makePixel(255, 0, 0));
    EXPECT_EQ(screen.pixel(15, 15), makePixel(0, 0, 255));
    activateWindow(bottom);
    // The picture is a copy made at the time of the call, so it is composed again after each
    // change of order.
    screen = composeScreen();
    EXPECT_EQ(screen.pixel(15, 15), makePixel(255, 0, 0));
    showWindow(bottom, false);
    EXPECT_EQ(composeScreen().pixel(15, 15), makePixel(0, 0, 255));
}

TEST_F(WindowSystem, CursorsByNameAndTheWindowsOwnCursor) {
    EXPECT_EQ(cursorName(currentCursor()), "arrow");
    EXPECT_EQ(loadCursor(thisModule(), "NO_SUCH_CURSOR"), nullptr);
    EXPECT_FALSE(destroyCursor(arrowCursor()));
    const WindowHandle a = window(0, 0, 100, 100);
    setCursor(nullptr);
    EXPECT_EQ(cursorName(currentCursor()), "");
    Script script;
    script.move(5, 5);
    script.runToEnd(); // the recorder leaves set-cursor to the system: the window's arrow
    EXPECT_EQ(currentCursor(), arrowCursor());
    // A window without a cursor of its own lets the next move over it set none. The change shows
    // only after that move.
    setWindowCursor(a, nullptr);
    script.move(6, 6);
    script.runToEnd();
    EXPECT_EQ(currentCursor(), nullptr);
}

TEST_F(WindowSystem, ScriptAnswersMessageBoxesInOrderAndLogsThem) {
    Script script;
    script.answerBox(answerCancel);
    EXPECT_EQ(messageBox(nullptr, "first", "T1", boxOkCancel), answerCancel);
    // The one prepared answer is used up by the first box. The second gets OK, the only button it
    // has, and is logged all the same.
    EXPECT_EQ(messageBox(nullptr, "second", "T2", boxOk), answerOk);
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_EQ(script.boxes()[0].text, "first");
    EXPECT_EQ(script.boxes()[1].title, "T2");
}

TEST_F(WindowSystem, FileDialogsAreAnsweredFromTheScriptAndGetTheDefaultExtension) {
    FileDialogRequest save;
    save.kind = FileDialogKind::save;
    // Names and patterns alternate, each closed by a zero, and an empty text ends the list. sizeof
    // also counts the zero that the compiler adds, and that is this closing text.
    const char filter[] = "Presets\0*.preset\0All files\0*.*\0";
    save.filters = parseFileFilter(filter, sizeof filter);
    ASSERT_EQ(save.filters.size(), 2u);
    EXPECT_EQ(save.filters[1].second, "*.*");
    save.defaultExtension = "preset";
    EXPECT_FALSE(showFileDialog(save)); // no handler: cancelled
    Script script;
    script.answerFileDialog("/tmp/warm")
        .answerFileDialog("/tmp/dir.v2/cold.txt")
        .answerFileDialog(std::nullopt);
    // A folder, with or without its slash, gets no ending: it stays a folder for the caller to
    // refuse, never a hidden file inside it or a file beside it.
    script.answerFileDialog("/tmp/").answerFileDialog("/tmp").answerFileDialog("/nowhere/");
    // The name has no ending, so the default one is added. The next answer keeps its own .txt.
    EXPECT_EQ(showFileDialog(save), std::optional<std::string>("/tmp/warm.preset"));
    EXPECT_EQ(showFileDialog(save), std::optional<std::string>("/tmp/dir.v2/cold.txt"));
    EXPECT_FALSE(showFileDialog(save));
    EXPECT_EQ(showFileDialog(save), std::optional<std::string>("/tmp/"));
    // No slash marks this one as a folder: it is left alone because a folder stands there. For
    // /nowhere/ the slash is enough, though nothing stands there.
    EXPECT_EQ(showFileDialog(save), std::optional<std::string>("/tmp"));
    EXPECT_EQ(showFileDialog(save), std::optional<std::string>("/nowhere/"));
    EXPECT_FALSE(showFileDialog(save)); // no answers left
    // Six answered requests and one for which no answer was left. The request made before the
    // script existed is not among them.
    EXPECT_EQ(script.fileDialogs().size(), 7u);
    // A list without its closing empty text, or cut short, is read as far as it goes.
    EXPECT_EQ(parseFileFilter("A\0*.a\0B", 8).size(), 1u);
    EXPECT_TRUE(parseFileFilter(nullptr, 10).empty());
}

TEST_F(WindowSystem, ColourPickersAreAnsweredFromTheScriptOrKeepTheirColour) {
    const Rgb given{1, 2, 3};
    EXPECT_FALSE(pickColor(given)); // no handler: cancelled
    {
        Script script;
        script.answerColor(10, 200, 30).answerColorCancel().answerColor(-4, 300, 255);
        EXPECT_EQ(pickColor(given), std::optional<Rgb>(Rgb{10, 200, 30}));
        EXPECT_FALSE(pickColor(given));
        // The picker has no colour beyond the 8-bit range to offer.
        EXPECT_EQ(pickColor(given), std::optional<Rgb>(Rgb{0, 255, 255}));
        EXPECT_FALSE(pickColor(Rgb{4, 5, 6})); // no answers left
        // Each question is logged with the colour it was given, whether it was answered, cancelled
        // or found no answer left.
        ASSERT_EQ(script.colorPicks().size(), 4u);
        EXPECT_EQ(script.colorPicks()[0], given);
        EXPECT_EQ(script.colorPicks()[3], (Rgb{4, 5, 6}));
    }
    EXPECT_FALSE(pickColor(given)); // the script's handler went with it
}

TEST_F(WindowSystem, ADragMovesInStepsOfAtMostFourPixelsFromThePressToTheRelease) {
    const WindowHandle a = window(100, 100, 200, 100);
    std::vector<Point> moves;
    reaction = [&](WindowHandle w, Message m, uintptr_t, intptr_t lParam) -> intptr_t {
        if (m == Message::leftDown) {
            setCapture(w);
            // The list starts afresh at each press, so its first entry is the point of the press.
            moves = {Point{pointX(lParam), pointY(lParam)}};
            // A window appears over the pressed one: the drag keeps to the pressed window.
            window(0, 0, 50, 50);
        }
        if (m == Message::mouseMove && w == a && captureOwner() == a)
            moves.push_back(Point{pointX(lParam), pointY(lParam)});
        if (m == Message::leftUp) {
            releaseCapture();
            // The release is stored with its signs turned, so that (31, 1) appears as (-31, -1)
            // and cannot be taken for the last move.
            moves.push_back(Point{-pointX(lParam), -pointY(lParam)});
        }
        return 0;
    };
    pumpMessages();
    Script script;
    script.drag(10, 10, 31, 1);
    script.runToEnd();
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves.front().x, 10);
    EXPECT_EQ(moves.front().y, 10);
    EXPECT_EQ(moves.back().x, -31); // the release, at the end point
    EXPECT_EQ(moves.back().y, -1);
    moves.pop_back();
    // With steps of at most 4 pixels, 21 pixels need six of them, as five reach only 20. The point
    // of the press makes seven entries.
    EXPECT_EQ(moves.size(), 7u); // 21 pixels across: six steps
    EXPECT_EQ(moves.back().x, 31);
    EXPECT_EQ(moves.back().y, 1);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        EXPECT_LE(std::abs(moves[i].x - moves[i - 1].x), Script::maxDragStep) << i;
        EXPECT_LE(std::abs(moves[i].y - moves[i - 1].y), Script::maxDragStep) << i;
    }
    // A drag that does not move presses and releases at one place.
    moves.clear();
    // Script points are counted from the active window's corner. The window opened during the
    // first drag now stands in front, so a has to be activated again.
    activateWindow(a);
    script.drag(5, 6, 5, 6);
    script.runToEnd();
    EXPECT_EQ(moves.size(), 2u);
}

TEST_F(WindowSystem, TypedTextGoesIntoTheFocusedEditControlOrBecomesKeyPresses) {
    const auto bytes = dialogBytes(100, 50, u"Two fields",
                                   {{1, classButton, styleTabStop, u"OK"},
                                    {41, classEdit, styleTabStop, u"first"},
                                    {42, classEdit, styleTabStop, u"second"}});
    const WindowHandle d = createDialog(bytes.data(), bytes.size(), nullptr, recorder, 0);
    showWindow(d, true);
    // The number returned gives the length of the text, so the result does not depend on where a
    // zero stands in the buffer.
    const auto textOf = [d](int id) {
        char16_t buffer[32];
        const int n = controlText(d, id, buffer, 32);
        return std::u16string(buffer, std::size_t(n));
    };
    // Typing leaves the focus on the OK button, and so it takes two Tabs to reach the second
    // field. The first text typed into a field replaces what it held, and a text typed straight
    // after is added to it.
    Script script;
    // The focus is on the OK button: the first edit control is typed into.
    script.typeText("Warm")
        .typeText(" tones")
        .then([&] {
            EXPECT_EQ(textOf(41), u"Warm tones");
            EXPECT_EQ(textOf(42), u"second");
        })
        .key(key::tab)
        .key(key::tab) // on the second field now
        .typeText("cold")
        .then([&] { EXPECT_EQ(textOf(42), u"cold"); });
    script.runToEnd();

    // This window is in front now and has no edit control, so the same kind of step presses keys
    // instead. A small letter becomes its capital's key, as the expected list shows.
    const WindowHandle plain = window(0, 0, 100, 100);
    pumpMessages();
    logged.clear();
    script.typeText("a1 .,-+");
    script.runToEnd();
    std::vector<uintptr_t> keys;
    for (const Logged& l : logged)
        if (l.window == plain && l.message == Message::keyDown) keys.push_back(l.wParam);
    const std::vector<uintptr_t> expected = {'A',        '1',        key::space, key::period,
                                             key::comma, key::minus, key::add};
    EXPECT_EQ(keys, expected);

    // A character no key types fails the step, and nothing of it is typed.
    logged.clear();
    script.atLine(7).typeText("ab\xC3\xA9");
    try {
        script.runToEnd();
        ADD_FAILURE() << "the step did not fail";
    } catch (const WindowSystemError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "line 7: \"ab\xC3\xA9\" has a character that no key types");
    }
    // The whole text is checked before the first key is pressed, so not even the "ab" that could
    // be typed was sent.
    EXPECT_TRUE(messagesOf(plain, {Message::keyDown}).empty());
}

TEST_F(WindowSystem, TextAnswersFillAWaitingTextDialogAndPressOkOrCancel) {
    const auto bytes = dialogBytes(100, 50, u"Name",
                                   {{1, classButton, styleTabStop, u"OK"},
                                    {2, classButton, styleTabStop, u"Cancel"},
                                    {42, classEdit, styleTabStop, u"Slot 1"}});
    std::u16string field;
    reaction = [&](WindowHandle w, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
        if (m == Message::command && (commandId(wParam) == 1 || commandId(wParam) == 2)) {
            char16_t buffer[32];
            // The field is read before the run is ended, while the dialog is still there to be
            // asked.
            field = std::u16string(buffer, std::size_t(controlText(w, 42, buffer, 32)));
            endModal(w, intptr_t(commandId(wParam)));
        }
        return 0;
    };
    const WindowHandle owner = window(0, 0, 300, 300);
    pumpMessages();
    Script script;
    script.answerTextDialog("Warm tones").answerTextDialog(std::nullopt);
    // No steps are needed: the answers come first.
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 0), 1);
    EXPECT_EQ(field, u"Warm tones");
    // The empty answer presses Cancel and types nothing, so the field still holds the text of its
    // template.
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 0), 2);
    EXPECT_EQ(field, u"Slot 1");
    // A window without an edit control takes no answer.
    script.answerTextDialog("kept").key(key::escape);
    const auto plain = dialogBytes(50, 50);
    // This dialog passes the answer by and is ended by the Escape step. The answer "kept" stays
    // waiting and fills the next dialog that has an edit control.
    EXPECT_EQ(runModal(plain.data(), plain.size(), owner, recorder, 0), 2);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), owner, recorder, 0), 1);
    EXPECT_EQ(field, u"kept");
}

// Answers at their step (a script text's answer lines): a text dialog open already when the
// answer is given is worked by the steps; the answer serves the next one.
TEST_F(WindowSystem, AnAnswerAtItsStepServesOnlyATextDialogOpenedAfterIt) {
    const auto bytes = dialogBytes(100, 50, u"Name",
                                   {{1, classButton, styleTabStop, u"OK"},
                                    {2, classButton, styleTabStop, u"Cancel"},
                                    {42, classEdit, styleTabStop, u"Slot 1"}});
    std::vector<std::u16string> fields;
    reaction = [&](WindowHandle w, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
        if (m == Message::command && (commandId(wParam) == 1 || commandId(wParam) == 2)) {
            char16_t buffer[32];
            fields.emplace_back(buffer, std::size_t(controlText(w, 42, buffer, 32)));
            endModal(w, intptr_t(commandId(wParam)));
        }
        return 0;
    };
    Script script;
    // The first dialog is already open when the step with "Late" is taken, so the typing and Enter
    // work that dialog. "Late" then fills the second one as it opens, which needs no further
    // steps.
    script.answersAtTheirStep().answerTextDialog("Late").typeText("Early").key(key::enter);
    script.answerFileDialog("/tmp/answered");
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), 1);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), 1);
    EXPECT_EQ(fields, (std::vector<std::u16string>{u"Early", u"Late"}));
    // The file answer is a step not yet taken: a file dialog now gets none.
    EXPECT_EQ(showFileDialog(FileDialogRequest{}), std::nullopt);
    EXPECT_EQ(script.remaining(), 1u);
}

TEST_F(WindowSystem, ScreenshotsOfTheActiveWindowAndOfTheScreen) {
    // mkdtemp writes the name it chose over the six X, so this has to be an array that can be
    // changed.
    char folder[] = "/tmp/tintora-shots-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const WindowHandle a = window(10, 20, 30, 40);
    windowSurface(a)->fillRect(Rect{0, 0, 30, 40}, makePixel(200, 10, 20));
    pumpMessages();
    Script script;
    script.screenshot(dir + "/window.png").screenshotScreen(dir + "/screen.png");
    script.runToEnd();
    PngImage shot;
    std::string error;
    ASSERT_TRUE(readPng(dir + "/window.png", shot, error)) << error;
    EXPECT_EQ(shot.width, 30u);
    EXPECT_EQ(shot.height, 40u);
    EXPECT_EQ(shot.pixels[0], 200);
    ASSERT_TRUE(readPng(dir + "/screen.png", shot, error)) << error;
    EXPECT_EQ(shot.width, 1024u);
    // Three bytes to a pixel and 1024 pixels to a row: this is the green part of the pixel at (10,
    // 20), the window's upper left corner, which was filled with green 10.
    EXPECT_EQ(shot.pixels[(std::size_t(20) * 1024 + 10) * 3 + 1], 10);

    script.atLine(3).screenshot(dir + "/missing/x.png");
    EXPECT_THROW(script.runToEnd(), WindowSystemError);
    // The script goes on after its failed step. With the one window gone none is active, and the
    // next screenshot must fail under its own line number.
    destroyWindow(a);
    script.atLine(4).screenshot(dir + "/none.png");
    try {
        script.runToEnd();
        ADD_FAILURE() << "no window is active";
    } catch (const WindowSystemError& e) {
        EXPECT_EQ(std::string(e.what()), "line 4: no window is active for a screenshot");
    }
    std::filesystem::remove_all(dir);
}

// A display backend that logs what the window system tells it and feeds idle loops from a list.
struct LoggingBackend : DisplayBackend {
    // Installing the backend returns the one that was in use, and the destructor puts it back, so
    // the window system does not keep a pointer to an object that is gone.
    LoggingBackend() : previous(setDisplayBackend(this)) {}
    ~LoggingBackend() override { setDisplayBackend(previous); }
    // The loop calls this when it has nothing left to do. One step is carried out for each call,
    // and false says that no input can come any more.
    bool waitForInput() override {
        ++waits;
        if (steps.empty()) return false;
        auto step = std::move(steps.front());
        // The step is taken out of the list before it runs, so a step that waits or adds steps
        // itself does not meet its own entry again.
        steps.erase(steps.begin());
        step();
        return true;
    }
    void takeArrivedInput() override { ++takes; }
    void windowChanged(WindowHandle w) override { log.push_back({"changed", w}); }
    void windowDestroyed(WindowHandle w) override { log.push_back({"destroyed", w}); }
    void windowPainted(WindowHandle w) override { log.push_back({"painted", w}); }
    // The owner is asked for at the moment of the call, so taking the capture is logged under the
    // window and giving it up under none.
    void captureChanged() override { log.push_back({"capture", captureOwner()}); }
    void cursorChanged() override { log.push_back({pointerShown() ? "cursor" : "hidden", {}}); }
    // The log's entries for one window, or for none.
    std::vector<std::string> of(WindowHandle w) const {
        std::vector<std::string> out;
        for (const auto& [what, window] : log)
            if (window == w) out.push_back(what);
        return out;
    }

    DisplayBackend* previous;
    std::vector<std::function<void()>> steps;
    std::vector<std::pair<std::string, WindowHandle>> log;
    int waits = 0, takes = 0;
};

TEST_F(WindowSystem, TheDisplayBackendHearsOfEveryChangeAndFeedsIdleLoops) {
    using Log = std::vector<std::string>;
    LoggingBackend backend;
    EXPECT_EQ(&displayBackend(), &backend);
    const WindowHandle a = window(10, 10, 50, 50);
    EXPECT_EQ(backend.of(a), (Log{"changed", "changed", "changed"})); // moved, shown, activated
    backend.log.clear();
    pumpMessages();
    EXPECT_EQ(backend.takes, 1);
    EXPECT_EQ(backend.of(a), Log{"painted"});
    backend.log.clear();
    setCapture(a);
    releaseCapture();
    showPointer(false);
    setCursor(arrowCursor());
    showPointer(true);
    EXPECT_EQ(backend.of(a), Log{"capture"});
    // Giving up the capture makes the first entry. Hiding the pointer makes a "hidden", and so
    // does changing the cursor while it is hidden; showing it again makes "cursor".
    EXPECT_EQ(backend.of(nullptr), (Log{"capture", "hidden", "hidden", "cursor"}));
    backend.log.clear();

    // A modal loop with nothing to do asks the backend, and its steps are routed as usual.
    WindowHandle dialog = nullptr;
    reaction = [&](WindowHandle w, Message m, uintptr_t wParam, intptr_t) -> intptr_t {
        if (m == Message::init && w != a) dialog = w;
        if (m == Message::command && commandId(wParam) == commandOk) endModal(w, 3);
        return 0;
    };
    // The step injects an Enter, which goes through the same routing as scripted input and reaches
    // the dialog as its OK command.
    backend.steps.push_back([] { injectKey(key::enter); });
    const auto bytes = dialogBytes(20, 20, u"", {}, styleCentred);
    EXPECT_EQ(runModal(bytes.data(), bytes.size(), a, recorder, 0), 3);
    EXPECT_EQ(backend.waits, 1);
    EXPECT_EQ(backend.of(dialog), (Log{"changed", "changed", "changed", "painted", "destroyed"}));
    EXPECT_EQ(backend.of(a), Log{"changed"}); // activated again
    // No step left: the loop gives up as with a used-up script.
    EXPECT_THROW(runModal(bytes.data(), bytes.size(), nullptr, recorder, 0), WindowSystemError);
    backend.log.clear();
    setCapture(a);
    destroyWindow(a);
    EXPECT_EQ(backend.of(a), (Log{"capture", "destroyed"}));
    // Destroying the window that holds the capture frees it, and the backend is told so with no
    // owner left. The entry under the window itself comes from taking the capture.
    EXPECT_EQ(backend.of(nullptr), Log{"capture"});
}

TEST_F(WindowSystem, TimersTellHowLongAnIdleLoopMayWait) {
    const WindowHandle w = window(0, 0, 10, 10);
    EXPECT_EQ(msUntilNextTimer(), -1);
    setTimer(w, 1, 100);
    setTimer(w, 2, 40);
    // The answer is the shorter of the two waits, whatever order the timers were set in.
    EXPECT_EQ(msUntilNextTimer(), 40);
    advanceClock(30);
    EXPECT_EQ(msUntilNextTimer(), 10);
    advanceClock(15);
    EXPECT_EQ(msUntilNextTimer(), 0); // a timer message waits
    pumpMessages();
    // The clock stands at 45. The 40 ms timer is next due at 80, counted from when it was due and
    // not from when it was handled, which leaves 35; the other is due at 100, in 55.
    EXPECT_EQ(msUntilNextTimer(), 35);
    destroyWindow(w);
    EXPECT_EQ(msUntilNextTimer(), -1);
}
