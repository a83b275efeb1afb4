/*
 * Builds processing graphs out of components and drives a finished graph through a proxy.
 * Components make the nodes, while bindings hold a planned chain until a node is applied to them;
 * applying uses the binding up. The resulting top node goes to the proxy through setNode, which
 * owns it from then on and deletes it on replacement or destruction. Without a node the proxy's
 * calls do nothing or answer null, 0 or false.
 */
#include "kernel/FilterComponent.h"

#include "foundation/Exception.h"
#include "kernel/ProcessNode.h"

namespace {
int gNextSerialId = 0;
} // namespace

cFilterComponent::cFilterComponent() : serialId_(gNextSerialId++) {}

void cFilterComponent::unwrap() {
    // Tested before the decrement, so a component that was never wrapped throws instead of
    // reaching a count of -1.
    if (wrappers_ == 0)
        throw new ZAN_STD::cMessageException("cFilterComponent::unwrap: wrappers == 0", 40,
                                             "kernel\\src\\FilterComponent");
    if (--wrappers_ == 0) delete this;
}

cChainBinding* cProcessorComponent::bind(cProcessorComponent* processor) {
    // The inner binding holds this component and the outer one the given processor. The outer
    // makes its node first and hands it to the inner.
    return new cChainBinding(new cChainBinding(nullptr, this), processor);
}

cProcessNode* cProcessorComponent::makeNode(cProcessNode* source) {
    return new cFilterNode(source, this);
}

cProcessNode* cDualProcessorComponent::makeNode(cProcessNode* first, cProcessNode* second) {
    return new cDualSourceNode(first, second, this);
}

cProcessNode* cSourceComponent::feed(cProcessorComponent* processor) {
    return processor->makeNode(makeSourceNode());
}

cPairBinding* cSourceComponent::bind(cDualProcessorComponent* processor) {
    return new cPairBinding(makeSourceNode(), processor);
}

// ---- proxy ------------------------------------------------------------------------------------

cProxyComponent::~cProxyComponent() {
    delete node_;
}

bool cProxyComponent::readsWithinBorder() const {
    return node_ && node_->readsWithinBorder();
}

void cProxyComponent::border(int out[2]) {
    if (node_) node_->border(out);
}

void cProxyComponent::notify() {
    if (node_) node_->notifyAll();
}

cPixelBlock* cProxyComponent::output() {
    if (!node_) return nullptr;
    node_->setOffset(0, 0);
    // Cached results are dropped before rendering, so this call renders afresh; the commit
    // afterwards marks the current values as rendered. nodeOutput does neither and leaves both
    // steps to its caller.
    node_->invalidate();
    cPixelBlock* out = node_->output();
    node_->commit();
    return out;
}

cProcessNode* cProxyComponent::makeSourceNode() {
    return new cProxySourceNode(this);
}

void cProxyComponent::setNode(cProcessNode* node) {
    // Setting the node already held must return here, or it would be deleted and then used.
    if (node == node_) return;
    delete node_;
    node_ = node;
    if (node_) {
        // Signatures come first, because the sharing of equal sub-graphs in the next step relies
        // on them.
        node_->buildSignature();
        node_->offerNodes(node_);
    }
}

cProcessNode* cProxyComponent::takeNode() {
    cProcessNode* node = node_;
    node_ = nullptr;
    return node;
}

bool cProxyComponent::isDirty() {
    return node_ && node_->isDirty();
}

void cProxyComponent::commit() {
    if (node_) node_->commit();
}

void cProxyComponent::invalidate() {
    if (node_) node_->invalidate();
}

void cProxyComponent::release() {
    if (node_) node_->release();
}

cPixelBlock* cProxyComponent::nodeOutput() {
    return node_ ? node_->output() : nullptr;
}

void cProxyComponent::setOffset(int x, int y) {
    if (node_) node_->setOffset(x, y);
}

int cProxyComponent::textSize() {
    return node_ ? node_->textSize() : 0;
}

void cProxyComponent::parse(const char* text, const char*& position, int32_t& index) {
    if (node_) node_->parse(text, position, index);
}

void cProxyComponent::serialize(char* buffer, char*& position, int32_t& index) {
    if (node_) node_->serialize(buffer, position, index);
}

// ---- bindings ---------------------------------------------------------------------------------

cChainBinding::~cChainBinding() {
    delete inner_;
}

cProcessNode* cChainBinding::apply(cProcessNode* node) {
    cProcessNode* made = processor_->makeNode(node);
    cComponentBinding* inner = inner_;
    // The destructor deletes inner_, so it is detached before the binding deletes itself. From
    // there on only the locals are used, as the members are gone.
    inner_ = nullptr;
    delete this;
    return inner ? inner->apply(made) : made;
}

cChainBinding* cChainBinding::prepend(cProcessorComponent* processor) {
    return new cChainBinding(this, processor);
}

cProcessNode* cChainBinding::applyToSource(cSourceComponent* source) {
    return apply(source->makeSourceNode());
}

cPairBinding::~cPairBinding() {
    delete first_;
}

cProcessNode* cPairBinding::apply(cProcessNode* second) {
    cProcessNode* made = processor_->makeNode(first_, second);
    // The new node has taken the first one over; cleared, it escapes the destructor.
    first_ = nullptr;
    delete this;
    return made;
}

cChainBinding* cPairBinding::prepend(cProcessorComponent* processor) {
    return new cChainBinding(this, processor);
}
