// The control panel built headless for real filters: rows, tabs, the protect sliders, the zone
// statistics of a known image and the histogram, probed by pixels and saved as screenshots.
#include "AdvancedFilter.h"
#include "dialog/ColorSwatchButton.h"
#include "dialog/FilterMainWindow.h"
#include "dialog/HistogramView.h"
#include "dialog/PanelTabs.h"
#include "dialog/PipetteAction.h"
#include "dialog/PipetteColorArea.h"
#include "filters/avelor/Plugins.h"
#include "filters/common/CatalogFilter.h"
#include "filters/xaltor/Plugins.h"
#include "foundation/ModuleHandle.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "gui/FilterText.h"
#include "gui/Frame.h"
#include "gui/GUIButton.h"
#include "gui/IntReloader.h"
#include "gui/PopUp.h"
#include "gui/SliderIntReloader.h"
#include "gui/Window.h"
#include "kernel/CallContext.h"
#include "kernel/ComponentAction.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"
#include "platform/Screenshot.h"
#include "platform/Script.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/WindowSetup.h"
#include "plugin/FakeRecord.h"
#include "resources/tools/HeapHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Serves one 8-bit RGB image as the host's input, whatever region is asked for.
class cImageHost : public cHeapHost {
public:
    explicit cImageHost(std::vector<uint8_t> rgb) : rgb_(std::move(rgb)) {}
    void filterRect(cRect& out) override { out = cRect(0, kWidth, 0, kHeight); }
    void requestRegion(const cRect& rect, int step) override {
        requested = rect;
        requestedStep = step;
    }
    bool requestFailed() override { return refuses; }
    void inputBlock(cPixelBlock*& out) override {
        out = unreadable ? nullptr
                         : createPixelBlockOverMemory(rgb_.data(), kWidth, kHeight, 1, 3, 0, 1,
                                                      ImageMode::kRGB, kWidth * 3, 0, 0);
    }
    bool unreadable = false; // the host gives no input block
    // The host refuses every region, but its input block still shows the pixels of before.
    bool refuses = false;
    // The colour picker answers from the list, or gives the colour back as a cancel does.
    void pickColor(int components[3]) override {
        ++picks;
        if (pickAnswers.empty()) return;
        for (int i = 0; i < 3; ++i) components[i] = pickAnswers.front()[std::size_t(i)];
        pickAnswers.pop_front();
    }
    cRect requested;
    int requestedStep = 0;
    std::deque<std::array<int, 3>> pickAnswers;
    int picks = 0;

private:
    std::vector<uint8_t> rgb_;
};

std::string screenshotFolder() {
    const char* build = std::getenv("TINTORA_BUILD_DIR");
    std::filesystem::path folder = build != nullptr
                                       ? std::filesystem::path(build) / "tests/dialog/screenshots"
                                       : "screenshots";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// Two sliders and a pop-up of three entries.
const cFilterDefinition kWithPopUp = {
    "Eskal",
    cFilterValues{},
    {{{cControlKind::slider, 0, 101, 0},
      {cControlKind::slider, 1, 101, 0},
      {cControlKind::popUp, 5, 0, 3}}},
    3,
    [](const cFilterValues&, cPixelBlock& source, cPixelBlock& destination) {
        source.copyTo(&destination);
    },
};

class cEskalLike : public cCatalogComponent {
public:
    explicit cEskalLike(cDialogFilterPlugin* p) : cCatalogComponent(p, kWithPopUp) {}
};
struct cEskalUnderTest : tCatalogPlugin<cEskalLike, cCatalogSmallVersion> {
    static constexpr const char* kName = "Eskal";
    using tCatalogPlugin::tCatalogPlugin;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetWindowSystem();
        GUI::clearCurrentWindow();
        fake.setImage(ImageMode::kRGB, kWidth, kHeight, 3);
        setCallContext(&result, &data, &fake.record);
        // The instance is made without a module path, so that no state file is written beside
        // the test program; the strings and the skin come from the test program's resources.
        setModuleHandle(platform::thisModule());
        loadStringTable();
        clearModuleHandle();
    }
    void TearDown() override {
        if (plugin) delete plugin; // gives the instance's handle back
        setKernelHost(nullptr);
        dropStringTable();
        clearModuleHandle();
        GUI::clearCurrentWindow();
        platform::resetWindowSystem();
    }

    // The plug-in over an image; its component is the panel component.
    template <class Plugin> cPanelFilterComponent* makePanel(std::vector<uint8_t> rgb) {
        plugin = createCatalogPlugin<Plugin>(catalogIdentity(Plugin::kName));
        EXPECT_NE(plugin, nullptr);
        host = new cImageHost(std::move(rgb));
        plugin->setHost(host);
        setKernelHost(host);
        setModuleHandle(platform::thisModule());
        auto* dialogPlugin = static_cast<cDialogFilterPlugin*>(plugin);
        dialogPlugin->component();
        return dialogPlugin->panelComponent();
    }

    FakeRecord fake;
    int16_t result = 0;
    intptr_t data = 0;
    cFilterPlugin* plugin = nullptr;
    cImageHost* host = nullptr; // owned by the plug-in
    testsupport::RegistryDir registry;
};

struct cXaltorUnderTest : cXaltorPlugin {
    static constexpr const char* kName = "Xaltor";
    using cXaltorPlugin::cXaltorPlugin;
};

// An analysis of the whole image that only counts what it was given to render.
class cCountingAction : public cComponentAction {
public:
    bool render(cPixelBlock*, cPixelBlock*) override {
        ++renders;
        return true;
    }
    cPixelBlock* image() override { return nullptr; }
    int imageMode() override { return ImageMode::kRGB16; }
    int renders = 0;
};

struct cAnalysingXaltor : cXaltorUnderTest {
    using cXaltorUnderTest::cXaltorUnderTest;
    ~cAnalysingXaltor() override { static_cast<GUI::cAction*>(analysis)->release(); }
    cComponentAction* processor() override { return analysis; }
    cCountingAction* analysis = [] {
        auto* action = new cCountingAction;
        action->retain();
        return action;
    }();
};

std::vector<uint8_t> uniform(uint8_t v) {
    return std::vector<uint8_t>(std::size_t(kWidth * kHeight * 3), v);
}

// A horizontal ramp in three tints, so that the histogram has bars.
std::vector<uint8_t> ramp() {
    std::vector<uint8_t> rgb(std::size_t(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[std::size_t((y * kWidth + x) * 3 + c)] = uint8_t(x * 4 * (c + 2) / 4 % 256);
    return rgb;
}

template <class T> std::vector<T*> childrenOf(GUI::cGUIArea* area) {
    std::vector<T*> out;
    for (auto& child : area->children)
        if (auto* t = dynamic_cast<T*>(child.object)) out.push_back(t);
    return out;
}

struct Panel {
    GUI::cFilterArea* root;
    GUI::cGUIArea* standard;
    GUI::cGUIArea* advanced;
};

Panel partsOf(cPanelFilterComponent* component) {
    auto* root = dynamic_cast<GUI::cFilterArea*>(component->area()->children.front().object);
    auto pages = childrenOf<GUI::cFilterArea>(root);
    return {root, pages.at(0), pages.at(1)};
}

// The zone value texts of the advanced page (the labels stand at x 17), laid out, by their y.
std::map<int, std::string> zoneValues(GUI::cGUIArea* advanced) {
    std::map<int, std::string> out;
    for (GUI::cFilterText* text : childrenOf<GUI::cFilterText>(advanced)) {
        if (text->x == 17) continue;
        text->handleEvent(0, 0, nullptr, GUI::evRelayout);
        out[text->y] = text->getText();
    }
    return out;
}

// Runs the panel in a modal window of the main screen's size; `steps` adds the script's steps,
// after which the window closes.
void runPanel(cPanelFilterComponent* component,
              const std::function<void(platform::Script&, GUI::cWindow&)>& steps) {
    // The window does not own its root; the root goes after the window.
    auto screen = std::make_unique<GUI::cGUIArea>(0, 0, 670, 480);
    GUI::cGUIArea ownerRoot(0, 0, 100, 100);
    GUI::cWindow owner(&ownerRoot, nullptr);
    owner.open();
    component->replaceArea(10, 90, 260, 309, screen.get());
    GUI::cDialogModalWindow window(screen.get(), &owner);
    platform::Script script;
    steps(script, window);
    script.then([&] { window.close(); });
    window.open();
    EXPECT_EQ(script.remaining(), 0u);
    owner.close();
}

// Runs the panel and calls `look` once it is drawn.
void showPanel(cPanelFilterComponent* component, const std::function<void(GUI::cWindow&)>& look) {
    runPanel(component, [&](platform::Script& script, GUI::cWindow& window) {
        script.then([&] { look(window); });
    });
}

platform::Pixel at(GUI::cWindow& window, int x, int y) {
    return platform::windowSurface(window.hwnd)->pixel(x, y);
}

TEST_F(PanelTest, XaltorPanelRowsTabsAndZonesOfAWhiteImage) {
    cPanelFilterComponent* component = makePanel<cXaltorUnderTest>(uniform(255));
    ASSERT_NE(component, nullptr);
    showPanel(component, [&](GUI::cWindow& window) {
        const Panel panel = partsOf(component);
        // The sliders stand from the top row down, the first added last.
        std::vector<int> ys;
        for (GUI::cFilterSlider* s : childrenOf<GUI::cFilterSlider>(panel.standard))
            ys.push_back(s->y);
        EXPECT_EQ(ys, (std::vector<int>{162, 194, 226}));
        for (GUI::cFilterSlider* s : childrenOf<GUI::cFilterSlider>(panel.standard)) {
            EXPECT_EQ(s->x, 12);
            EXPECT_EQ(s->width, 213);
        }
        EXPECT_EQ(childrenOf<GUI::cFilterSlider>(panel.standard).back()->getValue(), 50);
        // No advanced page for Xaltor: only the BASIC tab.
        EXPECT_EQ(childrenOf<cPanelTabButton>(panel.root).size(), 1u);
        EXPECT_FALSE(panel.advanced->isVisible(false));
        // The protect sliders exist all the same.
        std::vector<int> protect;
        for (GUI::cFilterSlider* s : childrenOf<GUI::cFilterSlider>(panel.advanced))
            protect.push_back(s->y);
        EXPECT_EQ(protect, (std::vector<int>{238, 158}));
        // The statistics are of the filtered sample: Xaltor turns grey, white included, into
        // black, so every sample is pure black.
        EXPECT_EQ(zoneValues(panel.advanced), (std::map<int, std::string>{
                                                  {119, "0.0%"},   // specular
                                                  {136, "0.0%"},   // highlights with detail
                                                  {199, "100.0%"}, // pure black
                                                  {216, "0.0%"},   // shadows with detail
                                              }));
        EXPECT_EQ(host->requestedStep, 1);
        EXPECT_EQ(host->requested, cRect(0, kWidth, 0, kHeight));
        // The panel's skin shows at its place, around the standard page.
        EXPECT_EQ(at(window, 10 + 3, 90 + 150), platform::makePixel(0x23, 0x27, 0x2d));
        std::string error;
        EXPECT_TRUE(
            platform::saveWindowPng(window.hwnd, screenshotFolder() + "/xaltor-panel.png", error))
            << error;
    });
}

TEST_F(PanelTest, TabsSwitchPagesAndTheHistogramDrawsBars) {
    cPanelFilterComponent* component = makePanel<cHarnolUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    showPanel(component, [&](GUI::cWindow& window) {
        const Panel panel = partsOf(component);
        auto tabs = childrenOf<cPanelTabButton>(panel.root);
        ASSERT_EQ(tabs.size(), 2u);
        EXPECT_EQ(tabs[1]->x, 63);
        EXPECT_TRUE(panel.standard->isVisible(false));
        // BASIC is selected: clicking it does nothing.
        tabs[0]->getAction()->handle(0, 0, nullptr, GUI::evLeftUp);
        EXPECT_TRUE(panel.standard->isVisible(false));
        tabs[1]->getAction()->handle(0, 0, nullptr, GUI::evLeftUp);
        EXPECT_FALSE(panel.standard->isVisible(false));
        EXPECT_TRUE(panel.advanced->isVisible(false));
        platform::updateWindow(window.hwnd);
        // The histogram view at (17, 35) of the advanced page: some column holds a bar.
        const int left = 10 + 10 + 17, top = 90 + 30 + 35;
        int bars = 0;
        for (int x = left; x < left + 200; ++x)
            bars += at(window, x, top + 69) != platform::makePixel(255, 255, 255);
        EXPECT_GT(bars, 10);
        std::string error;
        EXPECT_TRUE(
            platform::saveWindowPng(window.hwnd, screenshotFolder() + "/advanced-panel.png", error))
            << error;
        tabs[0]->getAction()->handle(0, 0, nullptr, GUI::evLeftUp);
        EXPECT_TRUE(panel.standard->isVisible(false));
        EXPECT_FALSE(panel.advanced->isVisible(false));
    });
}

// Shows the advanced page: the zone values read as given, and the histogram view, which has no
// bars to draw, is white inside its frame.
void expectZonesAndABlankHistogram(cPanelFilterComponent* component,
                                   const std::map<int, std::string>& zones) {
    showPanel(component, [&](GUI::cWindow& window) {
        const Panel panel = partsOf(component);
        EXPECT_EQ(zoneValues(panel.advanced), zones);
        childrenOf<cPanelTabButton>(panel.root)[1]->getAction()->handle(0, 0, nullptr, 0);
        platform::updateWindow(window.hwnd);
        const int left = 10 + 10 + 17, top = 90 + 30 + 35;
        for (int y = top; y < top + 70; y += 7)
            for (int x = left; x < left + 200; x += 3)
                ASSERT_EQ(at(window, x, y), platform::makePixel(255, 255, 255)) << x << "," << y;
        // The frame's bottom line, two pixels below the view.
        EXPECT_EQ(at(window, left + 100, top + 70 + 1), platform::makePixel(0, 0, 0));
    });
}

TEST_F(PanelTest, AWhiteSampleIsSpecularAndDrawsNoHistogramBars) {
    cPanelFilterComponent* component = makePanel<cHarnolUnderTest>(uniform(255));
    ASSERT_NE(component, nullptr);
    // This filter changes nothing: white stays white, 2047 on the working scale.
    expectZonesAndABlankHistogram(component,
                                  {{119, "100.0%"}, {136, "0.0%"}, {199, "0.0%"}, {216, "0.0%"}});
}

// The whole image's analysis takes nothing from a refused region: the host's buffer may still
// hold older pixels.
TEST_F(PanelTest, TheAnalysisOfTheWholeImageTakesNothingFromARefusedRegion) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "delivered");
        ASSERT_NE(makePanel<cAnalysingXaltor>(ramp()), nullptr);
        host->refuses = refused;
        auto* analysing = static_cast<cAnalysingXaltor*>(plugin);
        analysing->processAll();
        EXPECT_EQ(analysing->analysis->renders, refused ? 0 : 1);
        delete plugin; // with its host
        plugin = nullptr;
        setKernelHost(nullptr);
    }
}

TEST_F(PanelTest, WithoutASampleTheZonesReadZeroAndTheHistogramIsBlank) {
    struct Case {
        const char* name;
        void (*spoil)(cImageHost&);
    };
    const Case cases[] = {
        {"no input block", [](cImageHost& h) { h.unreadable = true; }},
        {"a refused region over older pixels", [](cImageHost& h) { h.refuses = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cPanelFilterComponent* component = makePanel<cHarnolUnderTest>(ramp());
        ASSERT_NE(component, nullptr);
        c.spoil(*host);
        expectZonesAndABlankHistogram(component,
                                      {{119, "0.0%"}, {136, "0.0%"}, {199, "0.0%"}, {216, "0.0%"}});
        delete plugin; // with its host
        plugin = nullptr;
        setKernelHost(nullptr);
    }
}

} // namespace

namespace {

TEST_F(PanelTest, SlidersRedrawEveryDisplayAndFollowTheLiveDragSetting) {
    struct Case {
        int previewBehaviour;
        bool liveLeft, liveRight;
    } cases[] = {{0, false, true}, {1, true, false}, {7, true, false}};
    for (const Case& c : cases) {
        cFilterSettings().setPreviewBehaviour(c.previewBehaviour); // written back at once
        cPanelFilterComponent* component = makePanel<cXaltorUnderTest>(ramp());
        ASSERT_NE(component, nullptr);
        GUI::cGUIArea screen(0, 0, 670, 480);
        component->replaceArea(10, 90, 260, 309, &screen);
        // The histogram view and the four zone values.
        EXPECT_EQ(component->displays().size(), 5u);
        const auto& entries = component->reloaderFactory()->entries;
        ASSERT_EQ(entries.size(), 5u); // two protect sliders, three of Xaltor's
        for (GUI::cSliderIntReloader* entry : entries) {
            EXPECT_EQ(entry->reloader->views, component->displays());
            EXPECT_EQ(entry->liveLeft, c.liveLeft) << c.previewBehaviour;
            EXPECT_EQ(entry->liveRight, c.liveRight) << c.previewBehaviour;
        }
        // The first protect slider writes protectShadows.
        entries[0]->setValue(30);
        EXPECT_EQ(component->protectShadows, 30);
        screen.deleteChildren();
        delete plugin;
        plugin = nullptr;
    }
}

} // namespace

namespace {

TEST_F(PanelTest, TheFactoryAnswersNullWhenTheHostHasNoHandle) {
    fake.handles.newProc = [](int32_t) -> hostapi::HostHandle { return nullptr; };
    EXPECT_EQ(cXaltorPlugin::create(), nullptr);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(fake.liveHandles, 0);
}

TEST_F(PanelTest, TheFactoryGivesTheInstanceItsIdTilesAndStateFileName) {
    plugin = cXaltorPlugin::create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(data, 0); // the instance lives in the host's handle
    EXPECT_EQ(plugin->filterId(), fourCharCode("q766"));
    EXPECT_EQ(plugin->tiler().tileWidth(), 700);
    EXPECT_EQ(plugin->tiler().tileHeight(), 700);
    auto* dialogPlugin = static_cast<cDialogFilterPlugin*>(plugin);
    EXPECT_EQ(dialogPlugin->stateFileName(), "Xaltor.cfg");
    EXPECT_EQ(dialogPlugin->buildId(), 754);
    int ok = 1;
    std::unique_ptr<GUI::cWindow> dialog(dialogPlugin->dialog(&ok));
    EXPECT_NE(dynamic_cast<cFilterMainWindow*>(dialog.get()), nullptr);
    EXPECT_NE(dynamic_cast<cXaltorSmallVersion*>(dialogPlugin->smallVersion()), nullptr);
    EXPECT_NE(dynamic_cast<cXaltorComponent*>(dialogPlugin->component()), nullptr);
    EXPECT_EQ(dialogPlugin->panelComponent(), dialogPlugin->component());
}

} // namespace

namespace {

TEST_F(PanelTest, APopUpStandsInItsRowAndWritesTheChoice) {
    cPanelFilterComponent* component = makePanel<cEskalUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    auto* filter = static_cast<cCatalogComponent*>(component);
    filter->params[5] = 1;
    GUI::cGUIArea screen(0, 0, 670, 480);
    component->replaceArea(10, 90, 260, 309, &screen);
    const Panel panel = partsOf(component);
    auto popUps = childrenOf<GUI::cFilterPopUp>(panel.standard);
    ASSERT_EQ(popUps.size(), 1u);
    GUI::cFilterPopUp* popUp = popUps[0];
    EXPECT_EQ(popUp->x, 19);
    EXPECT_EQ(popUp->y, 162);
    EXPECT_EQ(popUp->width, 199);
    EXPECT_EQ(popUp->getValue(), 1);
    EXPECT_EQ(popUp->itemToValue.size(), 3u);
    // The pop-up was made last, so it is added first.
    EXPECT_EQ(panel.standard->children.size(), 3u);
    popUp->select(2);
    EXPECT_EQ(filter->params[5], 2);
    screen.deleteChildren();
}

} // namespace

namespace {

TEST_F(PanelTest, ZoneValuesFollowAParameterChange) {
    cPanelFilterComponent* component = makePanel<cXaltorUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    showPanel(component, [&](GUI::cWindow&) {
        const Panel panel = partsOf(component);
        EXPECT_NE(zoneValues(panel.advanced)[199], "100.0%");
        // Saturation 0 and brightness 0 leave nothing but black; the sliders' reloaders
        // redraw the zone texts, which bring the statistics up to date.
        const auto& entries = component->reloaderFactory()->entries;
        entries[3]->setValue(0);
        entries[4]->setValue(0);
        std::map<int, std::string> shown;
        for (GUI::cFilterText* text : childrenOf<GUI::cFilterText>(panel.advanced))
            if (text->x != 17) shown[text->y] = text->getText();
        EXPECT_EQ(shown[199], "100.0%");
        EXPECT_EQ(shown[119], "0.0%");
    });
}

} // namespace

namespace {

struct cAvelorUnderTest : cAvelorPlugin {
    static constexpr const char* kName = "Avelor";
    using cAvelorPlugin::cAvelorPlugin;
};

// Retained for the test's length: the pipette button releases it too.
struct HeldPipette {
    HeldPipette() : action(new cPipetteAction(nullptr)) { action->retain(); }
    ~HeldPipette() { action->release(); }
    cPipetteAction* action;
};

cPipetteColorArea* colorControlOf(cPanelFilterComponent* component) {
    auto controls = childrenOf<cPipetteColorArea>(partsOf(component).standard);
    return controls.size() == 1 ? controls[0] : nullptr;
}

// The control in Avelor's second row: the page at (20, 120) of the window, the control 7 pixels
// right of x 12, so at (39, 314); its swatch at (139, 1) and its base line 18 below its top.
constexpr int kControlX = 10 + 10 + 19, kControlY = 90 + 30 + 194;

TEST_F(PanelTest, AColourControlStandsInItsRowWithSwatchPipetteAndFrames) {
    cPanelFilterComponent* component = makePanel<cAvelorUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    HeldPipette pipette;
    component->setPipetteAction(pipette.action);
    showPanel(component, [&](GUI::cWindow& window) {
        const Panel panel = partsOf(component);
        // Slider, colour control, pop-up from the top row down; the pop-up was added first.
        std::vector<int> ys;
        for (auto& child : panel.standard->children) ys.push_back(child.object->y);
        EXPECT_EQ(ys, (std::vector<int>{162, 194, 226}));
        cPipetteColorArea* control = colorControlOf(component);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->x, 19);
        EXPECT_EQ(control->width, 198); // to 213, less 12 and 3
        EXPECT_EQ(control->height, 26);
        std::vector<GUI::cGUIObject*> children;
        for (auto& child : control->children) children.push_back(child.object);
        ASSERT_EQ(children.size(), 5u);
        EXPECT_NE(dynamic_cast<GUI::cFilterText*>(children[0]), nullptr);
        auto* swatch = dynamic_cast<cColorSwatchButton*>(children[1]);
        ASSERT_NE(swatch, nullptr);
        EXPECT_NE(dynamic_cast<GUI::cFrame*>(children[2]), nullptr);
        auto* pipetteButton = dynamic_cast<GUI::cGUIActionButton*>(children[3]);
        ASSERT_NE(pipetteButton, nullptr);
        EXPECT_NE(dynamic_cast<GUI::cFrame*>(children[4]), nullptr);
        // 213 - 17 - 12 - 40 - 5 and 213 - 17 - 12 - 3, the pipette skin 17 x 18 wide.
        EXPECT_EQ((std::array<int, 4>{swatch->x, swatch->y, swatch->width, swatch->height}),
                  (std::array<int, 4>{139, 1, 40, 16}));
        EXPECT_EQ((std::array<int, 4>{pipetteButton->x, pipetteButton->y, pipetteButton->width,
                                      pipetteButton->height}),
                  (std::array<int, 4>{181, 0, 17, 18}));
        // Frames 2 and 1 pixels larger than what they surround.
        EXPECT_EQ(children[2]->x, 137);
        EXPECT_EQ(children[2]->width, 44);
        EXPECT_EQ(children[4]->x, 180);
        EXPECT_EQ(children[4]->height, 20);
        // The swatch is kept and is the pipette's target; the pipette button carries it.
        EXPECT_EQ(component->colorSwatch, swatch);
        EXPECT_EQ(control->swatchButton(), swatch);
        EXPECT_EQ(pipette.action->target(), swatch);
        EXPECT_EQ(pipetteButton->getAction(), pipette.action);
        // The swatch shows the default colour; the base line and its tick are black.
        EXPECT_EQ(at(window, kControlX + 139 + 20, kControlY + 1 + 8),
                  platform::makePixel(220, 140, 20));
        for (int x : {kControlX, kControlX + 60, kControlX + 120})
            EXPECT_EQ(at(window, x, kControlY + 18), platform::makePixel(0, 0, 0)) << x;
        // The tick rises from row 18 to row 13.
        EXPECT_EQ(at(window, kControlX, kControlY + 13), platform::makePixel(0, 0, 0));
        EXPECT_NE(at(window, kControlX, kControlY + 12), platform::makePixel(0, 0, 0));
        std::string error;
        EXPECT_TRUE(
            platform::saveWindowPng(window.hwnd, screenshotFolder() + "/avelor-panel.png", error))
            << error;
    });
}

// A click on the swatch opens the host's picker with the current colour; the answer is the
// component's colour and the swatch shows it; a cancelled picker leaves everything.
TEST_F(PanelTest, ASwatchClickTakesTheColourOfTheHostsPicker) {
    cPanelFilterComponent* component = makePanel<cAvelorUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    auto* avelor = static_cast<cCatalogComponent*>(component);
    host->pickAnswers = {{10, 200, 30}};
    const int swatchX = kControlX + 139 + 20, swatchY = kControlY + 1 + 8;
    runPanel(component, [&](platform::Script& script, GUI::cWindow& window) {
        script.clickInWindow(swatchX, swatchY)
            .then([&] {
                EXPECT_EQ(host->picks, 1);
                EXPECT_EQ(avelor->color, (std::array<int32_t, 3>{10, 200, 30}));
                platform::updateWindow(window.hwnd);
                EXPECT_EQ(at(window, swatchX, swatchY), platform::makePixel(10, 200, 30));
            })
            .clickInWindow(swatchX, swatchY)
            .then([&] {
                EXPECT_EQ(host->picks, 2);
                EXPECT_EQ(avelor->color, (std::array<int32_t, 3>{10, 200, 30}));
            });
    });
}

// Without a main window there is no pipette action: the control stands all the same, and its
// pipette button does nothing.
TEST_F(PanelTest, AColourControlWithoutPipetteAction) {
    cPanelFilterComponent* component = makePanel<cAvelorUnderTest>(ramp());
    ASSERT_NE(component, nullptr);
    runPanel(component, [&](platform::Script& script, GUI::cWindow&) {
        script.clickInWindow(kControlX + 181 + 8, kControlY + 9).then([&] {
            cPipetteColorArea* control = colorControlOf(component);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(component->colorSwatch, control->swatchButton());
            EXPECT_EQ(host->picks, 0);
        });
    });
}

} // namespace
