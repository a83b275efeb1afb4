// The pull-based processing graph: nodes ask their inputs for images, run their processor on a
// copy and cache the result; they own their components' parameter values.
#pragma once

#include "foundation/Rect.h"
#include "foundation/ValueSet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class cPixelBlock;
class cFilterComponent;
class cProcessorComponent;
class cDualProcessorComponent;
class cSourceComponent;
class cProxyComponent;
class cPairBinding;

class cProcessNode {
public:
    cProcessNode();
    virtual ~cProcessNode();
    cProcessNode(const cProcessNode&) = delete;
    cProcessNode& operator=(const cProcessNode&) = delete;

    virtual cPixelBlock* output() = 0;
    virtual bool isDirty() = 0;
    virtual void commit() = 0;
    virtual void invalidate() = 0;
    virtual void release() = 0;
    virtual cPairBinding* bind(cDualProcessorComponent* processor);
    virtual cProcessNode* feed(cProcessorComponent* processor);
    // The parameter text: this node's values first, then its inputs'.
    virtual void parse(const char* text, const char*& position, int32_t& index);
    virtual void serialize(char* buffer, char*& position, int32_t& index);
    virtual int textSize();
    virtual const std::vector<int>& buildSignature() = 0;
    const std::vector<int>& signature() const { return signature_; }
    virtual void offerNodes(cProcessNode* target) { target->adoptEquivalent(this); }
    virtual void adoptEquivalent(cProcessNode*) {}
    virtual int depth() { return 1; }
    // Adds what the chain reads beyond its output.
    virtual void border(int inOut[2]) = 0;
    // True when every processor of the chain reads within its border, as
    // cProcessorComponent::readsWithinBorder says.
    virtual bool readsWithinBorder() { return false; }
    virtual void setOffset(int x, int y) = 0;
    virtual void notifyAll() {}

    // Called by components from registerParameters.
    void watchInt(int32_t* value, const char* name);
    void addInt(int32_t* value, const char* name);
    void watchShort(int16_t* value);
    void watchRect(cRect* value);
    void watchByte(uint8_t* value);
    void addValue(cValue* value);

    int marginX() const { return marginX_; }
    int marginY() const { return marginY_; }
    cValueSet& values() { return *values_; }

protected:
    void dropCache();

    cPixelBlock* cache_ = nullptr;
    int marginX_ = 0;
    int marginY_ = 0;
    bool ownsCache_ = false;
    std::unique_ptr<cValueSet> values_;
    std::vector<int> signature_;
};

// A node that runs a processor over the outputs of its input nodes, which it owns unless it
// adopted them from elsewhere in the graph. Every walk through the inputs is here; a kind adds
// its signature and how it renders.
class cProcessorNode : public cProcessNode {
public:
    ~cProcessorNode() override;

    cPixelBlock* output() override;
    bool isDirty() override;
    void commit() override;
    void invalidate() override;
    void release() override;
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int textSize() override;
    void offerNodes(cProcessNode* target) override;
    void adoptEquivalent(cProcessNode* candidate) override;
    int depth() override;
    void border(int inOut[2]) override;
    void setOffset(int x, int y) override;
    void notifyAll() override;

protected:
    // Owns the inputs, wraps the processor and lets it register its values with this node.
    cProcessorNode(std::vector<cProcessNode*> inputs, cFilterComponent* processor);
    // Makes the cache from the inputs' outputs, or leaves none.
    virtual void render() = 0;
    // Runs `run` on a locked block of `first`'s geometry, a clone of it unless `empty`, with the
    // active rectangles of the inputs and the block grown by the margins, restored afterwards;
    // only then is the block the owned cache.
    template <class Run>
    void processIntoClone(cPixelBlock* first, cPixelBlock* second, bool empty, Run run);

    cProcessNode* input(std::size_t i) const { return inputs_[i]; }
    bool ownsInput(std::size_t i) const { return owns_[i]; }

private:
    std::vector<cProcessNode*> inputs_;
    std::vector<bool> owns_;
    cFilterComponent* component_;
    bool invalid_ = true;
};

class cFilterNode : public cProcessorNode {
public:
    cFilterNode(cProcessNode* source, cProcessorComponent* processor);

    const std::vector<int>& buildSignature() override;
    bool readsWithinBorder() override;

    cProcessNode* source() const { return input(0); }
    bool ownsSource() const { return ownsInput(0); }

private:
    void render() override;

    cProcessorComponent* processor_;
};

class cDualSourceNode : public cProcessorNode {
public:
    cDualSourceNode(cProcessNode* first, cProcessNode* second, cDualProcessorComponent* processor);

    const std::vector<int>& buildSignature() override;

    cProcessNode* first() const { return input(0); }
    cProcessNode* second() const { return input(1); }
    bool ownsFirst() const { return ownsInput(0); }
    bool ownsSecond() const { return ownsInput(1); }

private:
    void render() override;

    cDualProcessorComponent* processor_;
};

class cSourceNode : public cProcessNode {
public:
    explicit cSourceNode(cSourceComponent* component);
    ~cSourceNode() override;

    cPixelBlock* output() override;
    bool isDirty() override;
    void commit() override;
    void invalidate() override;
    void release() override;
    const std::vector<int>& buildSignature() override;
    void border(int[2]) override {}
    bool readsWithinBorder() override { return true; }
    void setOffset(int x, int y) override;

protected:
    cSourceComponent* component_;
    bool stale_ = true;
};

class cProxySourceNode : public cSourceNode {
public:
    explicit cProxySourceNode(cProxyComponent* proxy);
    ~cProxySourceNode() override;

    cPixelBlock* output() override;
    bool isDirty() override;
    void commit() override;
    void invalidate() override;
    void release() override;
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int textSize() override;
    void border(int inOut[2]) override;
    bool readsWithinBorder() override;
    void setOffset(int x, int y) override;
    void notifyAll() override;

private:
    cProxyComponent* proxy_;
};
