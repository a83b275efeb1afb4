/*
 * Drives the modal text-line and file dialogs without a person, through a platform::Script. Each
 * test queues its keys, clicks, checks or file answers first and then calls run() or show(),
 * because those calls block until the dialog is done and the queued steps are played meanwhile.
 * Checks on a live dialog therefore sit inside then() lambdas, while checks on the result follow
 * the blocking call. What the script recorded, its message boxes and file dialog requests, is read
 * back last.
 */
#include "GuiTest.h"

#include "foundation/File.h"
#include "gui/Cursor.h"
#include "gui/FileWindow.h"
#include "gui/TextLineWindow.h"
#include "platform/Cursor.h"
#include "platform/DialogTemplate.h"
#include "platform/Script.h"
#include "platform/Utf.h"

#include <cstring>
#include <memory>
#include <string>

using namespace GUI;

namespace {

// The count is in pieces, not bytes: 17 times a two-byte character gives 34 bytes. Zero or a
// negative count gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The filter list of preset files, in the system's format.
const char presetFilter[] = "Presets (*.tpr)\0*.tpr\0All files\0*.*\0";

} // namespace

TEST_F(GuiTest, TheTextLineDialogIsBuiltFromItsTemplate) {
    HostWindow host;
    // The cancel label is passed before the OK label, yet OK is the first control below. The sixth
    // argument must not turn up in any control.
    cTextLineWindow window("Slot 1", 34, "Name the slot", "Abbrechen", "OK", "unused");
    platform::Script script;
    script.then([&] {
        const platform::WindowHandle dialog = platform::activeWindow();
        EXPECT_EQ(platform::windowOwner(dialog), host.window.hwnd);
        EXPECT_EQ(platform::windowTitle(dialog), u"Name the slot");
        EXPECT_EQ(platform::windowStyle(dialog), 0x80C80880u);
        const std::vector<platform::ControlInfo> controls = platform::dialogControls(dialog);
        // Stops this lambda before the loop indexes controls that may not exist. An ASSERT returns
        // only from the function it is in, so the Enter step and the checks after run() still take
        // place.
        ASSERT_EQ(controls.size(), 3u);
        const struct {
            int id;
            uint16_t atom;
            uint32_t style;
            std::u16string text;
        } expected[] = {{1, platform::classButton, 0x50010F01, u"OK"},
                        {2, platform::classButton, 0x50010F00, u"Abbrechen"},
                        {42, platform::classEdit, 0x50810000, u"Slot 1"}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(controls[i].id, expected[i].id);
            EXPECT_EQ(controls[i].classAtom, expected[i].atom);
            EXPECT_EQ(controls[i].style, expected[i].style);
            EXPECT_EQ(controls[i].text, expected[i].text);
        }
        // The edit field at (15, 14) in dialog units, 138 x 12.
        EXPECT_EQ(controls[2].rect.left, platform::dialogUnitsToPixelsX(15));
        EXPECT_EQ(controls[2].rect.bottom - controls[2].rect.top,
                  platform::dialogUnitsToPixelsY(12));
    });
    // Queued after the checks, since Enter closes the dialog and its controls could no longer be
    // read. With nothing typed, the initial text has to come back unchanged.
    script.key(platform::key::enter);
    EXPECT_TRUE(window.run(&host.window));
    EXPECT_STREQ(window.text(), "Slot 1");
}

TEST_F(GuiTest, TheTextLineKeepsWithinItsLengthAndNeverSplitsACharacter) {
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
    };
    // Two limits apply in turn: 33 UTF-16 units are read from the field, then at most 34 bytes of
    // UTF-8 are kept, in whole characters. Forty letters stop at the first limit with 33 bytes.
    // The others stop at the second: 34 / 2 = 17 characters, 34 / 3 = 11 (33 bytes) and 34 / 4 = 8
    // (32 bytes).
    const Case cases[] = {
        // 33 characters are read from the field: maxLength - 1.
        {"forty letters", std::string(40, 'x'), std::string(33, 'x')},
        {"two-byte characters", repeat("\xC3\xA9", 40), repeat("\xC3\xA9", 17)},
        {"three-byte characters", repeat("\xE2\x82\xAC", 40), repeat("\xE2\x82\xAC", 11)},
        // 33 units end in the first half of a pair, which is no character.
        {"four-byte characters", repeat("\xF0\x9F\x98\x80", 20), repeat("\xF0\x9F\x98\x80", 8)},
        {"short", "Portrait", "Portrait"},
    };
    for (const Case& c : cases) {
        // The fixture's set-up runs once per test, not per case, so the window system is reset
        // here to keep one case from affecting the next.
        platform::resetWindowSystem();
        HostWindow host;
        cTextLineWindow window("", 34, "Name", "Cancel", "OK", nullptr);
        platform::Script script;
        script.type(42, c.typed).clickControl(1);
        EXPECT_TRUE(window.run(&host.window)) << c.name;
        EXPECT_EQ(window.text(), c.stored) << c.name;
        EXPECT_LE(std::strlen(window.text()), 34u) << c.name;
        // Room for the 34 bytes of the longest text and its terminator.
        char copy[35];
        window.getText(copy);
        EXPECT_EQ(std::string(copy), c.stored) << c.name;
    }
}

TEST_F(GuiTest, CancellingKeepsTheEditedTextButAnswersFalse) {
    HostWindow host;
    cTextLineWindow window("Old", 34, "Name", "Cancel", "OK", nullptr);
    platform::Script script;
    script.type(42, "New name").key(platform::key::escape);
    EXPECT_FALSE(window.run(&host.window));
    // The field is read on cancelling too, so a caller must go by the answer of run() and not by
    // whether the text changed.
    EXPECT_STREQ(window.text(), "New name");

    // Without a parent the dialog has no owner; the cursor is current again afterwards.
    setCurrentCursor(std::unique_ptr<cCursor>(new cCursor("IDC_HAND")).get());
    cTextLineWindow second("x", 34, "Name", "Cancel", "OK", nullptr);
    script.then([&] {
        EXPECT_EQ(platform::windowOwner(platform::activeWindow()), nullptr);
        // Changes the cursor while the dialog is up. Without this step the hand found at the end
        // would not prove that run() puts the earlier cursor back.
        setArrowCursor();
    });
    script.clickControl(2);
    EXPECT_FALSE(second.run(nullptr));
    EXPECT_EQ(platform::cursorName(platform::currentCursor()), "IDC_HAND");
}

TEST_F(GuiTest, ALongInitialTextIsCutAndAFailedDialogIsReported) {
    // After 33 letters one of the 34 bytes is left, but the next character needs two, so the cut
    // falls before it and the text ends at 33 bytes.
    cTextLineWindow cut((std::string(33, 'a') + "\xC3\xA9" + "b").c_str(), 34, "Name", "Cancel",
                        "OK", nullptr);
    EXPECT_EQ(std::string(cut.text()), std::string(33, 'a'));

    HostWindow host;
    // No step is queued, as no dialog will come up to play it to. The failure shows as a false
    // answer and one message box, and the text must survive it.
    platform::setDialogCreationFails(true);
    platform::Script script;
    EXPECT_FALSE(cut.run(&host.window));
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, "dialog failure");
    EXPECT_EQ(script.boxes()[0].title, "gui error");
    EXPECT_EQ(std::string(cut.text()), std::string(33, 'a'));
}

TEST_F(GuiTest, FileDialogsAnswerAFileOnTheChosenPathOrNull) {
    HostWindow host;
    platform::Script script;
    // Answers are used up in this order, one per show(): two go to the save window, then two to
    // the open window.
    script.answerFileDialog(std::nullopt)
        .answerFileDialog(std::string("/presets/warm"))
        .answerFileDialog(std::string("/presets/cool.tpr"))
        .answerFileDialog("/" + std::string(300, 'p'));

    cSaveWindow save(presetFilter, "tpr", &host.window);
    EXPECT_EQ(save.show(), nullptr); // cancelled

    // The caller owns the file that show() returns, hence the unique_ptr.
    const std::unique_ptr<cFile> saved(save.show());
    ASSERT_NE(saved, nullptr);
    // The default extension is added because the chosen path had none; "/presets/cool.tpr" below
    // already has one and stays as it is.
    EXPECT_EQ(saved->path(), "/presets/warm.tpr");
    EXPECT_EQ(saved->mode(), cFile::modeWrite);
    EXPECT_FALSE(saved->isOpen());

    // Without a parent the current window owns the dialog.
    setCurrentWindow(&host.window);
    cOpenWindow open(presetFilter, "tpr", nullptr);
    const std::unique_ptr<cFile> opened(open.show());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path(), "/presets/cool.tpr");
    EXPECT_EQ(opened->mode(), cFile::modeRead);

    // A path longer than the dialog's buffer cannot be chosen.
    EXPECT_EQ(open.show(), nullptr);

    const std::vector<platform::FileDialogRequest>& requests = script.fileDialogs();
    // The cancelled dialog and the one with the overlong path are recorded as well, so the first
    // open request is at index 2.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, platform::FileDialogKind::save);
    EXPECT_EQ(requests[2].kind, platform::FileDialogKind::open);
    for (const platform::FileDialogRequest& request : requests) {
        // Holds for both ways of finding an owner: the save window was given the host as parent,
        // the open window fell back on the current window.
        EXPECT_EQ(request.owner, host.window.hwnd);
        EXPECT_EQ(request.flags, 0x804u);
        EXPECT_EQ(request.defaultExtension, "tpr");
        // A path to save under is handed on whatever its length, for the file to take or tell.
        EXPECT_EQ(request.maxPath,
                  request.kind == platform::FileDialogKind::open ? 255u : std::size_t(0));
        using Filter = std::pair<std::string, std::string>;
        // The single string with its embedded NULs has to arrive split into pairs of label and
        // pattern.
        EXPECT_EQ(request.filters,
                  (std::vector<Filter>{{"Presets (*.tpr)", "*.tpr"}, {"All files", "*.*"}}));
    }
    // The host is local to this test, so the current window must not go on pointing to it.
    clearCurrentWindow();
}
