// Reference-counted components that take part in image processing, and the single-use
// bindings that wire them into processing graphs.
#pragma once

#include <cstdint>

class cProcessNode;
class cPixelBlock;
class cChainBinding;
class cPairBinding;
class cDualProcessorComponent;

class cFilterComponent {
public:
    cFilterComponent();
    virtual ~cFilterComponent() = default;
    cFilterComponent(const cFilterComponent&) = delete;
    cFilterComponent& operator=(const cFilterComponent&) = delete;

    // Adds the component's values to a graph node's value set.
    virtual void registerParameters(cProcessNode* node) = 0;
    // Pixels of context beyond its output that the component reads, horizontally and vertically.
    virtual void border(int out[2]) = 0;
    // Rendering is about to start.
    virtual void notify() = 0;
    virtual bool isActive() { return true; }
    // Throws (by pointer) when there is no wrapper; the last unwrap deletes the component.
    virtual void unwrap();
    virtual void wrap() { ++wrappers_; }

    int wrappers() const { return wrappers_; }
    int serialId() const { return serialId_; }

private:
    int wrappers_ = 0;
    int serialId_;
};

class cProcessorComponent : public cFilterComponent {
public:
    // The destination has the source's geometry; it is a clone of the source unless the
    // component fills it itself.
    virtual void process(cPixelBlock* source, cPixelBlock* destination) = 0;
    // True when process writes every pixel of the destination that anyone reads (the pixels
    // of its active rectangle): the graph then leaves out copying the source into it first.
    virtual bool fillsDestination() { return false; }
    // True when process reads no pixel of the source farther from its active rectangle than its
    // border, and gives a pixel the same value for every active rectangle that holds it whose
    // edges lie on the data rectangle's or at least the border inside them: a run then prepares
    // only those pixels of the source, and may render its active rectangle in parts.
    virtual bool readsWithinBorder() { return false; }
    // Applied to a node, the binding runs `processor` first and this component on its result.
    virtual cChainBinding* bind(cProcessorComponent* processor);
    virtual cProcessNode* apply(cProcessNode* node) { return makeNode(node); }
    virtual cProcessNode* makeNode(cProcessNode* source);
};

class cDualProcessorComponent : public cFilterComponent {
public:
    virtual void process(cPixelBlock* first, cPixelBlock* second, cPixelBlock* destination) = 0;
    virtual cProcessNode* makeNode(cProcessNode* first, cProcessNode* second);
};

class cSourceComponent : public cFilterComponent {
public:
    virtual cProcessNode* sourceNode() { return makeSourceNode(); }
    virtual cProcessNode* feed(cProcessorComponent* processor);
    virtual cPairBinding* bind(cDualProcessorComponent* processor);
    virtual cPixelBlock* output() = 0;
    virtual cProcessNode* makeSourceNode() = 0;
};

// Lets a whole processing graph act as one image source.
class cProxyComponent : public cSourceComponent {
public:
    cProxyComponent() = default;
    ~cProxyComponent() override;

    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override;
    void notify() override;
    // Renders the graph; the block belongs to the graph. Null without a graph.
    cPixelBlock* output() override;
    // Whether the graph reads its source only within its border around the active rectangle.
    bool readsWithinBorder() const;
    cProcessNode* makeSourceNode() override;

    // Takes the node, builds its signatures and shares equal sub-graphs.
    virtual void setNode(cProcessNode* node);
    virtual bool isDirty();
    virtual void commit();
    virtual void invalidate();
    virtual void release();
    virtual cPixelBlock* nodeOutput();
    virtual void setOffset(int x, int y);
    virtual int textSize();

    void parse(const char* text, const char*& position, int32_t& index);
    void serialize(char* buffer, char*& position, int32_t& index);
    cProcessNode* node() const { return node_; }
    // Gives the graph back to the caller without deleting it.
    cProcessNode* takeNode();

private:
    cProcessNode* node_ = nullptr;
};

class cComponentBinding {
public:
    virtual ~cComponentBinding() = default;
    virtual cProcessNode* apply(cProcessNode* node) = 0;
};

// Applying deletes the binding (and its inner bindings): each binding builds one node.
class cChainBinding : public cComponentBinding {
public:
    cChainBinding(cComponentBinding* inner, cProcessorComponent* processor)
        : inner_(inner), processor_(processor) {}
    ~cChainBinding() override;

    cProcessNode* apply(cProcessNode* node) override;
    // The new processor runs nearest the source.
    cChainBinding* prepend(cProcessorComponent* processor);
    cProcessNode* applyToSource(cSourceComponent* source);

private:
    cComponentBinding* inner_; // deleted with this binding only while not applied
    cProcessorComponent* processor_;
};

class cPairBinding : public cComponentBinding {
public:
    cPairBinding(cProcessNode* first, cDualProcessorComponent* processor)
        : first_(first), processor_(processor) {}
    ~cPairBinding() override; // deletes the first node while not applied

    cProcessNode* apply(cProcessNode* second) override;
    cChainBinding* prepend(cProcessorComponent* processor);

private:
    cProcessNode* first_;
    cDualProcessorComponent* processor_;
};
