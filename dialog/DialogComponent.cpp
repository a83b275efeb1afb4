/*
 * Keeps a filter component's panel area and the lists of views its controls refresh. Views have to
 * be added before the area is built: reloaders and pipettes copy the lists as they stand when they
 * are made, so a view added later is missing from them.
 */
#include "dialog/DialogComponent.h"

#include "dialog/PipetteAction.h"
#include "dialog/PreviewView.h"

#include "gui/FilterArea.h"
#include "gui/IntReloader.h"

cDialogComponent::cDialogComponent(cHost* host) : host_(host) {}

// An area in a parent belongs to it; one that never got a parent is the component's.
cDialogComponent::~cDialogComponent() {
    if (parent_ == nullptr) delete area_;
}

void cDialogComponent::replaceArea(int x, int y, int width, int height, GUI::cGUIArea* parent) {
    if (area_ && parent_ == nullptr) {
        delete area_;
    } else if (area_) {
        if (auto* owner = dynamic_cast<GUI::cGUIArea*>(area_->getParent()))
            owner->removeChild(area_, true);
    }
    area_ = new GUI::cFilterArea(x, y, width, height, 255, 255, 255);
    if (parent) parent->addChild(area_);
    // Set last, because the code above still needs the old area's parent to tell who deletes that
    // area.
    parent_ = parent;
    buildPanel();
}

void cDialogComponent::forgetArea() {
    area_ = nullptr;
    parent_ = nullptr;
    displays_.clear();
    previews_.clear();
}

void cDialogComponent::add(const char* format, std::initializer_list<GUI::cGUIObject*> views) {
    auto view = views.begin();
    // "%d%p" with two views puts the first into the displays and the second into both lists.
    // "%x%d" adds nothing: after the skipped '%' the loop meets 'x' and ends.
    for (const char* p = format; p && *p == '%' && view != views.end();) {
        if (p[1] == 'd') {
            displays_.push_back(*view++);
            p += 2;
        } else if (p[1] == 'p') {
            displays_.push_back(*view);
            previews_.push_back(*view++);
            p += 2;
        } else {
            ++p;
        }
    }
}

GUI::cIntReloader* cDialogComponent::makeDisplayReloader() {
    auto* reloader = new GUI::cIntReloader();
    for (GUI::cGUIObject* view : displays_) reloader->addView(view);
    return reloader;
}

cPipetteAction* cDialogComponent::makePipetteAction() {
    auto* pipette = new cPipetteAction(nullptr);
    for (GUI::cGUIObject* view : previews_)
        if (auto* preview = dynamic_cast<cPreviewView*>(view)) pipette->addPreviews("%p", preview);
    return pipette;
}
