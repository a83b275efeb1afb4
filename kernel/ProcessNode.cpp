/*
 * Runs a graph of nodes that produce pixel blocks on demand. A call to output() travels down
 * through the inputs to the source nodes, and on the way back each processor node runs its
 * component into a copy of its first input's block and caches the result. Invalidation alone does
 * not discard that result: it is computed again only if a watched value in the node or below it
 * has also changed. Margins come from setOffset(), which has to run before the output() that
 * should use them. Nodes with equal signatures can be shared, so each processor node records which
 * inputs it owns.
 */
#include "kernel/ProcessNode.h"

#include "kernel/FilterComponent.h"
#include "kernel/PixelBlock.h"

#include <algorithm>
#include <utility>

namespace {
// Grows a block's active rectangle for the length of a scope.
class cGrownActive {
public:
    // A null block is allowed, as for the missing second input of a filter node. expandActive()
    // returns the rectangle as it was before growing, which the destructor puts back.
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

// Only an owned block is deleted. A borrowed pointer may already dangle here, because a processor
// node's inputs are deleted before the base destructor runs, so it must not be followed.
void cProcessNode::dropCache() {
    if (ownsCache_) delete cache_;
    cache_ = nullptr;
    ownsCache_ = false;
}

cPairBinding* cProcessNode::bind(cDualProcessorComponent* processor) {
    return new cPairBinding(this, processor);
}

// The processor picks the node type, and this node becomes the new node's input.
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

// ---- processor nodes --------------------------------------------------------------------------

cProcessorNode::cProcessorNode(std::vector<cProcessNode*> inputs, cFilterComponent* processor)
    : inputs_(std::move(inputs)), owns_(inputs_.size(), true), component_(processor) {
    component_->wrap();
    // The base constructor has already created values_, so the component can register its values
    // on this node from here.
    component_->registerParameters(this);
}

cProcessorNode::~cProcessorNode() {
    // Inputs taken over by adoptEquivalent() belong to another node and are left alone.
    for (std::size_t i = 0; i < inputs_.size(); ++i)
        if (owns_[i]) delete inputs_[i];
    component_->unwrap();
}

template <class Run>
void cProcessorNode::processIntoClone(cPixelBlock* first, cPixelBlock* second, bool empty,
                                      Run run) {
    // A memory exception while the clone is locked or processed must not leave it as the cache,
    // to be answered again while the parameters stay.
    std::unique_ptr<cPixelBlock> copy(empty ? first->emptyCopy() : first->clone());
    copy->lockMemory();
    {
        // The copy is grown by the same margins as the inputs, so that source and destination
        // areas stay matched. The inner scope restores all rectangles before the copy becomes the
        // cache, also when run() throws.
        cGrownActive a(first, marginX_, marginY_);
        cGrownActive b(second, marginX_, marginY_);
        cGrownActive c(copy.get(), marginX_, marginY_);
        run(copy.get());
    }
    cache_ = copy.release();
    ownsCache_ = true;
}

cPixelBlock* cProcessorNode::output() {
    // While invalid_ is set but nothing has changed, the cache is still returned and invalid_
    // stays set, so the next call asks isDirty() again. A null cache always leads to a new
    // rendering.
    if (cache_ && !(invalid_ && isDirty())) return cache_;
    dropCache();
    render();
    // Reached only if render() did not throw; otherwise the node stays invalid with an empty
    // cache.
    invalid_ = false;
    return cache_;
}

bool cProcessorNode::isDirty() {
    for (cProcessNode* in : inputs_)
        if (in->isDirty()) return true;
    return values_->changed();
}

void cProcessorNode::commit() {
    values_->commit();
    for (cProcessNode* in : inputs_) in->commit();
}

void cProcessorNode::invalidate() {
    invalid_ = true;
    for (cProcessNode* in : inputs_) in->invalidate();
}

void cProcessorNode::release() {
    invalid_ = true;
    // The inputs free their blocks first. If this node's cache is borrowed from one of them,
    // dropCache() merely forgets the pointer. With the cache gone, the next output() renders even
    // if no value changed.
    for (cProcessNode* in : inputs_) in->release();
    dropCache();
}

// Own values come first, then the inputs in order, with position and index running on through the
// whole graph. serialize() walks in the same order, and the two must stay in step.
void cProcessorNode::parse(const char* text, const char*& position, int32_t& index) {
    cProcessNode::parse(text, position, index);
    for (cProcessNode* in : inputs_) in->parse(text, position, index);
}

void cProcessorNode::serialize(char* buffer, char*& position, int32_t& index) {
    cProcessNode::serialize(buffer, position, index);
    for (cProcessNode* in : inputs_) in->serialize(buffer, position, index);
}

int cProcessorNode::textSize() {
    int size = cProcessNode::textSize();
    for (cProcessNode* in : inputs_) size += in->textSize();
    return size;
}

// Offers this node before its inputs, so a whole matching branch is replaced before its parts are
// tried.
void cProcessorNode::offerNodes(cProcessNode* target) {
    target->adoptEquivalent(this);
    // By index: an earlier input's offer may have replaced a later one.
    for (std::size_t i = 0; i < inputs_.size(); ++i) inputs_[i]->offerNodes(target);
}

// Replaces each input whose signature equals the candidate's and searches deeper where it differs.
// The candidate stays with its present owner, which must therefore outlive its use here.
void cProcessorNode::adoptEquivalent(cProcessNode* candidate) {
    if (candidate == this) return;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        cProcessNode*& in = inputs_[i];
        // Without this check an input would match itself and be deleted while still in use.
        if (candidate == in) continue;
        if (candidate->signature() == in->signature()) {
            if (owns_[i]) delete in;
            in = candidate;
            owns_[i] = false;
        } else {
            in->adoptEquivalent(candidate);
        }
    }
}

// Adds up the inputs instead of taking the longest path: over inputs answering 1 and 2, a node
// answers 4.
int cProcessorNode::depth() {
    int sum = 1;
    for (cProcessNode* in : inputs_) sum += in->depth();
    return sum;
}

// Adds to what the caller passes in, so each input gets a fresh zero pair. With an own border of 2
// and inputs needing 3 and 5, 7 is added.
void cProcessorNode::border(int inOut[2]) {
    // The processor's own border on top of the widest input's, per axis.
    int own[2] = {0, 0}, widest[2] = {0, 0};
    component_->border(own);
    for (cProcessNode* in : inputs_) {
        int b[2] = {0, 0};
        in->border(b);
        widest[0] = std::max(widest[0], b[0]);
        widest[1] = std::max(widest[1], b[1]);
    }
    inOut[0] += own[0] + widest[0];
    inOut[1] += own[1] + widest[1];
}

// Margins grow towards the sources, since each input must supply what the stages after it read.
// Called with 0 and an own border of 2, this node takes margin 2; an input processor with border 3
// then takes 5.
void cProcessorNode::setOffset(int x, int y) {
    int own[2] = {0, 0};
    component_->border(own);
    marginX_ = x + own[0];
    marginY_ = y + own[1];
    for (cProcessNode* in : inputs_) in->setOffset(marginX_, marginY_);
}

void cProcessorNode::notifyAll() {
    component_->notify();
    for (cProcessNode* in : inputs_) in->notifyAll();
}

// ---- filter node ------------------------------------------------------------------------------

cFilterNode::cFilterNode(cProcessNode* source, cProcessorComponent* processor)
    : cProcessorNode({source}, processor), processor_(processor) {}

// Relies on output() having dropped the cache: with no input block, cache_ simply stays null.
void cFilterNode::render() {
    cPixelBlock* a = source()->output();
    if (a && !processor_->isActive()) {
        // An inactive processor passes its input's block through without copying; the input keeps
        // ownership.
        cache_ = a;
        ownsCache_ = false;
    } else if (a) {
        // A processor that fills the whole destination needs no copied pixels, so an empty copy is
        // enough.
        processIntoClone(a, nullptr, processor_->fillsDestination(),
                         [&](cPixelBlock* copy) { processor_->process(a, copy); });
    }
}

// Own id first, then the input's: id 7 over a source with id 1 gives 7, 1.
const std::vector<int>& cFilterNode::buildSignature() {
    const std::vector<int>& below = source()->buildSignature();
    signature_.assign(1, processor_->serialId());
    signature_.insert(signature_.end(), below.begin(), below.end());
    return signature_;
}

// One stage answering false makes the whole chain answer false.
bool cFilterNode::readsWithinBorder() {
    return processor_->readsWithinBorder() && source()->readsWithinBorder();
}

// ---- dual node --------------------------------------------------------------------------------

cDualSourceNode::cDualSourceNode(cProcessNode* first, cProcessNode* second,
                                 cDualProcessorComponent* processor)
    : cProcessorNode({first, second}, processor), processor_(processor) {}

void cDualSourceNode::render() {
    cPixelBlock* a = first()->output();
    cPixelBlock* b = second()->output();
    // The copy is made from the first input and always includes its pixels. If either input is
    // null, the cache stays null.
    if (a && b)
        processIntoClone(a, b, false, [&](cPixelBlock* copy) { processor_->process(a, b, copy); });
}

// The own id stands between the two inputs' signatures: id 5 over sources 1 and 2 gives 1, 5, 2.
const std::vector<int>& cDualSourceNode::buildSignature() {
    std::vector<int> sig = first()->buildSignature();
    sig.push_back(processor_->serialId());
    const std::vector<int>& below = second()->buildSignature();
    sig.insert(sig.end(), below.begin(), below.end());
    signature_ = std::move(sig);
    return signature_;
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
        // The node owns only the view, not the component's block. If the component has no output,
        // the cache stays null and the next call asks again.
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
// Unlike a processor node, a stale source makes a new view at the next output() without asking
// whether values changed.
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

// A source ends the chain, so the margins are taken as given, with no border added.
void cSourceNode::setOffset(int x, int y) {
    marginX_ = x;
    marginY_ = y;
}

cProxySourceNode::cProxySourceNode(cProxyComponent* proxy) : cSourceNode(proxy), proxy_(proxy) {
    // Comes on top of the wrap() in the base constructor, on the same component; each destructor
    // undoes its own.
    proxy_->wrap();
}

cProxySourceNode::~cProxySourceNode() {
    proxy_->unwrap();
}

// Bypasses this node's own cache and stale_ flag: the proxy decides what is current.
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

// Own values precede the proxy's, as in parse(); textSize() has to count both parts.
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
