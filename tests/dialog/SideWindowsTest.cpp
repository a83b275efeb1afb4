// The dialog's side windows opened from the main window through the script driver: the
// histogram window behind HISTO, the settings dialog behind SETTINGS, the about box behind the
// logo and at the about selector, and the help page behind HELP.
#include "MainWindowFixture.h"

#include "dialog/AboutWindow.h"
#include "dialog/ColorHistogram.h"
#include "dialog/HistogramWindow.h"
#include "dialog/OpenUrl.h"
#include "dialog/PreviewView.h"
#include "dialog/SettingsAccess.h"
#include "dialog/SettingsDialog.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "kernel/EntryPoint.h"
#include "platform/Registry.h"
#include "platform/Screenshot.h"
#include "platform/Shell.h"
#include "support/Bounded.h"
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

using namespace dialogtest;

constexpr platform::Pixel kWhite = platform::makePixel(255, 255, 255);

// The modal window the script is talking to now, as the toolkit knows it.
template <class Window> Window* activeToolkitWindow() {
    return dynamic_cast<Window*>(GUI::findWindow(platform::activeWindow()));
}

// The size of the active window.
std::pair<int, int> activeWindowSize() {
    platform::Rect r;
    if (!platform::windowRect(platform::activeWindow(), r)) return {0, 0};
    return {r.right - r.left, r.bottom - r.top};
}

TEST_F(MainWindowTest, HistoOpensTheHistogramsOfTheShownPartAndAnyClickClosesThem) {
    makeWindow(500, 400);
    // Preview 0's HISTO button at (272, 1) of its area.
    const int histoX = inWindowX(272 + 7), histoY = inWindowY(1 + 6);
    std::string error;
    platform::Script script;
    int shown = 0;
    script.then([&] {
        cPreviewView* view = window->previews[0];
        shown = view->displayWidth * view->displayHeight;
    });
    script.clickInWindow(histoX, histoY);
    script.then([&] {
        auto* histograms = activeToolkitWindow<cHistogramWindow>();
        ASSERT_NE(histograms, nullptr);
        EXPECT_EQ(activeWindowSize(), std::make_pair(336, 332));
        EXPECT_TRUE(
            platform::saveWindowPng(histograms->hwnd, screenshotPath("histogram-window"), error))
            << error;
        // Both histograms count every shown pixel; the filter moved some of them.
        int counts[2] = {0, 0}, differing = 0;
        for (int i = 0; i < 256; ++i) {
            counts[0] += histograms->histograms[0]->bins()[i];
            counts[1] += histograms->histograms[1]->bins()[i];
            differing +=
                histograms->histograms[0]->bins()[i] != histograms->histograms[1]->bins()[i];
        }
        EXPECT_EQ(counts[0], shown);
        EXPECT_EQ(counts[1], shown);
        EXPECT_GT(differing, 0);
        // Bars stand on the bottom rows of both views, on white.
        const platform::Surface* s = platform::windowSurface(histograms->hwnd);
        for (const auto& view : {std::make_pair(38, 32), std::make_pair(40, 173)}) {
            int bars = 0;
            for (int x = 0; x < 256; ++x)
                bars += s->pixel(view.first + x, view.second + 109) != kWhite;
            EXPECT_GT(bars, 20) << view.first;
            int white = 0;
            for (int x = 0; x < 256; ++x) white += s->pixel(view.first + x, view.second) == kWhite;
            EXPECT_GT(white, 200) << view.first;
        }
    });
    // A click on a view, not only on the background, closes the window.
    script.clickInWindow(38 + 100, 32 + 50);
    script.then([&] {
        EXPECT_EQ(activeToolkitWindow<cHistogramWindow>(), nullptr);
        EXPECT_EQ(activeWindowSize(), std::make_pair(670, 480));
    });
    cancel(script);
    window->open();
}

class SettingsDialogTest : public MainWindowTest {
protected:
    // SETTINGS in the main window; OK and Cancel, an option's text and its radio in the dialog.
    static void openSettings(platform::Script& s) { s.clickInWindow(18 + 50, 432 + 8); }
    static void settingsOk(platform::Script& s) { s.clickInWindow(309 + 15, 240 + 9); }
    static void settingsCancel(platform::Script& s) { s.clickInWindow(239 + 30, 240 + 9); }
    static void clickOptionText(platform::Script& s, int radioY) {
        s.clickInWindow(55 + 30, radioY + 4);
    }
    static cSettingsDialog* dialog() { return activeToolkitWindow<cSettingsDialog>(); }
    static int32_t stored(int type) {
        cFilterSettings settings;
        cSettingsAccess access(0, 0, 0, 0, &settings);
        return access.get(type);
    }
    // Which option of each group shows the checked look (a dot in the radio's middle), or -1
    // when not exactly one does.
    static std::vector<int> checked() {
        const platform::Surface* s = platform::windowSurface(platform::activeWindow());
        const int radioYs[3][2] = {{63, 81}, {120, 140}, {180, 200}};
        std::vector<int> out;
        for (const auto& ys : radioYs) {
            const bool dots[2] = {s->pixel(39 + 4, ys[0] + 4) != kWhite,
                                  s->pixel(39 + 4, ys[1] + 4) != kWhite};
            out.push_back(dots[0] == dots[1] ? -1 : dots[1] ? 1 : 0);
        }
        return out;
    }
    void closePlugin() {
        window.reset();
        delete plugin;
        plugin = nullptr;
    }
};

TEST_F(SettingsDialogTest, CancelRestoresTheSettingsThatHeldWhenTheDialogOpened) {
    setDefaultPreview(1);
    makeWindow(300, 200);
    platform::Script script;
    openSettings(script);
    std::vector<platform::Pixel> before;
    auto surfacePixels = [] {
        const platform::Surface* s = platform::windowSurface(platform::activeWindow());
        std::vector<platform::Pixel> pixels;
        for (int y = 0; y < cSettingsDialog::kHeight; ++y)
            for (int x = 0; x < cSettingsDialog::kWidth; ++x) pixels.push_back(s->pixel(x, y));
        return pixels;
    };
    script.then([&] {
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(activeWindowSize(),
                  std::make_pair(cSettingsDialog::kWidth, cSettingsDialog::kHeight));
        // "Dual Preview Mode" is checked; the others show their first option.
        EXPECT_EQ(checked(), (std::vector<int>{1, 0, 0}));
        std::string error;
        EXPECT_TRUE(platform::saveWindowPng(platform::activeWindow(),
                                            screenshotPath("settings-dialog"), error))
            << error;
        before = surfacePixels();
    });
    // The checked option again: nothing changes, not a pixel.
    clickOptionText(script, 81);
    script.then([&] {
        auto* access = static_cast<cDialogFilterPlugin*>(plugin)->settingsAccess();
        EXPECT_EQ(access->get(cSettingsAccess::defaultPreview), 1);
        EXPECT_TRUE(surfacePixels() == before);
    });
    // "Single Preview Mode", by its text, and the other groups by their radio buttons.
    clickOptionText(script, 63);
    script.clickInWindow(39 + 4, 140 + 4).clickInWindow(39 + 4, 200 + 4);
    script.then([&] {
        EXPECT_EQ(checked(), (std::vector<int>{0, 1, 1}));
        auto* access = static_cast<cDialogFilterPlugin*>(plugin)->settingsAccess();
        EXPECT_EQ(access->get(cSettingsAccess::defaultPreview), 0);
        EXPECT_EQ(access->get(cSettingsAccess::previewBehaviour), 1);
        EXPECT_EQ(access->get(cSettingsAccess::showMoreBehaviour), 1);
    });
    settingsCancel(script);
    script.then([&] {
        EXPECT_EQ(dialog(), nullptr);
        auto* access = static_cast<cDialogFilterPlugin*>(plugin)->settingsAccess();
        EXPECT_EQ(access->get(cSettingsAccess::defaultPreview), 1);
        EXPECT_EQ(access->get(cSettingsAccess::previewBehaviour), 0);
        EXPECT_EQ(access->get(cSettingsAccess::showMoreBehaviour), 0);
    });
    cancel(script);
    window->open();
    closePlugin();
    EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 1);
    EXPECT_EQ(stored(cSettingsAccess::previewBehaviour), 0);
    EXPECT_EQ(stored(cSettingsAccess::showMoreBehaviour), 0);
}

TEST_F(SettingsDialogTest, OkKeepsTheChoicesForTheNextDialogs) {
    makeWindow(300, 200);
    platform::Script script;
    openSettings(script);
    script.then([&] { EXPECT_EQ(checked(), (std::vector<int>{0, 0, 0})); });
    clickOptionText(script, 81);
    clickOptionText(script, 200);
    settingsOk(script);
    script.then([&] { EXPECT_EQ(dialog(), nullptr); });
    // Opened again in the same dialog: the choices stand.
    openSettings(script);
    script.then([&] { EXPECT_EQ(checked(), (std::vector<int>{1, 0, 1})); });
    settingsCancel(script);
    cancel(script);
    window->open();
    closePlugin();
    EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 1);
    EXPECT_EQ(stored(cSettingsAccess::showMoreBehaviour), 1);

    // The next dialog opens with two previews and the information strip shown.
    makeWindow(300, 200);
    platform::Script next;
    next.then([&] {
        EXPECT_EQ(window->arrangement(), cFilterMainWindow::stacked);
        EXPECT_EQ(activeWindowSize(), std::make_pair(670, 540));
    });
    cancel(next);
    window->open();
}

TEST_F(SettingsDialogTest, TheRealTimeChoiceMakesALeftDragRenderThePreviewsWhileItMoves) {
    for (const bool realTime : {false, true}) {
        SCOPED_TRACE(realTime ? "update while the slider moves" : "update after the slider moved");
        makeWindow(300, 200);
        platform::Script script;
        if (realTime) {
            openSettings(script);
            clickOptionText(script, 140); // "Update preview when slider is moved"
            settingsOk(script);
        }
        int before = 0, during = 0, after = 0;
        script.then([&] {
            GUI::cFilterSlider* slider = firstSlider();
            ASSERT_NE(slider, nullptr);
            const int x = slider->thumb->getAbsoluteX() + 7, y = slider->thumb->getAbsoluteY() + 7;
            script.then([&] { before = window->previews[0]->refreshCount; });
            script.moveInWindow(x, y).press();
            for (int i = 1; i <= 8; ++i) script.moveInWindow(x + 4 * i, y);
            script.then([&] { during = window->previews[0]->refreshCount; });
            script.release();
            script.then([&] { after = window->previews[0]->refreshCount; });
            cancel(script);
        });
        window->open();
        if (realTime) {
            EXPECT_GE(during - before, 4);
        } else {
            EXPECT_EQ(during, before);
            EXPECT_GT(after, during); // the release renders
        }
        closePlugin();
    }
    EXPECT_EQ(stored(cSettingsAccess::previewBehaviour), 1);
}

// Settings are shared by every run: OK writes what the person changed, and leaves what
// another run wrote meanwhile to the others.
TEST_F(SettingsDialogTest, OkWritesOnlyWhatThePersonChanged) {
    {
        // The store holds all three, as after any earlier run.
        cFilterSettings settings;
        cSettingsAccess access(0, 0, 0, 0, &settings);
        for (int type : {cSettingsAccess::defaultPreview, cSettingsAccess::previewBehaviour,
                         cSettingsAccess::showMoreBehaviour})
            access.set(type, 0);
    }
    makeWindow(300, 200);
    platform::Script script;
    openSettings(script);
    script.then([&] { // another run's choice, made while this dialog is open
        cFilterSettings other;
        cSettingsAccess access(0, 0, 0, 0, &other);
        access.set(cSettingsAccess::defaultPreview, 1);
    });
    clickOptionText(script, 140); // "Update preview when slider is moved"
    settingsOk(script);
    script.then([&] {
        EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 1);
        EXPECT_EQ(stored(cSettingsAccess::previewBehaviour), 1);
    });
    cancel(script);
    window->open();
    closePlugin();
    EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 1);
    EXPECT_EQ(stored(cSettingsAccess::previewBehaviour), 1);
}

// Two dialogs at once: another run confirms "Dual Preview Mode" after this one started and
// before its SETTINGS opens. This run's settings dialog shows it checked. Cancelled, or with
// another setting confirmed, it writes nothing of it; a choice of "Single Preview Mode" there
// (directly, or after Dual) is kept, though this run read Single when it started.
TEST_F(SettingsDialogTest, ASettingsDialogShowsAnotherRunsChoiceAndKeepsWhatItShows) {
    struct Case {
        const char* name;
        std::vector<int> clicks; // the options' rows, in turn
        bool ok;                 // else Cancel
        int defaultPreview, previewBehaviour;
    };
    const Case cases[] = {
        {"cancelled", {63}, false, 1, 0},
        {"another option confirmed", {140}, true, 1, 1}, // "Update preview when slider is moved"
        {"Single", {63}, true, 0, 0},
        {"Dual, then Single", {81, 63}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(registry.file("current_user.registry"));
        makeWindow(300, 200);
        {
            cFilterSettings other;
            other.setDefaultPreview(1);
        }
        platform::Script script;
        openSettings(script);
        script.then([&] { EXPECT_EQ(checked(), (std::vector<int>{1, 0, 0})); });
        for (int row : c.clicks) clickOptionText(script, row);
        if (c.ok)
            settingsOk(script);
        else
            settingsCancel(script);
        script.then([&] { EXPECT_EQ(stored(cSettingsAccess::defaultPreview), c.defaultPreview); });
        cancel(script);
        window->open();
        closePlugin();
        EXPECT_EQ(stored(cSettingsAccess::defaultPreview), c.defaultPreview);
        EXPECT_EQ(stored(cSettingsAccess::previewBehaviour), c.previewBehaviour);
    }
}

// A choice confirmed is written once: another run that chooses otherwise after it, and ends
// first, keeps its choice when this run ends.
TEST_F(SettingsDialogTest, AConfirmedChoiceIsNotWrittenAgainOverALaterRunsChoice) {
    makeWindow(300, 200);
    platform::Script script;
    openSettings(script);
    clickOptionText(script, 81); // "Dual Preview Mode"
    settingsOk(script);
    script.then([&] {
        EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 1);
        cFilterSettings other;
        other.setDefaultPreview(0);
    });
    cancel(script);
    window->open();
    closePlugin();
    EXPECT_EQ(stored(cSettingsAccess::defaultPreview), 0);
}

TEST_F(SettingsDialogTest, OkTellsWhenTheStoreCannotTakeTheChoices) {
    struct Case {
        const char* name;
        std::string reason; // the store's, in the last box; none when it takes them
        bool folderInPlace = false;
        bool diskFull = false;
        std::size_t boxes = 0; // with those that tell of the same store or the state file
    };
    const Case cases[] = {
        {"a store that takes them", ""},
        // The key that the plug-in's settings make at once is not written either.
        {"a folder where the store's file should be", "is a folder", true, false, 2},
        // Nor is the state file, which OK writes too.
        {"a disk that takes only a few bytes", std::strerror(EFBIG), false, true, 2},
    };
    const std::string store = registry.file("current_user.registry");
    const auto chooseAll = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            makeWindow(300, 200);
            if (c.folderInPlace) {
                std::filesystem::remove(store);
                std::filesystem::create_directory(store);
            }
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(8);
            platform::Script script;
            openSettings(script);
            // The default preview that does not hold now: a change to write.
            script.then([&] {
                auto* access = static_cast<cDialogFilterPlugin*>(plugin)->settingsAccess();
                clickOptionText(script, access->get(cSettingsAccess::defaultPreview) ? 63 : 81);
                settingsOk(script);
                script.then([&] {
                    EXPECT_EQ(dialog(), nullptr);
                    if (c.reason.empty()) {
                        EXPECT_EQ(script.boxes().size(), 0u);
                        return;
                    }
                    ASSERT_EQ(script.boxes().size(), c.boxes);
                    const platform::BoxRecord& box = script.boxes().back();
                    EXPECT_NE(box.text.find(store + ": " + c.reason), std::string::npos)
                        << box.text;
                    EXPECT_EQ(box.title, "Error");
                    EXPECT_EQ(box.flags, unsigned(platform::boxOk | platform::boxIconError));
                });
                cancel(script);
            });
            window->open();
            limit.reset();
            closePlugin();
            if (c.folderInPlace) std::filesystem::remove_all(store);
        }
    };
    // In a process of its own: the file size limit holds there only.
    EXPECT_TRUE(testsupport::finishesWithin(60, chooseAll));
}

class AboutBoxTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::setProcessStarter([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        platform::setProcessStarter(nullptr);
        MainWindowTest::TearDown();
    }
    static void setWebLanguage(const std::string& language) {
        namespace registry = platform::registry;
        registry::Key key = registry::root(registry::Root::localMachine);
        std::vector<registry::Key> opened;
        for (const char* name : {"Software", "Zanovia", "Tintora2_PS_Std"}) {
            registry::Key next = nullptr;
            ASSERT_EQ(registry::createKey(key, name, next), registry::Status::ok);
            opened.push_back(next);
            key = next;
        }
        registry::setValue(key, "weblanguage", language);
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) registry::closeKey(*it);
    }
    // The logo of the main window.
    static void clickLogo(platform::Script& s) { s.clickInWindow(635 + 8, 11 + 8); }

    std::vector<std::vector<std::string>> started;
};

TEST_F(AboutBoxTest, TheLogoOpensTheAboutBoxANewsLineOpensTheNewsPageTheRightsLineCloses) {
    setWebLanguage("german");
    makeWindow(300, 200);
    std::string error;
    platform::Script script;
    clickLogo(script);
    script.then([&] {
        auto* about = activeToolkitWindow<cAboutWindow>();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(activeWindowSize(), std::make_pair(301, 360));
        EXPECT_TRUE(platform::saveWindowPng(about->hwnd, screenshotPath("about-box"), error))
            << error;
        // The version line in grey, as the build's date writes it.
        bool found = false;
        for (auto& child : about->root->children)
            if (auto* text = dynamic_cast<GUI::cFilterText*>(child.object))
                found |=
                    text->y == 96 && std::string(text->getText()).rfind("Version 2.001-", 0) == 0;
        EXPECT_TRUE(found);
    });
    // The second and the third news lines open the page too; the box stays.
    for (const int y : {185, 200, 215}) script.clickInWindow(25 + 5, y + 5);
    script.then([&] {
        EXPECT_NE(activeToolkitWindow<cAboutWindow>(), nullptr);
        const std::vector<std::string> news = {
            "xdg-open", "https://www.zanovia.example/news?lang=german&bid=754"};
        EXPECT_EQ(started, (std::vector<std::vector<std::string>>(3, news)));
    });
    script.clickInWindow(25 + 40, 126 + 4); // the rights line
    script.then([&] { EXPECT_EQ(activeToolkitWindow<cAboutWindow>(), nullptr); });
    cancel(script);
    window->open();
    EXPECT_EQ(started.size(), 3u);
}

TEST_F(AboutBoxTest, AHostileWebLanguageNeverEntersTheAddress) {
    setWebLanguage("de&bid=1 \"x\"");
    makeWindow(300, 200);
    platform::Script script;
    clickLogo(script);
    script.clickInWindow(25 + 5, 185 + 5);
    script.clickInWindow(5, 5);
    cancel(script);
    window->open();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][1], "https://www.zanovia.example/news?lang=usa&bid=754");
}

TEST_F(AboutBoxTest, HelpOpensTheHelpPageInThePlugInsFolder) {
    makeWindow(300, 200);
    platform::Script script;
    script.clickInWindow(400 + 10, 440 + 8);
    cancel(script);
    window->open();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{
                  "xdg-open", encodeAddress(cFilterSettings().folderUrl() + "/doc/index.html")}));
}

TEST_F(AboutBoxTest, TheAboutSelectorRunsTheBoxWithoutAnInstance) {
    // What every plug-in module registers before the host's first call.
    registerDialogPlugin(nullptr);
    setModuleHandle(platform::thisModule());
    platform::Script script;
    script.then([&] {
        EXPECT_NE(activeToolkitWindow<cAboutWindow>(), nullptr);
        EXPECT_EQ(activeWindowSize(), std::make_pair(301, 360));
    });
    script.clickInWindow(150, 300);
    result = 7;
    data = 0;
    dispatchSelector(hostapi::kSelectorAbout, &fake.record, &data, &result);
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(data, 0);
    setAboutBox(nullptr);
}

TEST(AboutWindowTest, TheVersionTextCarriesTheBuildDate) {
    struct Case {
        const char* date;
        const char* text;
    };
    const Case cases[] = {
        {"Jun 22 2004", "Version 2.001-062204"},
        {"Jan  5 2010", "Version 2.001-010510"},
        {"Dec 31 1999", "Version 2.001-123199"},
        {"Foo 01 2003", "Version 2.001-130103"},
    };
    for (const Case& c : cases) EXPECT_EQ(cAboutWindow::versionText("Version", c.date), c.text);
}

} // namespace
