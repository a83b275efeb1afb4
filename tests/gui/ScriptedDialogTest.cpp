// Toolkit dialogs driven by a script text through the module's window-system control, as the
// host program drives a plug-in's dialog.
#include "GuiTest.h"

#include "gui/DialogAction.h"
#include "gui/FilterIntEdit.h"
#include "gui/GUIValue.h"
#include "gui/TextLineWindow.h"
#include "platform/Png.h"
#include "platform/Script.h"
#include "platform/WindowControl.h"

#include <string>

using namespace GUI;

namespace {

// The control's script for the length of a test.
class ControlledScript {
public:
    explicit ControlledScript(const std::string& text, const std::string& folder = "") {
        char error[256] = "";
        installed_ =
            control().installScript(text.c_str(), folder.c_str(), error, sizeof error) == 0;
        EXPECT_TRUE(installed_) << error;
    }
    ~ControlledScript() {
        if (installed_) control().removeScript();
    }
    static const platform::WindowControl& control() { return *TintoraWindowControl(); }

    int32_t ending(std::string* message = nullptr, int32_t* lineLeft = nullptr) const {
        char text[256] = "";
        const int32_t e = control().scriptEnding(text, sizeof text, lineLeft);
        if (message != nullptr) *message = text;
        return e;
    }

private:
    bool installed_ = false;
};

// A dialog whose root closes on Enter and Escape, with a numeric entry to type into.
struct EntryDialog {
    EntryDialog() : root(new cGUIArea(0, 0, 200, 100)), dialog(root, &host.window) {
        edit = new cFilterIntEdit(10, 10, 100, 12, 30, 0, 100, nullptr, "Arial", 1, "", 6, 0);
        root->addChild(edit);
        root->setAction(evChar, new cDialogAction(root, &dialog, &result));
    }
    ~EntryDialog() { delete root; }

    HostWindow host;
    cGUIArea* root;
    cDialogModalWindow dialog;
    cFilterIntEdit* edit = nullptr;
    char result = 'x';
};

} // namespace

TEST_F(GuiTest, AScriptTypesIntoTheFocusedToolkitControlAndConfirms) {
    EntryDialog entry;
    // Enter moves the focus onto the entry; the next Enter commits it and closes.
    ControlledScript script("key Enter\ntype 42\nkey Enter\n");
    entry.dialog.open();
    EXPECT_EQ(entry.edit->getValue().value, 42);
    EXPECT_EQ(entry.result, 0);
    int32_t lineLeft = -1;
    EXPECT_EQ(script.ending(nullptr, &lineLeft), platform::scriptSufficed);
    EXPECT_EQ(lineLeft, 0);
}

TEST_F(GuiTest, AScriptThatRunsOutCancelsTheDialogThatWaits) {
    EntryDialog entry;
    ControlledScript script("key Enter\ntype 7");
    entry.dialog.open();
    // The first Escape takes the focus from the entry, the second closes with 1.
    EXPECT_EQ(entry.result, 1);
    EXPECT_EQ(script.ending(), platform::scriptRanOut);
}

TEST_F(GuiTest, AFailingStepCancelsTheDialogAndIsReportedWithItsLine) {
    EntryDialog entry;
    ControlledScript script("key Enter\n\ntype 4\xC3\xA9\nkey Enter\n");
    entry.dialog.open();
    EXPECT_EQ(entry.result, 1);
    EXPECT_EQ(entry.edit->getValue().value, 30);
    std::string message;
    int32_t lineLeft = 0;
    EXPECT_EQ(script.ending(&message, &lineLeft), platform::scriptStepFailed);
    EXPECT_EQ(message, "line 3: \"4\xC3\xA9\" has a character that no key types");
    EXPECT_EQ(lineLeft, 4);
}

// The text-line dialog is typed into and confirmed by the script's steps. An answer line serves
// only a dialog opened after the script reached it: this one, open before any step, is worked by
// the steps after it, and cancelled when there are none.
TEST_F(GuiTest, TheTextLineDialogIsTypedIntoFromTheScript) {
    const struct {
        const char* script;
        bool accepted;
        const char* text;
        int32_t ending;
    } cases[] = {
        {"type Portrait\nkey Enter", true, "Portrait", platform::scriptSufficed},
        {"answer-text Warm tones\ntype Portrait\nkey Enter", true, "Portrait",
         platform::scriptSufficed},
        {"answer-text Warm tones", false, "Slot 1", platform::scriptRanOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        platform::resetWindowSystem();
        HostWindow host;
        cTextLineWindow window("Slot 1", 34, "Name the slot", "Cancel", "OK", nullptr);
        ControlledScript script(c.script);
        EXPECT_EQ(window.run(&host.window), c.accepted);
        EXPECT_STREQ(window.text(), c.text);
        EXPECT_EQ(script.ending(), c.ending);
    }
}

TEST_F(GuiTest, ScriptScreenshotsAreWrittenIntoTheirFolder) {
    const std::string folder = screenshotFolder();
    std::remove((folder + "/scripted-entry.png").c_str());
    EntryDialog entry;
    ControlledScript script("screenshot scripted-entry\nkey Escape\n", folder);
    entry.dialog.open();
    platform::PngImage shot;
    std::string error;
    ASSERT_TRUE(platform::readPng(folder + "/scripted-entry.png", shot, error)) << error;
    EXPECT_EQ(shot.width, 200u);
    EXPECT_EQ(shot.height, 100u);
}

TEST_F(GuiTest, TheControlRefusesWhatItCannotInstallAndGivesTheInputBack) {
    const platform::WindowControl& control = ControlledScript::control();
    EXPECT_EQ(control.version, platform::windowControlVersion);
    char error[64];
    const struct {
        const char* text;
        const char* folder;
        const char* error;
    } refused[] = {
        {"click 1", "", "line 1: expected click X Y [left|right]"},
        {"screenshot a", "", "the script takes screenshots but no folder was given"},
        {nullptr, "", "no script"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(control.installScript(r.text, r.folder, error, sizeof error), -1);
        EXPECT_STREQ(error, r.error);
    }
    // A message longer than the buffer is cut, terminated.
    char small[8];
    EXPECT_EQ(control.installScript("bogus", "", small, sizeof small), -1);
    EXPECT_STREQ(small, "line 1:");

    platform::Script outer;
    {
        ControlledScript script("key Enter");
        EXPECT_EQ(control.installScript("key Enter", "", error, sizeof error), -1);
        EXPECT_STREQ(error, "a script is installed already");
    }
    // Removed: the input source is the one from before.
    EXPECT_EQ(platform::setInputSource(nullptr), &outer);
    platform::setInputSource(&outer);
}
