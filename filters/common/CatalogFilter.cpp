#include "filters/common/CatalogFilter.h"

#include "dialog/PipetteColorArea.h"
#include "foundation/Exception.h"
#include "gui/Bitmap.h"
#include "gui/GUIArea.h"
#include "gui/GUIButton.h"
#include "gui/IntReloader.h"
#include "gui/PopUp.h"
#include "kernel/PixelLoop.h"
#include "kernel/ProcessNode.h"

#include <algorithm>
#include <string>
#include <vector>

const cFilterIdentity& catalogIdentity(const char* name) {
    const cFilterIdentity* identity = findFilterByName(name ? name : "");
    if (identity == nullptr)
        throw new ZAN_STD::cMessageException("unknown filter", __LINE__,
                                             "filters\\common\\CatalogFilter");
    return *identity;
}

cCatalogComponent::cCatalogComponent(cDialogFilterPlugin* plugin,
                                     const cFilterDefinition& definition)
    : cPanelFilterComponent(plugin), color(definition.defaults.color),
      spare(definition.defaults.spare), params(definition.defaults.params),
      identity_(catalogIdentity(definition.name)), definition_(definition) {
    protectShadows = definition.defaults.protectShadows;
    protectHighlights = definition.defaults.protectHighlights;
}

void cCatalogComponent::registerParameters(cProcessNode* node) {
    const int count = identity_.savedValues == 17 ? 6 : 5;
    for (int i = 0; i < count; ++i) node->addInt(&params[std::size_t(i)], nullptr);
    for (int32_t& s : spare) node->addInt(&s, nullptr);
    // The order B, R, G is what every stored blob holds.
    node->addInt(&color[2], nullptr);
    node->addInt(&color[0], nullptr);
    node->addInt(&color[1], nullptr);
    cPanelFilterComponent::registerParameters(node);
}

cRect resultArea(const cPixelBlock& block, int border) {
    const cRect& a = block.activeRect;
    const cRect& d = block.dataRect;
    cRect r(a.left > d.left ? a.left + border : a.left,
            a.right < d.right ? a.right - border : a.right, a.top > d.top ? a.top + border : a.top,
            a.bottom < d.bottom ? a.bottom - border : a.bottom);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void cCatalogComponent::process(cPixelBlock* source, cPixelBlock* destination) {
    if (!source || !destination || !definition_.process) return;
    cActiveScope scope{source, destination};
    if (definition_.pointwise)
        source->activeRect = destination->activeRect = resultArea(*source, identity_.border);
    definition_.process(values(), *source, *destination);
}

void cCatalogComponent::buildControls(GUI::cGUIArea* page) {
    std::vector<GUI::cGUIObject*> controls;
    for (int i = 0; i < definition_.controlCount; ++i) {
        const cControlSpec& control = definition_.controls[std::size_t(i)];
        const std::string caption = std::string(identity_.name) + "/slider" + std::to_string(i + 1);
        const int y = rowY[std::size_t(i)];
        switch (control.kind) {
        case cControlKind::slider:
            controls.push_back(makePercentSlider(12, y, 213, caption.c_str(),
                                                 &params[std::size_t(control.param)],
                                                 control.positions));
            break;
        case cControlKind::popUp:
            controls.push_back(makePopUp(y, caption.c_str(), control.entries));
            break;
        case cControlKind::color:
            controls.push_back(makeColorControl(y, caption.c_str(), page));
            break;
        }
    }
    // The last control first: the first slider ends up last.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) page->addChild(*it);
}

GUI::cGUIObject* cCatalogComponent::makePopUp(int y, const char* captionKey, int entries) {
    GUI::cIntReloader* reloader = makeDisplayReloader();
    GUI::add(reloader, "%v", &params[5]);
    const std::string caption = text(captionKey);
    auto* popUp =
        new GUI::cFilterPopUp(19, y, 199, 26, caption.c_str(), params[5], reloader, false);
    for (int k = 1; k <= entries; ++k) {
        const std::string up = "POPUP" + std::to_string(k) + "_UP";
        const std::string down = "POPUP" + std::to_string(k) + "_DOWN";
        // Hovering over an entry previews it.
        popUp
            ->addItem(new GUI::cBitmap(up.c_str(), 0), new GUI::cBitmap(down.c_str(), 0), k - 1,
                      reloader)
            ->setFireOnEnter();
    }
    return popUp;
}

GUI::cGUIObject* cCatalogComponent::makeColorControl(int y, const char* captionKey,
                                                     GUI::cGUIArea* page) {
    // The fields reach the control directly; the reloader only redraws, the page included.
    GUI::cIntReloader* reloader = makeDisplayReloader();
    GUI::add(reloader, "%d", static_cast<GUI::cGUIObject*>(page));
    const std::string caption = text(captionKey);
    auto* control = new cPipetteColorArea(12, y, 213, 26, 40, 16, &color[0], &color[1], &color[2],
                                          caption.c_str(), reloader, pipetteAction);
    colorSwatch = control->swatchButton();
    return control;
}

void cCatalogComponent::limitValues() {
    for (int i = 0; i < definition_.controlCount; ++i) {
        const cControlSpec& control = definition_.controls[std::size_t(i)];
        switch (control.kind) {
        case cControlKind::slider:
            if (control.param >= 0 && control.param < int(params.size()))
                params[std::size_t(control.param)] =
                    std::clamp(params[std::size_t(control.param)], 0, control.positions - 1);
            break;
        case cControlKind::popUp:
            // A choice beyond the entries is kept: the algorithms give it a row of its own, and
            // the pop-up then shows no entry.
            break;
        case cControlKind::color:
            for (int32_t& c : color) c = std::clamp(c, 0, 255);
            break;
        }
    }
    cPanelFilterComponent::limitValues();
}

cFilterValues cCatalogComponent::values() const {
    cFilterValues v;
    v.color = color;
    v.spare = spare;
    v.params = params;
    v.protectShadows = protectShadows;
    v.protectHighlights = protectHighlights;
    v.scalePercent = scalePercent;
    return v;
}
