// The pipette of the main window: one action for every preview, whose target is the swatch of
// the filter's colour control. Armed by the press on the pipette button, it takes the next left
// press in the window through the handler pool; a press on a preview gives the swatch the
// unfiltered image's colour under the pointer, any other press only puts the pipette down.
// A filter without a colour control leaves it without a target, and it never arms.
#pragma once

#include "gui/Action.h"

#include <initializer_list>
#include <memory>
#include <vector>

class cColorSwatchButton;
class cPreviewView;
namespace GUI {
class cCursor;
class cGlobalHandlerPool;
} // namespace GUI

class cPipetteAction : public GUI::cGUIAction {
public:
    explicit cPipetteAction(cColorSwatchButton* target);
    ~cPipetteAction() override;

    // Each "%p" from the start of the format registers the next preview; the scan stops at the
    // first character that does not start a "%p".
    void addPreviews(const char* format, std::initializer_list<cPreviewView*> views);
    template <class... Views> void addPreviews(const char* format, Views*... views) {
        addPreviews(format, {static_cast<cPreviewView*>(views)...});
    }

    void setTarget(cColorSwatchButton* swatch) { target_ = swatch; }
    cColorSwatchButton* target() const { return target_; }
    bool isArmed() const { return armed_; }
    const std::vector<cPreviewView*>& previews() const { return previews_; }

    // Not armed: arms. Armed: `data` is the widget pressed, (x, y) the press in its parent; a
    // registered preview gives its colour there. Either way the pipette is then put down.
    int handle(int x, int y, void* data, int id) override;
    // Restores the cursor and gives the window's presses back to its widgets, when armed.
    void disarm();

private:
    void arm(GUI::cGlobalHandlerPool* pool);
    // The target takes the unfiltered colour of the view at that image point, when the view has
    // its pixels.
    void pick(cPreviewView* view, int x, int y);

    cColorSwatchButton* target_;          // not owned
    std::vector<cPreviewView*> previews_; // not owned
    bool armed_ = false;
    GUI::cGlobalHandlerPool* pool_ = nullptr; // the armed window's
    GUI::cCursor* savedCursor_ = nullptr;     // owned while armed
    std::unique_ptr<GUI::cCursor> cursor_;
};
