// The action through which the plug-in and the dialog use a processing graph: it owns the graph,
// renders with it, tells whether a re-render is needed, and reads and writes the graph's
// parameter text.
#pragma once

#include "foundation/ValueSet.h"
#include "gui/Action.h"
#include "kernel/FilterComponent.h"

#include <memory>

class cPixelBlock;
class cProcessNode;

class cComponentAction : public GUI::cAction {
public:
    cComponentAction();
    ~cComponentAction() override;

    // False when nothing was rendered.
    virtual bool render(cPixelBlock* source, cPixelBlock* destination) = 0;
    // Rendering is about to start: every processor of the graph is told.
    virtual void notify();
    virtual cPixelBlock* image() = 0;
    // Upper bound of the parameter text's length (0 without a graph).
    virtual int textSize();
    virtual int imageMode() = 0;
    // The graph is dirty or a watched value changed since the last commit.
    virtual bool needsUpdate();
    // Lets the graph drop its cached images. This hides GUI::cAction::release: holders count
    // references through a GUI::cAction pointer.
    virtual void release();
    // Adds the graph's border.
    virtual void border(int inOut[2]);

    // The action owns the graph from here on.
    void setNode(cProcessNode* node);
    // Values of the views that use the action (zoom, region), for change detection only.
    cValueSet& values() { return *watched_; }
    // The parameter text of the whole graph, top node first; `reset` starts the running
    // parameter index at 0.
    void parse(const char* text, const char*& position, bool reset);
    void serialize(char* buffer, char*& position, bool reset);

protected:
    cProxyComponent proxy_;
    std::unique_ptr<cValueSet> watched_;
};
