/*
 * Passes the action's calls on to the proxy that holds the graph, and lets a changed watched value
 * ask for a re-render even while the graph is clean.
 */
#include "kernel/ComponentAction.h"

#include "kernel/ProcessNode.h"

cComponentAction::cComponentAction() : watched_(std::make_unique<cValueSet>()) {}

cComponentAction::~cComponentAction() = default;

void cComponentAction::notify() {
    proxy_.notify();
}

int cComponentAction::textSize() {
    return proxy_.textSize();
}

bool cComponentAction::needsUpdate() {
    return proxy_.isDirty() || watched_->changed();
}

void cComponentAction::release() {
    proxy_.release();
}

void cComponentAction::border(int inOut[2]) {
    proxy_.border(inOut);
}

void cComponentAction::setNode(cProcessNode* node) {
    proxy_.setNode(node);
}

void cComponentAction::parse(const char* text, const char*& position, bool reset) {
    // The index outlives the call, so a caller that continues a text passes false and the
    // numbering goes on where the last call stopped.
    if (reset) runningParameterIndex() = 0;
    proxy_.parse(text, position, runningParameterIndex());
}

void cComponentAction::serialize(char* buffer, char*& position, bool reset) {
    if (reset) runningParameterIndex() = 0;
    proxy_.serialize(buffer, position, runningParameterIndex());
}
