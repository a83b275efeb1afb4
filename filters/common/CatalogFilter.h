// The classes every filter of the catalogue is made of, built from its identity and its
// definition: the component (saved values, border, controls, algorithm), the plug-in (state
// file, ID, component) and the SmallVersion component. A filter declares its own thin classes
// on these and its factory.
#pragma once

#include "dialog/DialogFilterPlugin.h"
#include "dialog/PanelFilterComponent.h"
#include "filters/common/FilterDefinition.h"
#include "filters/common/FilterIdentity.h"
#include "kernel/NamedValueStore.h"

#include <array>
#include <cstdint>
#include <new>

class cCatalogComponent : public cPanelFilterComponent {
public:
    // The definition's name must be one of the identity table.
    cCatalogComponent(cDialogFilterPlugin* plugin, const cFilterDefinition& definition);

    // params (6 or 5 by the layout), spare, color B, R, G, then the protect values.
    void registerParameters(cProcessNode* node) override;
    void border(int out[2]) override { out[0] = out[1] = identity_.border; }
    // A pointwise algorithm runs with both active rectangles narrowed to resultArea.
    void process(cPixelBlock* source, cPixelBlock* destination) override;
    // Every algorithm writes each pixel of its destination that the result takes; without an
    // algorithm the destination stays the copy of the source.
    bool fillsDestination() override { return definition_.process != nullptr; }
    bool readsWithinBorder() override { return definition_.pointwise; }
    void buildControls(GUI::cGUIArea* page) override;
    bool showAdvancedPanel() override { return identity_.advancedPanel; }
    void limitValues() override;

    // What the algorithm reads.
    cFilterValues values() const;
    const cFilterIdentity& identity() const { return identity_; }
    const cFilterDefinition& definition() const { return definition_; }

    std::array<int32_t, 3> color;  // R, G, B
    std::array<int32_t, 6> spare;  // saved, read by nothing
    std::array<int32_t, 6> params; // control values in control order; [5] the pop-up choice

private:
    const cFilterIdentity& identity_;
    const cFilterDefinition& definition_;
};

class cCatalogSmallVersion : public cSmallVersionComponent {
public:
    explicit cCatalogSmallVersion(cDialogFilterPlugin* plugin)
        : cSmallVersionComponent(plugin->namedValues()) {}
};

template <class Component, class SmallVersion> class tCatalogPlugin : public cDialogFilterPlugin {
public:
    explicit tCatalogPlugin(const cFilterIdentity& identity)
        : cDialogFilterPlugin(identity.stateFile) {}

    cProcessorComponent* createComponent() override { return new (std::nothrow) Component(this); }
    cSmallVersionComponent* createSmallVersion() override {
        return new (std::nothrow) SmallVersion(this);
    }
};

// The factory the entry point calls: a new instance in the host's handle with the filter's
// ID, or null when no handle can be had.
template <class Plugin> cFilterPlugin* createCatalogPlugin(const cFilterIdentity& identity) {
    Plugin* plugin = new (std::nothrow) Plugin(identity);
    if (plugin) plugin->setFilterId(identity.filterId);
    return plugin;
}

// The pixels of a block that reach the result when a graph node has grown its active
// rectangle by the component's border: the active rectangle drawn in again by the border on
// every side that the growth left inside the data rectangle (a side on the data rectangle's
// edge stays, since the growth may have stopped there).
cRect resultArea(const cPixelBlock& block, int border);

// The identity of a filter of the table; raises when the name is not one.
const cFilterIdentity& catalogIdentity(const char* name);

// The thin classes of one filter of the catalogue: cNameComponent, cNameSmallVersion and
// cNamePlugin with its factory, declared in the filter folder's Plugins.h.
#define TINTORA_CATALOG_CLASSES(Name)                                                              \
    class c##Name##Component : public cCatalogComponent {                                          \
    public:                                                                                        \
        explicit c##Name##Component(cDialogFilterPlugin* plugin);                                  \
    };                                                                                             \
    class c##Name##SmallVersion : public cCatalogSmallVersion {                                    \
    public:                                                                                        \
        using cCatalogSmallVersion::cCatalogSmallVersion;                                          \
    };                                                                                             \
    class c##Name##Plugin : public tCatalogPlugin<c##Name##Component, c##Name##SmallVersion> {     \
    public:                                                                                        \
        using tCatalogPlugin::tCatalogPlugin;                                                      \
        static cFilterPlugin* create();                                                            \
        static const cFilterDefinition& definition();                                              \
    }

// Their definitions, in the folder's Plugins.cpp: the component runs the given definition,
// which build tools also reach through the plug-in class.
#define TINTORA_CATALOG_DEFINITIONS(Name, filterDefinition)                                        \
    const cFilterDefinition& c##Name##Plugin::definition() {                                       \
        return filterDefinition;                                                                   \
    }                                                                                              \
    c##Name##Component::c##Name##Component(cDialogFilterPlugin* plugin)                            \
        : cCatalogComponent(plugin, c##Name##Plugin::definition()) {}                              \
    cFilterPlugin* c##Name##Plugin::create() {                                                     \
        return createCatalogPlugin<c##Name##Plugin>(catalogIdentity(#Name));                       \
    }
