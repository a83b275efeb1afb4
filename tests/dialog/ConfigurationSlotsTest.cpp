// The configuration slots, RESET and the preset files, worked through the main window by the
// script driver: what each button stores and brings back, what it leaves alone, and which views
// it redraws.
#include "MainWindowFixture.h"

#include "dialog/ConfigurationSlots.h"
#include "dialog/DialogFilterPlugin.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "platform/File.h"
#include "support/Bounded.h"
#include "support/FileSizeLimit.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace dialogtest;

// In the window: the buttons of the lower bar and the slot rows of the strip below it.
constexpr int kShowMoreX = 18 + 50, kShowMoreY = 448 + 8;
constexpr int kResetX = 133 + 60, kResetY = 432 + 8;
constexpr int kSaveX = 269 + 30, kLoadX = 334 + 30, kBarY = 440 + 12;
constexpr int kStripY = 478;
// The rows are 12 pixels apart, and the last 4 reach into the row: slot 0 is clicked at 489, slot
// 1 at 501.
constexpr int slotY(int slot) {
    return kStripY + 7 + 12 * slot + 4;
}
constexpr int kSetX = 11 + 7, kUseX = 28 + 7;
// The text-line dialog's controls.
constexpr int kNameField = 42, kNameOk = 1, kNameCancel = 2;

// The tests queue their steps in a script, and the steps run while window->open() does. Values
// read in a step are therefore known only after open returns or in a later step, and locals
// captured by reference must live until then. Cancel is queued last so that open comes back.
class ConfigurationSlotsTest : public MainWindowTest {
protected:
    // An unchecked cast: it holds only while the fixture's plug-in is a dialog plug-in, and needs
    // makeWindow to have been called.
    cDialogFilterPlugin* dialogPlugin() { return static_cast<cDialogFilterPlugin*>(plugin); }

    // The current parameter blob.
    std::string blob() {
        // Filled with zeros because the result is read as a C string, up to the first zero.
        std::vector<char> buffer(kPresetBufferSize, '\0');
        EXPECT_TRUE(dialogPlugin()->saveParametersInto(buffer.data(), buffer.size()));
        return buffer.data();
    }

    // Steps that drag the first slider's thumb by dx pixels; the thumb is found when they run.
    void moveSlider(platform::Script& s, int dx) {
        // Shared by the steps queued below, which run after this function has returned; a local
        // point would be gone by then.
        auto grab = std::make_shared<platform::Point>();
        s.then([this, grab] {
            GUI::cFilterSlider* slider = firstSlider();
            platform::Rect r;
            ASSERT_NE(slider, nullptr);
            // A failed assertion leaves only this step. The later steps still run, with the point
            // left at its default.
            ASSERT_TRUE(platform::windowRect(window->hwnd, r));
            *grab = {r.left + slider->thumb->getAbsoluteX() + 7,
                     r.top + slider->thumb->getAbsoluteY() + 7};
            platform::injectMove(*grab);
        });
        s.press();
        // Moves in small steps, as a hand would. For dx = 40 there are 11, at offsets 3, 7, 10 and
        // so on; multiplying before dividing makes the last one land on exactly 40.
        const int steps = std::abs(dx) / 4 + 1;
        for (int i = 1; i <= steps; ++i)
            s.then([grab, dx, i, steps] {
                platform::injectMove({grab->x + dx * i / steps, grab->y});
            });
        s.release();
    }

    // Answers -1 without a slider, which makes the tests' checks that the slider has moved fail
    // instead of crash.
    int sliderValue() {
        GUI::cFilterSlider* slider = firstSlider();
        return slider != nullptr ? slider->getValue() : -1;
    }

    // The pixels of the single preview as drawn.
    std::vector<platform::Pixel> previewPixels() {
        // Samples every seventh pixel both ways, 50 columns by 52 rows, which is enough to tell
        // two renderings apart. Without a surface the list is empty, and a comparison of two empty
        // lists would pass; the slot test also expects a difference after the drag, which rules
        // that out.
        std::vector<platform::Pixel> pixels;
        const platform::Surface* surface = platform::windowSurface(window->hwnd);
        if (surface == nullptr) return pixels;
        for (int y = kAreaY + 15; y < kAreaY + 15 + 360; y += 7)
            for (int x = kAreaX + 2; x < kAreaX + 2 + 350; x += 7)
                pixels.push_back(surface->pixel(x, y));
        return pixels;
    }

    int filesBeside() const {
        int n = 0;
        // Counts entries of whatever kind, so a temporary file left behind by a save shows up. The
        // condition holds for each entry and just puts the loop variable to use.
        for (const auto& entry : std::filesystem::directory_iterator(files.path()))
            n += !entry.path().empty();
        return n;
    }

    // SAVE into the file the dialog is answered with, then Cancel; answers the blob saved.
    std::string saveThenCancel(platform::Script& script, const std::string& path) {
        // The answer is queued before the click that opens the file dialog.
        script.answerFileDialog(path);
        script.clickInWindow(kSaveX, kBarY);
        std::string saved;
        // Taken in the step after SAVE, while the window is still open, so it is the state that
        // was written.
        script.then([&] { saved = blob(); });
        cancel(script);
        window->open();
        return saved;
    }

    // SET of a slot with a typed name, confirmed.
    static void setSlot(platform::Script& s, int slot, const std::string& name) {
        // The strip has to be open already, as the SET buttons are in it.
        s.clickInWindow(kSetX, slotY(slot)).type(kNameField, name).clickControl(kNameOk);
    }

    testsupport::TempDir files;
};

TEST_F(ConfigurationSlotsTest, UseOfASlotNeverSetDoesNothingAndRedrawsNoView) {
    makeWindow(300, 200);
    platform::Script script;
    script.clickInWindow(kShowMoreX, kShowMoreY);
    int displays = 0, value = 0;
    std::string before;
    // The state is noted after the strip has opened, so that a redraw caused by opening it is not
    // counted against USE.
    script.then([&] {
        displays = host->displays;
        value = sliderValue();
        before = blob();
    });
    script.clickInWindow(kUseX, slotY(2));
    script.then([&] {
        EXPECT_EQ(host->displays, displays);
        EXPECT_EQ(sliderValue(), value);
        EXPECT_EQ(blob(), before);
        // An empty text is how a slot that was never set is known.
        EXPECT_STREQ(dialogPlugin()->slotText(2), "");
    });
    cancel(script);
    window->open();
}

TEST_F(ConfigurationSlotsTest, SetThenASliderMovedThenUseBringsTheSliderAndThePreviewsBack) {
    makeWindow(300, 200);
    platform::Script script;
    script.clickInWindow(kShowMoreX, kShowMoreY);
    int value = 0;
    std::vector<platform::Pixel> shown;
    // Noted before SET; these are the value and the picture that USE has to bring back.
    script.then([&] {
        value = sliderValue();
        shown = previewPixels();
    });
    setSlot(script, 1, "Portrait");
    std::string stored;
    script.then([&] {
        EXPECT_STREQ(dialogPlugin()->slotName(1), "Portrait");
        // The strip's name text of slot 1 shows it.
        bool labelled = false;
        // Found by its place, as the texts have no name here: the rows of the strip are 12 apart
        // and start at 4, so slot 1 has its text at y = 16.
        for (auto& child : window->infoStrip->children)
            if (auto* text = dynamic_cast<GUI::cFilterText*>(child.object))
                labelled |= text->y == 4 + 12 && std::strcmp(text->getText(), "Portrait") == 0;
        EXPECT_TRUE(labelled);
        // Copied into a string, so that the later comparison sees whether USE changed the
        // plug-in's own buffer.
        stored = dialogPlugin()->slotText(1);
        EXPECT_EQ(stored, blob());
    });
    moveSlider(script, 40);
    int displays = 0;
    // Proves that the drag changed both the value and the sampled pixels; without this, a USE that
    // does nothing would pass the checks below.
    script.then([&] {
        EXPECT_NE(sliderValue(), value);
        EXPECT_NE(previewPixels(), shown);
        displays = host->displays;
    });
    script.clickInWindow(kUseX, slotY(1));
    script.then([&] {
        EXPECT_EQ(sliderValue(), value);
        EXPECT_GT(host->displays, displays);
        EXPECT_EQ(previewPixels(), shown);
        // The slot keeps its blob byte for byte, filter ID included.
        EXPECT_EQ(std::string(dialogPlugin()->slotText(1)), stored);
    });
    cancel(script);
    window->open();
}

TEST_F(ConfigurationSlotsTest, CancelInTheNamingDialogChangesNothing) {
    makeWindow(300, 200);
    platform::Script script;
    script.clickInWindow(kShowMoreX, kShowMoreY);
    std::string name;
    // The name is read and not assumed, because a slot may have one before it is set. Its text, in
    // contrast, must still be empty afterwards.
    script.then([&] { name = dialogPlugin()->slotName(0); });
    script.clickInWindow(kSetX, slotY(0)).type(kNameField, "Never").clickControl(kNameCancel);
    script.then([&] {
        EXPECT_EQ(std::string(dialogPlugin()->slotName(0)), name);
        EXPECT_STREQ(dialogPlugin()->slotText(0), "");
    });
    cancel(script);
    window->open();
}

TEST_F(ConfigurationSlotsTest, ANameStopsBeforeItsThirtyFifthCharacter) {
    makeWindow(300, 200);
    platform::Script script;
    script.clickInWindow(kShowMoreX, kShowMoreY);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD"; // 40 characters
    setSlot(script, 3, typed);
    script.then([&] {
        const std::string name = dialogPlugin()->slotName(3);
        EXPECT_LE(name.size(), 34u);
        // The exact check is the tighter of the two: 33 characters stay, the 26 letters and then 0
        // to 6.
        EXPECT_EQ(name, typed.substr(0, 33));
    });
    cancel(script);
    window->open();
}

TEST_F(ConfigurationSlotsTest, ResetBringsBackTheParametersOfPrepare) {
    makeWindow(300, 200);
    // What prepare keeps as the reset state.
    ASSERT_TRUE(dialogPlugin()->saveParametersInto(dialogPlugin()->resetText(),
                                                   cDialogFilterPlugin::kTextCapacity));
    // A copy, to show further down that RESET only reads the stored text and does not overwrite it
    // with the moved state.
    const std::string reset = dialogPlugin()->resetText();
    platform::Script script;
    int value = 0, displays = 0;
    script.then([&] { value = sliderValue(); });
    moveSlider(script, -40);
    script.then([&] {
        EXPECT_NE(sliderValue(), value);
        displays = host->displays;
    });
    script.clickInWindow(kResetX, kResetY);
    script.then([&] {
        EXPECT_EQ(sliderValue(), value);
        // The slider alone could be right while the previews are stale, so a new display is asked
        // for too.
        EXPECT_GT(host->displays, displays);
        EXPECT_EQ(std::string(dialogPlugin()->resetText()), reset);
    });
    cancel(script);
    window->open();
}

TEST_F(ConfigurationSlotsTest, SaveWritesExactlyTheBlobAlsoOverALongerPreset) {
    makeWindow(300, 200);
    const std::string path = files.file("mine.zan");
    // Longer than the preset is meant to be, so a save that wrote over the beginning without
    // cutting the file would leave a tail of x and fail the comparison.
    testsupport::writeText(path, std::string(12000, 'x'));
    platform::Script script;
    const std::string expected = saveThenCancel(script, path);
    ASSERT_EQ(script.fileDialogs().size(), 1u);
    const platform::FileDialogRequest& request = script.fileDialogs()[0];
    EXPECT_EQ(request.kind, platform::FileDialogKind::save);
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, "zan filterfiles {*.zan}");
    EXPECT_EQ(request.filters[0].second, "*.zan");
    EXPECT_EQ(request.defaultExtension, "zan");
    // The ID, then the text, without a terminator.
    EXPECT_TRUE(plugin->hasFilterId(expected.c_str()));
    EXPECT_EQ(testsupport::readText(path), expected);
    // Only the preset itself: no temporary or backup file stays beside it.
    EXPECT_EQ(filesBeside(), 1);
}

// Every entry below the folder with its kind, and a file's content.
std::map<std::string, std::string> folderState(const std::string& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().string();
        // Asked first, since the other questions follow a link and would answer for its target. A
        // named pipe must be sorted out before the last branch, because reading one waits for a
        // writer.
        if (entry.is_symlink())
            state[name] = "link";
        else if (entry.is_directory())
            state[name] = "folder";
        else if (entry.is_fifo())
            state[name] = "named pipe";
        else
            state[name] = "file: " + testsupport::readText(name);
    }
    return state;
}

TEST_F(ConfigurationSlotsTest, ASaveThatCannotBeWrittenTellsWhyAndChangesNothing) {
    struct Case {
        const char* name;
        // Makes what stands at the target; answers the target's path.
        std::function<std::string(const testsupport::TempDir&)> make;
        // A string and not a pointer, because strerror may use the same buffer again and two of
        // the cases call it.
        std::string reason; // the system's, in the box
        bool diskFull = false;
        bool held = false; // open for writing elsewhere
    };
    // Used by the two cases where a good preset already stands at the target; a failed save has to
    // leave its old text whole.
    const auto preset = [](const testsupport::TempDir& d) {
        testsupport::writeText(d.file("kept.zan"), "old preset");
        return d.file("kept.zan");
    };
    const Case cases[] = {
        {"a folder",
         [](const testsupport::TempDir& d) {
             std::filesystem::create_directory(d.file("folder.zan"));
             // The file inside lets the comparison notice if the folder were emptied or replaced.
             testsupport::writeText(d.file("folder.zan/inside"), "kept");
             return d.file("folder.zan");
         },
         "is a folder"},
        // Writing must not wait for a reader that never comes.
        {"a named pipe",
         [](const testsupport::TempDir& d) {
             EXPECT_EQ(::mkfifo(d.file("pipe.zan").c_str(), 0644), 0);
             return d.file("pipe.zan");
         },
         "is a named pipe"},
        {"a path in a missing folder",
         [](const testsupport::TempDir& d) { return d.file("missing/new.zan"); },
         std::strerror(ENOENT)},
        {"a disk that takes only a few bytes", preset, std::strerror(EFBIG), true},
        {"a preset held for writing", preset, "in use", false, true},
    };
    const auto saveAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            makeWindow(300, 200);
            testsupport::TempDir dir;
            const std::string path = c.make(dir);
            const std::map<std::string, std::string> before = folderState(dir.path());
            platform::File holder;
            // Holds the target open for writing during the whole dialog, as another program would.
            if (c.held) {
                ASSERT_TRUE(holder.open(path, platform::File::writeAccess));
            }
            std::optional<testsupport::FileSizeLimit> limit;
            // Set only now: the old preset is ten bytes long and could not have been written under
            // a limit of 8. Going over the limit is reported as EFBIG, which is why that case
            // expects this reason.
            if (c.diskFull) limit.emplace(8);
            platform::Script script;
            std::string parameters;
            script.then([&] { parameters = blob(); });
            script.answerFileDialog(path);
            script.clickInWindow(kSaveX, kBarY);
            script.then([&] {
                // A failed save must not touch the parameters, and the box must name both the file
                // and the reason.
                EXPECT_EQ(blob(), parameters);
                ASSERT_EQ(script.boxes().size(), 1u);
                const platform::BoxRecord& box = script.boxes()[0];
                EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
                EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
                EXPECT_EQ(box.title, "Error");
                EXPECT_EQ(box.flags, unsigned(platform::boxOk | platform::boxIconError));
            });
            cancel(script);
            window->open();
            // The limit and the holder are released before the folder is read again, so neither
            // plays a part in the comparison.
            limit.reset();
            holder.close();
            // Asked again after the dialog has closed, since a second box could have come up after
            // the step above.
            EXPECT_EQ(script.boxes().size(), 1u);
            EXPECT_EQ(folderState(dir.path()), before);
            // The window goes before the plug-in it was working on. The null leaves no dangling
            // pointer in the fixture, and the next case makes both anew.
            window.reset();
            delete plugin;
            plugin = nullptr;
        }
    };
    // In a process of its own: the file size limit holds there only.
    EXPECT_TRUE(testsupport::finishesWithin(60, saveAll));
}

TEST_F(ConfigurationSlotsTest, LoadBringsBackASavedPresetAndRedrawsTheViews) {
    makeWindow(300, 200);
    const std::string path = files.file("saved.zan");
    platform::Script script;
    int value = 0, displays = 0;
    script.then([&] { value = sliderValue(); });
    // Answers are used in order: the first goes to SAVE, the second to LOAD.
    script.answerFileDialog(path).answerFileDialog(path);
    script.clickInWindow(kSaveX, kBarY);
    moveSlider(script, 40);
    // Makes sure the slider is away from the saved value before LOAD has to bring it back.
    script.then([&] {
        EXPECT_NE(sliderValue(), value);
        displays = host->displays;
    });
    script.clickInWindow(kLoadX, kBarY);
    script.then([&] {
        EXPECT_EQ(sliderValue(), value);
        EXPECT_GT(host->displays, displays);
    });
    cancel(script);
    window->open();
    ASSERT_EQ(script.fileDialogs().size(), 2u);
    EXPECT_EQ(script.fileDialogs()[1].kind, platform::FileDialogKind::open);
    EXPECT_EQ(script.fileDialogs()[1].defaultExtension, "zan");
}

// Nothing is said of a file that holds no preset of this filter or cannot be read; a folder is
// said to be one.
TEST_F(ConfigurationSlotsTest, LoadOfAFileThatIsNoPresetOfThisFilterChangesNothing) {
    struct Case {
        const char* name;
        // Makes the file from the blob before the slider moved; answers its path.
        std::function<std::string(const testsupport::TempDir&, const std::string&)> make;
        bool folder = false;
    };
    const Case cases[] = {
        {"another filter's preset",
         [](const testsupport::TempDir& d, const std::string& blob) {
             std::string other = blob;
             // Changes one bit of the fourth character. The ID stands at the head of the text, so
             // this makes it another filter's while the length and the parameters stay the same.
             other[3] = char(other[3] ^ 1);
             testsupport::writeText(d.file("other.zan"), other);
             return d.file("other.zan");
         }},
        {"longer than the buffer",
         [](const testsupport::TempDir& d, const std::string& blob) {
             // A valid beginning, cut at the buffer, would apply half a parameter set.
             testsupport::writeText(d.file("long.zan"), blob + std::string(kPresetBufferSize, ' '));
             return d.file("long.zan");
         }},
        {"an empty file",
         [](const testsupport::TempDir& d, const std::string&) {
             testsupport::writeText(d.file("empty.zan"), "");
             return d.file("empty.zan");
         }},
        {"a folder",
         [](const testsupport::TempDir& d, const std::string&) {
             std::filesystem::create_directory(d.file("folder.zan"));
             return d.file("folder.zan");
         },
         true},
        {"a missing file",
         [](const testsupport::TempDir& d, const std::string&) { return d.file("missing.zan"); }},
        // Opening it must not wait for a writer that never comes.
        {"a named pipe",
         [](const testsupport::TempDir& d, const std::string&) {
             EXPECT_EQ(::mkfifo(d.file("pipe.zan").c_str(), 0644), 0);
             return d.file("pipe.zan");
         }},
    };
    const auto loadAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            makeWindow(300, 200);
            testsupport::TempDir dir;
            std::string path, contents, moved;
            platform::Script script;
            // Made before the slider moves, so the file holds other values than the window does at
            // the load. If any of it were applied, the blob would differ from the one noted after
            // the drag.
            script.then([&] { path = c.make(dir, blob()); });
            moveSlider(script, 40);
            script.then([&] {
                moved = blob();
                // Only a regular file is read, as reading the named pipe would wait. For a missing
                // file the question answers false and does not throw.
                if (std::filesystem::is_regular_file(path)) contents = testsupport::readText(path);
                // Queued from within a step because the path is not known before the first step
                // has run; it still comes ahead of the click on LOAD.
                script.answerFileDialog(path);
            });
            script.clickInWindow(kLoadX, kBarY);
            script.then([&] { EXPECT_EQ(blob(), moved); });
            cancel(script);
            window->open();
            // Of these cases only the folder brings up a box; the others must be passed over in
            // silence.
            if (c.folder) {
                ASSERT_EQ(script.boxes().size(), 1u);
                EXPECT_EQ(script.boxes()[0].text,
                          "The preset was not loaded.\n" + path + ": is a folder");
            } else {
                EXPECT_EQ(script.boxes().size(), 0u);
            }
            if (std::filesystem::is_regular_file(path)) {
                EXPECT_EQ(testsupport::readText(path), contents);
            } else {
                EXPECT_FALSE(std::filesystem::is_regular_file(path));
            }
            window.reset();
            delete plugin;
            plugin = nullptr;
        }
    };
    // Bounded in time like the saves, since opening a pipe that nobody writes to could wait for
    // good.
    EXPECT_TRUE(testsupport::finishesWithin(60, loadAll));
}

TEST_F(ConfigurationSlotsTest, SaveOverALinkReplacesTheLinkAndNotWhatItPointsTo) {
    makeWindow(300, 200);
    const std::string path = files.file("linked.zan"), victim = files.file("victim");
    testsupport::writeText(victim, "precious");
    // The first argument is the target, the second the link: the dialog is answered with a name
    // that leads to the victim.
    std::filesystem::create_symlink(victim, path);
    platform::Script script;
    const std::string expected = saveThenCancel(script, path);
    // Writing through the link would keep it and overwrite the victim. The save has to put a file
    // of its own in the link's place, and this is checked from both ends.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(testsupport::readText(path), expected);
    EXPECT_EQ(testsupport::readText(victim), "precious");
    // The new preset and the victim, with nothing left over from the replacement.
    EXPECT_EQ(filesBeside(), 2);
}

} // namespace
