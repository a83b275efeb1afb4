/*
 * Turns a filter's identity and definition into a working component. The identity, looked up by
 * the definition's name, supplies the border and the saved layout; the definition supplies
 * defaults, controls and the algorithm. Saving and the controls are given pointers to the same
 * color and params members, while process hands the algorithm a copy of them made by values().
 */
#include "filters/common/CatalogFilter.h"

#include "foundation/Exception.h"
#include "kernel/PixelLoop.h"
#include "kernel/ProcessNode.h"

#include <algorithm>
#include <string>
#include <vector>

const cFilterIdentity& catalogIdentity(const char* name) {
    const cFilterIdentity* identity = findFilterByName(name ? name : "");
    // Thrown as a pointer, so a handler has to catch a pointer type.
    if (identity == nullptr)
        throw new ZAN_STD::cMessageException("unknown filter", __LINE__,
                                             "filters\\common\\CatalogFilter");
    return *identity;
}

// Both tables are held by reference, so the definition must outlive the component.
cCatalogComponent::cCatalogComponent(cDialogFilterPlugin* plugin,
                                     const cFilterDefinition& definition)
    : cPanelFilterComponent(plugin), color(definition.defaults.color),
      spare(definition.defaults.spare), params(definition.defaults.params),
      identity_(catalogIdentity(definition.name)), definition_(definition) {
    protectShadows = definition.defaults.protectShadows;
    protectHighlights = definition.defaults.protectHighlights;
}

void cCatalogComponent::registerParameters(cProcessNode* node) {
    // In the shorter layout params[5], the pop-up choice, is not registered here. The order of the
    // calls below is the order of the values in a stored blob, so it must not change.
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
    // With data from 0 to 100, an active range from 0 to 60 and a border of 10, the left side
    // stays at 0 and the right moves to 50.
    cRect r(a.left > d.left ? a.left + border : a.left,
            a.right < d.right ? a.right - border : a.right, a.top > d.top ? a.top + border : a.top,
            a.bottom < d.bottom ? a.bottom - border : a.bottom);
    // A range narrower than two borders would turn inside out: 10 to 20 with a border of 8 gives
    // 18 to 12, which becomes the empty range 18 to 18.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void cCatalogComponent::process(cPixelBlock* source, cPixelBlock* destination) {
    if (!source || !destination || !definition_.process) return;
    cActiveScope scope{source, destination};
    // Both blocks get the same rectangle, taken from the source; other algorithms see the
    // rectangles as they came.
    if (definition_.pointwise)
        source->activeRect = destination->activeRect = resultArea(*source, identity_.border);
    definition_.process(values(), *source, *destination);
}

void cCatalogComponent::buildControls(GUI::cGUIArea* page) {
    std::vector<GUI::cGUIObject*> controls;
    for (int i = 0; i < definition_.controlCount; ++i) {
        const cControlSpec& control = definition_.controls[std::size_t(i)];
        // Numbered by place in the definition, whatever the kind: Cendry's pop-up, its fourth
        // control, uses "slider4".
        const std::string caption = std::string(identity_.name) + "/slider" + std::to_string(i + 1);
        const int y = rowY[std::size_t(i)];
        switch (control.kind) {
        case cControlKind::slider:
            controls.push_back(makePercentSlider(12, y, 213, caption.c_str(),
                                                 &params[std::size_t(control.param)],
                                                 control.positions));
            break;
        case cControlKind::popUp:
            controls.push_back(
                makePopUp(19, y, 199, caption.c_str(), &params[kPopUpParam], control.entries));
            break;
        case cControlKind::color:
            controls.push_back(makeColorControl(12, y, 213, caption.c_str(), color.data(), page));
            break;
        }
    }
    addControls(page, controls);
}

void cCatalogComponent::limitValues() {
    for (int i = 0; i < definition_.controlCount; ++i) {
        const cControlSpec& control = definition_.controls[std::size_t(i)];
        switch (control.kind) {
        case cControlKind::slider:
            // The index is checked before use; a slider with 101 positions then holds its value to
            // 0 to 100.
            if (control.param >= 0 && control.param < int(params.size()))
                params[std::size_t(control.param)] =
                    std::clamp(params[std::size_t(control.param)], 0, control.positions - 1);
            break;
        case cControlKind::popUp:
            // A choice beyond the entries is kept: the algorithms give it a row of its own, and
            // the pop-up then shows no entry.
            break;
        case cControlKind::color:
            // Reached only when the filter has a colour control; otherwise the stored colour is
            // left alone here.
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
