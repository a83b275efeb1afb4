#include "kernel/ProcessNode.h"

#include "kernel/FilterComponent.h"
#include "kernel/PixelBlock.h"

#include <algorithm>

namespace {
// Grows a block's active rectangle for the length of a scope.
class cGrownActive {
public:
    cGrownActive(cPixelBlock* block, int mx, int my)
        : block_(block), saved_(block ? block->expandActive(mx, my) : cRect()) {}
    ~cGrownActive() {
        if (block_) block_->activeRect = saved_;
    }
    cGrownActive(const cGrownActive&) = delete;
    cGrownActive& operator=(const cGrownActive&) = delete;

private:
    cPixelBlock* block_;
    cRect saved_;
};
} // namespace

// ---- base -------------------------------------------------------------------------------------

cProcessNode::cProcessNode() : values_(std::make_unique<cValueSet>()) {}

cProcessNode::~cProcessNode() {
    dropCache();
}

void cProcessNode::dropCache() {
    if (ownsCache_) delete cache_;
    cache_ = nullptr;
    ownsCache_ = false;
}

template <class Run>
cPixelBlock* cProcessNode::processIntoClone(cPixelBlock* first, cPixelBlock* second, bool empty,
                                            Run run) {
    cPixelBlock* copy = empty ? first->emptyCopy() : first->clone();
    cache_ = copy;
    ownsCache_ = true;
    copy->lockMemory();
    cGrownActive a(first, marginX_, marginY_);
    cGrownActive b(second, marginX_, marginY_);
    cGrownActive c(copy, marginX_, marginY_);
    run(copy);
    return copy;
}

cPairBinding* cProcessNode::bind(cDualProcessorComponent* processor) {
    return new cPairBinding(this, processor);
}

cProcessNode* cProcessNode::feed(cProcessorComponent* processor) {
    return processor->makeNode(this);
}

void cProcessNode::parse(const char* text, const char*& position, int32_t& index) {
    values_->parse(text, position, index);
}

void cProcessNode::serialize(char* buffer, char*& position, int32_t& index) {
    values_->serialize(buffer, position, index);
}

int cProcessNode::textSize() {
    return values_->textSize();
}

void cProcessNode::watchInt(int32_t* value, const char* name) {
    values_->watchInt(value, name);
}
void cProcessNode::addInt(int32_t* value, const char* name) {
    values_->addInt(value, name);
}
void cProcessNode::watchShort(int16_t* value) {
    values_->watchBinary(value, sizeof *value);
}
void cProcessNode::watchRect(cRect* value) {
    values_->watchBinary(value, sizeof *value);
}
void cProcessNode::watchByte(uint8_t* value) {
    values_->watchBinary(value, sizeof *value);
}
void cProcessNode::addValue(cValue* value) {
    values_->add(value);
}

// ---- filter node ------------------------------------------------------------------------------

cFilterNode::cFilterNode(cProcessNode* source, cProcessorComponent* processor)
    : source_(source), processor_(processor) {
    processor_->wrap();
    processor_->registerParameters(this);
}

cFilterNode::~cFilterNode() {
    if (ownsSource_) delete source_;
    processor_->unwrap();
}

cPixelBlock* cFilterNode::output() {
    if (cache_ && !(invalid_ && isDirty())) return cache_;
    dropCache();
    cPixelBlock* a = source_->output();
    if (a && !processor_->isActive()) {
        cache_ = a;
        ownsCache_ = false;
    } else if (a) {
        processIntoClone(a, nullptr, processor_->fillsDestination(),
                         [&](cPixelBlock* copy) { processor_->process(a, copy); });
    }
    invalid_ = false;
    return cache_;
}

bool cFilterNode::isDirty() {
    return source_->isDirty() || values_->changed();
}

void cFilterNode::commit() {
    values_->commit();
    source_->commit();
}

void cFilterNode::invalidate() {
    invalid_ = true;
    source_->invalidate();
}

void cFilterNode::release() {
    invalid_ = true;
    source_->release();
    dropCache();
}

void cFilterNode::parse(const char* text, const char*& position, int32_t& index) {
    cProcessNode::parse(text, position, index);
    source_->parse(text, position, index);
}

void cFilterNode::serialize(char* buffer, char*& position, int32_t& index) {
    cProcessNode::serialize(buffer, position, index);
    source_->serialize(buffer, position, index);
}

int cFilterNode::textSize() {
    return cProcessNode::textSize() + source_->textSize();
}

const std::vector<int>& cFilterNode::buildSignature() {
    const std::vector<int>& below = source_->buildSignature();
    signature_.assign(1, processor_->serialId());
    signature_.insert(signature_.end(), below.begin(), below.end());
    return signature_;
}

void cFilterNode::offerNodes(cProcessNode* target) {
    target->adoptEquivalent(this);
    source_->offerNodes(target);
}

void cFilterNode::adoptEquivalent(cProcessNode* candidate) {
    if (candidate == source_ || candidate == this) return;
    if (candidate->signature() == source_->signature()) {
        if (ownsSource_) delete source_;
        source_ = candidate;
        ownsSource_ = false;
    } else {
        source_->adoptEquivalent(candidate);
    }
}

int cFilterNode::depth() {
    return source_->depth() + 1;
}

void cFilterNode::border(int inOut[2]) {
    int own[2] = {0, 0};
    processor_->border(own);
    inOut[0] += own[0];
    inOut[1] += own[1];
    source_->border(inOut);
}

bool cFilterNode::readsWithinBorder() {
    return processor_->readsWithinBorder() && source_->readsWithinBorder();
}

void cFilterNode::setOffset(int x, int y) {
    int own[2] = {0, 0};
    processor_->border(own);
    marginX_ = x + own[0];
    marginY_ = y + own[1];
    source_->setOffset(marginX_, marginY_);
}

void cFilterNode::notifyAll() {
    processor_->notify();
    source_->notifyAll();
}

// ---- dual node --------------------------------------------------------------------------------

cDualSourceNode::cDualSourceNode(cProcessNode* first, cProcessNode* second,
                                 cDualProcessorComponent* processor)
    : inputs_{first, second}, processor_(processor) {
    processor_->wrap();
    processor_->registerParameters(this);
}

cDualSourceNode::~cDualSourceNode() {
    for (int i = 0; i < 2; ++i)
        if (owns_[i]) delete inputs_[i];
    processor_->unwrap();
}

cPixelBlock* cDualSourceNode::output() {
    if (cache_ && !(invalid_ && isDirty())) return cache_;
    dropCache();
    cPixelBlock* a = inputs_[0]->output();
    cPixelBlock* b = inputs_[1]->output();
    if (a && b)
        processIntoClone(a, b, false, [&](cPixelBlock* copy) { processor_->process(a, b, copy); });
    invalid_ = false;
    return cache_;
}

bool cDualSourceNode::isDirty() {
    return inputs_[0]->isDirty() || inputs_[1]->isDirty() || values_->changed();
}

void cDualSourceNode::commit() {
    values_->commit();
    inputs_[0]->commit();
    inputs_[1]->commit();
}

void cDualSourceNode::invalidate() {
    invalid_ = true;
    inputs_[0]->invalidate();
    inputs_[1]->invalidate();
}

void cDualSourceNode::release() {
    invalid_ = true;
    inputs_[0]->release();
    inputs_[1]->release();
    dropCache();
}

void cDualSourceNode::parse(const char* text, const char*& position, int32_t& index) {
    cProcessNode::parse(text, position, index);
    inputs_[0]->parse(text, position, index);
    inputs_[1]->parse(text, position, index);
}

void cDualSourceNode::serialize(char* buffer, char*& position, int32_t& index) {
    cProcessNode::serialize(buffer, position, index);
    inputs_[0]->serialize(buffer, position, index);
    inputs_[1]->serialize(buffer, position, index);
}

int cDualSourceNode::textSize() {
    return cProcessNode::textSize() + inputs_[0]->textSize() + inputs_[1]->textSize();
}

const std::vector<int>& cDualSourceNode::buildSignature() {
    std::vector<int> sig = inputs_[0]->buildSignature();
    sig.push_back(processor_->serialId());
    const std::vector<int>& second = inputs_[1]->buildSignature();
    sig.insert(sig.end(), second.begin(), second.end());
    signature_ = std::move(sig);
    return signature_;
}

void cDualSourceNode::offerNodes(cProcessNode* target) {
    target->adoptEquivalent(this);
    inputs_[0]->offerNodes(target);
    inputs_[1]->offerNodes(target); // read again: the first's offer may have replaced it
}

void cDualSourceNode::adoptEquivalent(cProcessNode* candidate) {
    if (candidate == this) return;
    for (int i = 0; i < 2; ++i) {
        cProcessNode*& input = inputs_[i];
        if (candidate == input) continue;
        if (candidate->signature() == input->signature()) {
            if (owns_[i]) delete input;
            input = candidate;
            owns_[i] = false;
        } else {
            input->adoptEquivalent(candidate);
        }
    }
}

int cDualSourceNode::depth() {
    return inputs_[0]->depth() + inputs_[1]->depth() + 1;
}

void cDualSourceNode::border(int inOut[2]) {
    int own[2] = {0, 0}, a[2] = {0, 0}, b[2] = {0, 0};
    processor_->border(own);
    inputs_[0]->border(a);
    inputs_[1]->border(b);
    inOut[0] += own[0] + std::max(a[0], b[0]);
    inOut[1] += own[1] + std::max(a[1], b[1]);
}

void cDualSourceNode::setOffset(int x, int y) {
    int own[2] = {0, 0};
    processor_->border(own);
    marginX_ = x + own[0];
    marginY_ = y + own[1];
    inputs_[0]->setOffset(marginX_, marginY_);
    inputs_[1]->setOffset(marginX_, marginY_);
}

void cDualSourceNode::notifyAll() {
    processor_->notify();
    inputs_[0]->notifyAll();
    inputs_[1]->notifyAll();
}

// ---- source nodes -----------------------------------------------------------------------------

cSourceNode::cSourceNode(cSourceComponent* component) : component_(component) {
    component_->wrap();
    component_->registerParameters(this);
}

cSourceNode::~cSourceNode() {
    component_->unwrap();
}

cPixelBlock* cSourceNode::output() {
    if (stale_ || !cache_) {
        dropCache();
        if (cPixelBlock* out = component_->output()) {
            cache_ = out->createView();
            ownsCache_ = true;
        }
        stale_ = false;
    }
    return cache_;
}

bool cSourceNode::isDirty() {
    return values_->changed();
}
void cSourceNode::commit() {
    values_->commit();
}
void cSourceNode::invalidate() {
    stale_ = true;
}

void cSourceNode::release() {
    stale_ = true;
    dropCache();
}

const std::vector<int>& cSourceNode::buildSignature() {
    signature_.assign(1, component_->serialId());
    return signature_;
}

void cSourceNode::setOffset(int x, int y) {
    marginX_ = x;
    marginY_ = y;
}

cProxySourceNode::cProxySourceNode(cProxyComponent* proxy) : cSourceNode(proxy), proxy_(proxy) {
    proxy_->wrap();
}

cProxySourceNode::~cProxySourceNode() {
    proxy_->unwrap();
}

cPixelBlock* cProxySourceNode::output() {
    return proxy_->nodeOutput();
}

bool cProxySourceNode::isDirty() {
    return values_->changed() || proxy_->isDirty();
}

void cProxySourceNode::commit() {
    proxy_->commit();
    values_->commit();
}

void cProxySourceNode::invalidate() {
    proxy_->invalidate();
    stale_ = true;
}

void cProxySourceNode::release() {
    proxy_->release();
    cSourceNode::release();
}

void cProxySourceNode::parse(const char* text, const char*& position, int32_t& index) {
    cProcessNode::parse(text, position, index);
    proxy_->parse(text, position, index);
}

void cProxySourceNode::serialize(char* buffer, char*& position, int32_t& index) {
    cProcessNode::serialize(buffer, position, index);
    proxy_->serialize(buffer, position, index);
}

int cProxySourceNode::textSize() {
    return cProcessNode::textSize() + proxy_->textSize();
}

void cProxySourceNode::border(int inOut[2]) {
    proxy_->border(inOut);
}

bool cProxySourceNode::readsWithinBorder() {
    return proxy_->readsWithinBorder();
}

void cProxySourceNode::setOffset(int x, int y) {
    proxy_->setOffset(x, y);
    cSourceNode::setOffset(x, y);
}

void cProxySourceNode::notifyAll() {
    proxy_->notify();
}
