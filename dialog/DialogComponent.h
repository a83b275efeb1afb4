// A filter component that also builds the controls editing its parameters: it owns the panel
// area the controls sit in and keeps the views that show its result, so that every control it
// binds refreshes all of them.
#pragma once

#include "kernel/FilterComponent.h"

#include <initializer_list>
#include <vector>

class cHost;
class cPipetteAction;
namespace GUI {
class cFilterArea;
class cGUIArea;
class cGUIObject;
class cIntReloader;
} // namespace GUI

class cDialogComponent : public cProcessorComponent {
public:
    explicit cDialogComponent(cHost* host);
    ~cDialogComponent() override;

    void notify() override {}
    // Lays out the controls in the component's area.
    virtual void buildPanel() = 0;
    virtual GUI::cFilterArea* area() { return area_; }
    // A new pipette without a target over every preview; the caller owns it.
    virtual cPipetteAction* makePipetteAction();

    // Deletes the area made before, makes a white one of that size
    // in the parent and builds the panel into it.
    void replaceArea(int x, int y, int width, int height, GUI::cGUIArea* parent);
    // Reads the format from its start while it holds '%': "%d" adds the next view to the
    // displays, "%p" to the displays and the previews; '%' and another character skips one
    // character only.
    void add(const char* format, std::initializer_list<GUI::cGUIObject*> views);
    template <class... Views> void add(const char* format, Views*... views) {
        add(format, {static_cast<GUI::cGUIObject*>(views)...});
    }

    // The widgets went with their window: the area and the views are forgotten, not deleted.
    void forgetArea();
    // A reloader that redraws every display; the caller binds its fields with "%v".
    GUI::cIntReloader* makeDisplayReloader();

    cHost* host() const { return host_; }
    GUI::cGUIArea* parentArea() const { return parent_; }
    const std::vector<GUI::cGUIObject*>& displays() const { return displays_; }
    const std::vector<GUI::cGUIObject*>& previews() const { return previews_; }

private:
    GUI::cFilterArea* area_ = nullptr;
    GUI::cGUIArea* parent_ = nullptr;
    cHost* host_;
    std::vector<GUI::cGUIObject*> displays_; // not owned
    std::vector<GUI::cGUIObject*> previews_; // not owned
};
