// One slider step of Holvane in its dialog over a 6000 x 4000 16-bit image: the time until the
// previews are drawn again, and how many pixels that renders (the views' parts, never the whole
// image). The window is the real main window, opened without a modal loop.
#include "dialog/DialogFilterPlugin.h"
#include "dialog/FilterMainWindow.h"
#include "dialog/PanelFilterComponent.h"
#include "dialog/PictureHost.h" // the tests' picture host
#include "dialog/PreviewHost.h"
#include "dialog/PreviewView.h"
#include "filters/holvane/Plugins.h"
#include "foundation/ModuleHandle.h"
#include "foundation/StringTable.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "gui/IntReloader.h"
#include "gui/SliderIntReloader.h"
#include "kernel/CallContext.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"
#include "platform/Window.h"
#include "platform/WindowSetup.h"
#include "plugin/FakeRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

struct cHolvaneUnderBench : cHolvanePlugin {
    static constexpr const char* kName = "Holvane";
    using cHolvanePlugin::cHolvanePlugin;
};

uint8_t picture(int x, int y, int c) {
    return uint8_t((x / 7 * (c + 1) + y / 5 * (3 - c)) % 251);
}

GUI::cFilterSlider* findSlider(GUI::cGUIArea* area) {
    for (auto& child : area->children) {
        if (auto* slider = dynamic_cast<GUI::cFilterSlider*>(child.object)) return slider;
        if (auto* inner = dynamic_cast<GUI::cGUIArea*>(child.object))
            if (GUI::cFilterSlider* found = findSlider(inner)) return found;
    }
    return nullptr;
}

// The dialog open over the picture, with the chosen zoom on the single view.
struct OpenDialog {
    FakeRecord fake;
    int16_t result = 0;
    intptr_t data = 0;
    cFilterPlugin* plugin = nullptr;
    cPictureHost* host = nullptr;
    std::unique_ptr<cFilterMainWindow> window;
    int ok = 1;

    explicit OpenDialog(int zoomClicks) {
        platform::resetWindowSystem();
        fake.setImage(ImageMode::kRGB16, 64, 48, 3);
        setCallContext(&result, &data, &fake.record);
        setModuleHandle(platform::thisModule());
        loadStringTable();
        clearModuleHandle();
        plugin = createCatalogPlugin<cHolvaneUnderBench>(catalogIdentity("Holvane"));
        host = new cPictureHost(kWidth, kHeight, picture, 11);
        plugin->setHost(host);
        setKernelHost(host);
        setPreviewHost(host);
        setModuleHandle(platform::thisModule());
        window.reset(static_cast<cFilterMainWindow*>(
            static_cast<cDialogFilterPlugin*>(plugin)->dialog(&ok)));
        window->GUI::cWindow::open();
        platform::pumpMessages();
        for (int i = 0; i < zoomClicks; ++i) window->previews[0]->zoomIn();
        window->previews[0]->invalidate(false);
        platform::pumpMessages();
    }
    ~OpenDialog() {
        window.reset();
        delete plugin;
        setPreviewHost(nullptr);
        setKernelHost(nullptr);
        dropStringTable();
        clearModuleHandle();
        GUI::clearCurrentWindow();
        platform::resetWindowSystem();
    }
};

void SliderStep(benchmark::State& state) {
    OpenDialog dialog(int(state.range(0)));
    auto* panel = static_cast<cDialogFilterPlugin*>(dialog.plugin)->panelComponent();
    GUI::cFilterSlider* slider = findSlider(panel->area());
    if (slider == nullptr || slider->reloader == nullptr) {
        state.SkipWithError("no slider");
        return;
    }
    int value = 10;
    const int64_t before = dialog.host->displayedPixels;
    for (auto _ : state) {
        value = value == 10 ? 11 : 10;
        slider->reloader->setValue(value);
        platform::pumpMessages();
    }
    const double steps = double(state.iterations());
    state.counters["pixels_rendered_per_step"] =
        double(dialog.host->displayedPixels - before) / steps;
    state.counters["image_pixels"] = double(kWidth) * kHeight;
    state.counters["host_reads"] = dialog.host->requests;
}
// 0: the view fitted (1:17); 16: zoomed in from there to 1:1.
BENCHMARK(SliderStep)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Settings of a run never touch the user's own.
    char folder[] = "/tmp/tintora-bench-XXXXXX";
    if (mkdtemp(folder) != nullptr) setenv("TINTORA_REGISTRY_DIR", folder, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
