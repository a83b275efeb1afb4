// The base of every filter's component: the two protect values every filter saves after its
// own, and the control panel with its standard page (the filter's controls) and its advanced
// page (histogram, clipping-zone statistics and the protect sliders).
#pragma once

#include "dialog/DialogComponent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cDialogFilterPlugin;
class cPipetteAction;
class cColorSwatchButton;
class cStringTable;
namespace GUI {
class cGUIArea;
class cGUIObject;
class cSliderIntReloaderFactory;
} // namespace GUI

class cPanelFilterComponent : public cDialogComponent {
public:
    static constexpr int kRowCount = 9;
    // The y of control row i on the standard page, row 0 at the bottom.
    static constexpr int rowYOf(int i) { return 226 - 32 * i; }

    // Registers itself with the plug-in as its panel component.
    explicit cPanelFilterComponent(cDialogFilterPlugin* plugin);
    ~cPanelFilterComponent() override;

    // The protect values; each filter registers its own values first.
    void registerParameters(cProcessNode* node) override;
    void buildPanel() override;
    // Adds the filter's controls to the standard page.
    virtual void buildControls(GUI::cGUIArea* page) = 0;
    virtual bool showAdvancedPanel() = 0;
    virtual void setPipetteAction(cPipetteAction* action) { pipetteAction = action; }
    // Limits every value that feeds a control to that control's range, after a blob of
    // unknown origin was applied.
    virtual void limitValues();

    cStringTable* strings() const;
    GUI::cSliderIntReloaderFactory* reloaderFactory() const { return reloaderFactory_.get(); }
    // The text of a key of the plug-in's string table; "" without one.
    std::string text(const char* key) const;
    // A slider at (x, y) of 101 positions bound to the field through a display reloader that the
    // factory wraps.
    GUI::cGUIObject* makePercentSlider(int x, int y, int width, const char* captionKey,
                                       int32_t* field, int positions = 101);
    // A pop-up at (x, y) bound to the field through a display reloader, with an entry for each
    // thumbnail pair POPUPk_UP and POPUPk_DOWN, k = 1 .. entries, that sets the value k - 1.
    GUI::cGUIObject* makePopUp(int x, int y, int width, const char* captionKey, int32_t* field,
                               int entries);
    // The colour control at (x, y) with the swatch and the pipette, bound to the three fields R,
    // G, B at rgb; its swatch button goes to colorSwatch, and its reloader redraws the page too.
    GUI::cGUIObject* makeColorControl(int x, int y, int right, const char* captionKey, int32_t* rgb,
                                      GUI::cGUIArea* page);
    // Adds controls made above to the page, the last first: the first ends up last.
    static void addControls(GUI::cGUIArea* page, const std::vector<GUI::cGUIObject*>& controls);
    // Dragging with the left button updates live when the setting is non-zero, else the right.
    void applyPreviewBehaviour(int32_t previewBehaviour);

    cDialogFilterPlugin* plugin;
    cPipetteAction* pipetteAction = nullptr; // not owned
    cColorSwatchButton* colorSwatch = nullptr;
    int32_t protectShadows = 0;    // percent
    int32_t protectHighlights = 0; // percent
    int32_t scalePercent = 100;
    std::array<int, kRowCount> rowY;

private:
    void buildAdvancedPage(GUI::cGUIArea* page);

    std::unique_ptr<GUI::cSliderIntReloaderFactory> reloaderFactory_;
};
