// A plug-in instance for the entry-point tests: its render action records the tiles it is given,
// its component holds two persistent parameters, and what it does wrong is chosen per test.
#pragma once

#include "gui/Window.h"
#include "kernel/ComponentAction.h"
#include "kernel/FilterComponent.h"
#include "kernel/FilterPlugin.h"
#include "kernel/ImageModes.h"

#include <string>
#include <vector>

class cRGB16PixelBlock;

class cLevelComponent : public cProcessorComponent {
public:
    int32_t level = 5;
    int32_t spread = 7;
    void registerParameters(cProcessNode* node) override;
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    void process(cPixelBlock*, cPixelBlock*) override {}
};

class cProbeAction : public cComponentAction {
public:
    cProbeAction();
    ~cProbeAction() override;
    bool render(cPixelBlock* source, cPixelBlock* destination) override;
    void notify() override { ++notified; }
    cPixelBlock* image() override;
    int imageMode() override { return ImageMode::kRGB16; }
    // What a render of the graph does at its end.
    void commitGraph() { proxy_.commit(); }

    cLevelComponent* component;
    std::vector<cRect> tiles; // the source's active rectangle of every render
    std::vector<cRect> reads; // and its data rectangle
    int notified = 0;

private:
    cRGB16PixelBlock* image_;
};

// What the probe does; reset by each test.
struct ProbeScript {
    bool throwInConstructor = false;
    bool throwInProceed = false; // a memory exception, as a failed pixel allocation raises
    bool throwStdInPrepare = false;
    bool offerDialog = false;
    bool throwInDialog = false;
    bool analysis = false; // an analysis action as processor
    int* okFlag = nullptr; // the flag the dialog was given
    int dialogAnswer = 1;  // what the modal run leaves in it: 0 confirms
    int windowsOpened = 0; // dialog windows run (each leaves dialogAnswer in the flag)
    int windowsDeleted = 0;
    // What the entry point did around the instance's operations: "current" when the parent
    // window was current at an operation, "preview host" when the host was handed over.
    std::vector<std::string> calls;
    int tileSize = 0; // 0 keeps the base's tiles
    int constructed = 0;
    int destroyed = 0;
    int dialogs = 0;
    cProbeAction* lastAction = nullptr;
    cProbeAction* lastAnalysis = nullptr;
};
extern ProbeScript probe;

class cProbePlugin : public cFilterPlugin {
public:
    static constexpr uint32_t kId = hostapi::fourCharCode("q714");
    static cFilterPlugin* create();

    cProbePlugin();
    ~cProbePlugin() override;
    void prepare() override;
    void proceed() override;
    cComponentAction* renderAction() override { return action_; }
    cComponentAction* processor() override { return probe.analysis ? analysis_ : nullptr; }
    GUI::cWindow* dialog(int* ok) override;
    void setPreviewHost(cHost* host) override;

    cProbeAction* analysis() const { return analysis_; }

private:
    cProbeAction* action_;
    cProbeAction* analysis_;
};

// The probe's dialog: opening it leaves the scripted answer in the flag instead of waiting.
class cProbeWindow : public GUI::cWindow {
public:
    cProbeWindow() : GUI::cWindow(nullptr, nullptr) {}
    ~cProbeWindow() override { ++probe.windowsDeleted; }
    void open() override;
};
