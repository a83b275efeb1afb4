// The main window's test fixture: a plug-in over a picture host, its main window built but not
// yet open, and the places and helpers that scripted tests of the window share.
#pragma once

#include "AdvancedFilter.h"
#include "PictureHost.h"

#include "dialog/FilterMainWindow.h"
#include "dialog/PanelFilterComponent.h"
#include "dialog/PreviewHost.h"
#include "filters/avelor/Plugins.h"
#include "filters/common/CatalogFilter.h"
#include "filters/xaltor/Plugins.h"
#include "foundation/ModuleHandle.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "kernel/CallContext.h"
#include "kernel/FilterPlugin.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "platform/WindowSetup.h"
#include "plugin/FakeRecord.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// The window is centred on the 1024 x 768 screen.
constexpr int kWindowX = (1024 - 670) / 2, kWindowY = (768 - 480) / 2;
// The arrangements' area in the window.
constexpr int kAreaX = 272, kAreaY = 55;

struct cXaltorUnderTest : cXaltorPlugin {
    static constexpr const char* kName = "Xaltor";
    using cXaltorPlugin::cXaltorPlugin;
};
struct cAvelorUnderTest : cAvelorPlugin {
    static constexpr const char* kName = "Avelor";
    using cAvelorPlugin::cAvelorPlugin;
};

// A picture with structure: diagonal bands of three tints, so that every pixel tells its place.
inline uint8_t bands(int x, int y, int c) {
    return uint8_t((x * (c + 1) + y * (3 - c)) % 251);
}

inline std::string screenshotPath(const std::string& name) {
    const char* build = std::getenv("TINTORA_BUILD_DIR");
    std::filesystem::path folder = build != nullptr
                                       ? std::filesystem::path(build) / "tests/dialog/screenshots"
                                       : "screenshots";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetWindowSystem();
        GUI::clearCurrentWindow();
        fake.setImage(ImageMode::kRGB, 64, 48, 3);
        setCallContext(&result, &data, &fake.record);
        setModuleHandle(platform::thisModule());
        loadStringTable();
        clearModuleHandle();
    }
    void TearDown() override {
        window.reset();
        if (plugin) delete plugin;
        setPreviewHost(nullptr);
        setKernelHost(nullptr);
        dropStringTable();
        clearModuleHandle();
        GUI::clearCurrentWindow();
        platform::resetWindowSystem();
    }

    void setDefaultPreview(int value) {
        cFilterSettings settings;
        settings.setDefaultPreview(value);
    }

    // The plug-in over a picture of that size and its main window, built but not yet open.
    template <class Plugin = cXaltorUnderTest>
    cFilterMainWindow* makeWindow(int width, int height) {
        plugin = createCatalogPlugin<Plugin>(catalogIdentity(Plugin::kName));
        host = new cPictureHost(width, height, bands);
        plugin->setHost(host);
        setKernelHost(host);
        setPreviewHost(host);
        // The window the entry point makes current over the host's window owns the dialog.
        hostWindow.reset(makeHostWindow(nullptr));
        GUI::setCurrentWindow(hostWindow.get());
        // The skin comes from the test program's resources; the instance was made without a
        // module path, so that no state file is written beside the test program.
        setModuleHandle(platform::thisModule());
        auto* dialogPlugin = static_cast<cDialogFilterPlugin*>(plugin);
        window.reset(static_cast<cFilterMainWindow*>(dialogPlugin->dialog(&ok)));
        return window.get();
    }

    // A point of an arrangement's area, in the window.
    static int inWindowX(int areaX) { return kAreaX + areaX; }
    static int inWindowY(int areaY) { return kAreaY + areaY; }

    // CANCEL closes whatever holds the focus.
    static void cancel(platform::Script& s) { s.clickInWindow(529 + 38, 440 + 12); }

    // Presses at the first point, moves in steps of at most 4 pixels, releases at the second.
    static void drag(platform::Script& s, int x0, int y0, int x1, int y1) {
        s.moveInWindow(x0, y0).press();
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4 + 1;
        for (int i = 1; i <= steps; ++i)
            s.moveInWindow(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        s.release();
    }

    GUI::cFilterSlider* firstSlider() {
        auto* panel = static_cast<cDialogFilterPlugin*>(plugin)->panelComponent();
        std::vector<GUI::cGUIArea*> areas{panel->area()};
        while (!areas.empty()) {
            GUI::cGUIArea* area = areas.back();
            areas.pop_back();
            for (auto& child : area->children) {
                if (auto* slider = dynamic_cast<GUI::cFilterSlider*>(child.object))
                    if (slider->y == panel->rowY[0]) return slider;
                if (auto* inner = dynamic_cast<GUI::cGUIArea*>(child.object))
                    areas.push_back(inner);
            }
        }
        return nullptr;
    }

    testsupport::RegistryDir registry;
    FakeRecord fake;
    int16_t result = 0;
    intptr_t data = 0;
    cFilterPlugin* plugin = nullptr;
    cPictureHost* host = nullptr; // owned by the plug-in
    std::unique_ptr<GUI::cWindow> hostWindow;
    std::unique_ptr<cFilterMainWindow> window;
    int ok = 1;
};

} // namespace dialogtest
