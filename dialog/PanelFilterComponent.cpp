#include "dialog/PanelFilterComponent.h"

#include "dialog/DialogFilterPlugin.h"
#include "kernel/ProcessNode.h"

#include <algorithm>

cPanelFilterComponent::cPanelFilterComponent(cDialogFilterPlugin* plugin)
    : cDialogComponent(plugin ? plugin->host() : nullptr), plugin(plugin) {
    for (int i = 0; i < kRowCount; ++i) rowY[std::size_t(i)] = rowYOf(i);
    if (plugin) plugin->setPanelComponent(this);
}

cPanelFilterComponent::~cPanelFilterComponent() {
    if (plugin && plugin->panelComponent() == this) plugin->setPanelComponent(nullptr);
}

void cPanelFilterComponent::registerParameters(cProcessNode* node) {
    node->addInt(&protectShadows, nullptr);
    node->addInt(&protectHighlights, nullptr);
}

void cPanelFilterComponent::buildPanel() {}

void cPanelFilterComponent::limitValues() {
    protectShadows = std::clamp(protectShadows, 0, 100);
    protectHighlights = std::clamp(protectHighlights, 0, 100);
}

cStringTable* cPanelFilterComponent::strings() const {
    return plugin ? plugin->strings() : nullptr;
}
