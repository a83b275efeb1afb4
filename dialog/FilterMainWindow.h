// The filter's modal dialog: the skinned main screen with the lower bar of buttons, the logo,
// the settings button, the filter's panel, the previews in their three arrangements and the
// information strip. It reports through the caller's flag whether the user confirmed (0) or
// cancelled (any other value; the caller sets 1 before opening).
#pragma once

#include "gui/Action.h"
#include "gui/Window.h"

#include <memory>
#include <string>

class cColorSwatchButton;
class cDialogFilterPlugin;
class cDragArea;
class cFilterSettings;
class cPipetteAction;
class cPixelBlock;
class cPreviewModeAction;
class cPreviewSwitch;
class cPreviewView;
namespace GUI {
class cAbstractBitmap;
class cFilterText;
class cGUIActionButton;
class cGUIArea;
class cIntReloader;
} // namespace GUI

// OK: confirms and closes.
class cOkAction : public GUI::cGUIAction {
public:
    cOkAction(GUI::cWindow* window, int* result) : window(window), result(result) {}
    int execute() override;

    GUI::cWindow* window;
    int* result;
};

// CANCEL: closes and leaves the flag as it is.
class cCloseDialogAction : public GUI::cGUIAction {
public:
    explicit cCloseDialogAction(GUI::cWindow* window) : window(window) {}
    int execute() override;

    GUI::cWindow* window;
};

class cFilterMainWindow : public GUI::cDialogModalWindow {
public:
    static constexpr int kWidth = 670;
    static constexpr int kHeight = 480;
    static constexpr int kPreviewCount = 5;
    // The longest name a configuration slot takes.
    static constexpr int kSlotNameLength = 34;
    // The arrangements, in the order of their chooser.
    enum Arrangement { single = 0, sideBySide = 1, stacked = 2 };

    cFilterMainWindow(cDialogFilterPlugin* plugin, int* result);
    ~cFilterMainWindow() override;

    void build() override;
    // Runs the dialog; a closing Enter or Escape reaches the caller's flag too.
    void open() override;
    void moveTo(int x, int y) override;

    // The steps of build.
    void addSettingsButton();
    void addPreviews(GUI::cGUIArea* root);
    // A preview with its toolbar in the arrangement's area; answers its zoom text.
    GUI::cFilterText* createPreview(int x, int y, int width, int height, cDragArea* area, int index,
                                    bool initiallyOn);
    void addInfoStrip();
    void addFilterPanel();
    void setUpRenderActions();

    // The histogram window of a preview's shown part.
    virtual void showHistogram(cPixelBlock* unfiltered, cPixelBlock* rendered);

    // The arrangement shown now.
    Arrangement arrangement() const;
    // What HELP opens: the plug-in folder's address and the help page.
    std::string helpAddress();

    cPreviewView* previews[kPreviewCount] = {};
    GUI::cGUIAction* showMoreAction = nullptr; // retained
    int* result;
    cDialogFilterPlugin* plugin;
    cPipetteAction* pipetteAction = nullptr; // retained
    // The pipette's first target: the colour control gives it its swatch.
    cColorSwatchButton* pipetteTarget = nullptr;
    cPreviewSwitch* previewSwitches[kPreviewCount] = {}; // wrapped once
    cDragArea* arrangements[3] = {};
    cPreviewModeAction* modeActions[3] = {};
    GUI::cFilterText* zoomTexts[kPreviewCount] = {};
    GUI::cGUIArea* infoStrip = nullptr;

private:
    // Registers the five previews as the reloader's views.
    void addPreviewsTo(GUI::cIntReloader* reloader);
    GUI::cGUIActionButton* addButton(GUI::cGUIArea* parent, int x, int y, const char* up,
                                     const char* down, GUI::cGUIAction* action);

    std::unique_ptr<cFilterSettings> settings_;
    std::string face_;
    // Where the dialog action leaves the outcome of a closing key.
    char keyResult_ = 1;
};
