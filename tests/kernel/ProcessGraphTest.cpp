/*
 * Builds small graphs of processors over a 4 by 4 image of ones and checks the order in which they
 * run, when results are cached, how parameters are written as text and who deletes what. The test
 * processors count their runs and leave a trace in the pixels, so a single sample tells which of
 * them ran and in what order. Components and the image live by their count of wrappers: the graph
 * holds its own, and a test that needs an object for longer adds one.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "foundation/Exception.h"
#include "kernel/FilterComponent.h"
#include "kernel/ProcessNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// Writes src * 10 + tag into channel 0 of every stored pixel, so a chain's result spells the
// order in which its processors ran.
class cTagComponent : public cProcessorComponent {
public:
    explicit cTagComponent(int tag, int bx = 0, int by = 0, bool* deleted = nullptr)
        : tag(tag), bx(bx), by(by), deleted(deleted) {}
    ~cTagComponent() override {
        // Lets a test see the deletion without touching the dead object.
        if (deleted) *deleted = true;
    }
    // The order of the addInt calls fixes the numbers in the text: a comes first, then b. A
    // watched integer takes part in change detection but is not written.
    void registerParameters(cProcessNode* node) override {
        node->addInt(&a, nullptr);
        node->addInt(&b, nullptr);
        node->watchInt(&watched, nullptr);
    }
    void border(int out[2]) override {
        out[0] = bx;
        out[1] = by;
    }
    void notify() override { ++notified; }
    void process(cPixelBlock* src, cPixelBlock* dst) override {
        ++runs;
        // Records the active rectangle as it is during the run, which the node may have grown by
        // its margin and puts back afterwards.
        seenActive = src->activeRect;
        for (int j = 0; j < src->rows(); ++j)
            for (int i = 0; i < src->columns(); ++i)
                setSample(*dst, i, j, 0, sampleAt(*src, i, j, 0) * 10 + tag);
        // Thrown after the loop, so the destination already looks complete when the run fails; a
        // cache kept by mistake would hold plausible pixels.
        if (failing) throw new KERNEL::cMEMException("no memory for the filter");
    }

    int tag, bx, by;
    bool* deleted;
    int32_t a = 60, b = 20, watched = 0;
    int runs = 0, notified = 0;
    bool failing = false; // raises the memory exception once the pixels are written
    cRect seenActive;
};

// Adds only the first sample of its two inputs, which is the one rendered() reads.
class cSumComponent : public cDualProcessorComponent {
public:
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    void process(cPixelBlock* first, cPixelBlock* second, cPixelBlock* dst) override {
        ++runs;
        setSample(*dst, 0, 0, 0, sampleAt(*first, 0, 0, 0) + sampleAt(*second, 0, 0, 0));
    }
    int runs = 0;
};

class ProcessGraph : public KernelTest {
protected:
    void SetUp() override {
        // The host has to be installed first, because the image takes its memory from it;
        // TearDown() goes the other way round for the same reason.
        KernelTest::SetUp();
        image = makeBlock(11, 4, 4, [](int, int, int) { return 1; }).release();
        // The image was released from its smart pointer, so this wrapper now keeps it alive and
        // the unwrap() in TearDown() lets it go.
        image->wrap();
    }
    void TearDown() override {
        image->unwrap();
        KernelTest::TearDown();
    }
    int64_t rendered(cProxyComponent& proxy) { return sampleAt(*proxy.output(), 0, 0, 0); }
    std::string text(cProxyComponent& proxy) {
        std::string buffer(size_t(proxy.textSize()) + 1, '\0');
        char* pos = &buffer[0];
        int32_t index = 0;
        proxy.serialize(&buffer[0], pos, index);
        return std::string(buffer.c_str());
    }
    cPixelBlock* image = nullptr;
};

TEST_F(ProcessGraph, WrappersGovernLifetime) {
    bool deleted = false;
    auto* c = new cTagComponent(1, 0, 0, &deleted);
    auto* d = new cTagComponent(2);
    EXPECT_EQ(d->serialId(), c->serialId() + 1);
    try {
        // Nothing has wrapped the component yet, so there is no count to take down; it must raise
        // and leave the object alive.
        c->unwrap();
        FAIL() << "no exception";
    } catch (ZAN_STD::cMessageException* e) {
        std::unique_ptr<ZAN_STD::cMessageException> owned(e);
        EXPECT_STREQ(e->message(), "cFilterComponent::unwrap: wrappers == 0");
        EXPECT_EQ(e->line(), 40);
    }
    EXPECT_FALSE(deleted);
    c->wrap();
    c->unwrap();
    EXPECT_TRUE(deleted);
    // Never wrapped, so no unwrap() will delete it.
    delete d;
}

TEST_F(ProcessGraph, ProxyWithoutGraph) {
    cProxyComponent proxy;
    EXPECT_EQ(proxy.output(), nullptr);
    EXPECT_EQ(proxy.textSize(), 0);
    EXPECT_FALSE(proxy.isDirty());
}

TEST_F(ProcessGraph, BindingsRunNearestTheSourceFirst) {
    auto* p = new cTagComponent(3);
    auto* x = new cTagComponent(5);
    auto* y = new cTagComponent(7);
    cProxyComponent chain, longer;
    chain.setNode(p->bind(x)->applyToSource(image));
    // The binding runs x first: 1 * 10 + 5 = 15, then p makes 15 * 10 + 3 = 153.
    EXPECT_EQ(rendered(chain), 153); // P(X(1))
    longer.setNode(p->bind(x)->prepend(y)->applyToSource(image));
    // With y put in front the steps are 17, 175 and 1753.
    EXPECT_EQ(rendered(longer), 1753); // P(X(Y(1)))
}

TEST_F(ProcessGraph, UnchangedGraphAnswersItsCacheAndOnlyChangedNodesRerun) {
    auto* lower = new cTagComponent(2);
    auto* top = new cTagComponent(4);
    cProxyComponent proxy;
    proxy.setNode(top->apply(image->feed(lower)));
    cPixelBlock* first = proxy.output();
    cPixelBlock* second = proxy.output();
    EXPECT_EQ(first, second);
    EXPECT_EQ(lower->runs, 1);
    EXPECT_EQ(top->runs, 1);

    // The field is written directly, with no call to the node, so the graph has to notice by
    // comparing the parameter with the value it last used.
    top->a = 61;
    EXPECT_TRUE(proxy.isDirty());
    // The parameter does not enter the pixels: 1 becomes 12, then 124 as before. The run counters
    // are what prove the rerun.
    EXPECT_EQ(rendered(proxy), 124);
    EXPECT_EQ(lower->runs, 1);
    EXPECT_EQ(top->runs, 2);

    lower->watched = 9; // change detection only, but a change all the same
    proxy.output();
    EXPECT_EQ(lower->runs, 2);
    // The upper node runs again although its own parameters are unchanged, because its input was
    // made anew.
    EXPECT_EQ(top->runs, 3);

    // Another sampling step of the image is another input.
    image->activeRect = cRect(1, 3, 1, 3);
    proxy.output();
    EXPECT_EQ(lower->runs, 3);
    image->activeRect = cRect(0, 4, 0, 4);
}

// A memory exception while the node locks its clone or while the processor runs leaves no
// cache behind: the next output runs the processor again, although nothing changed.
TEST_F(ProcessGraph, AMemoryExceptionLeavesNoHalfMadeCache) {
    for (const bool lockFails : {true, false}) {
        auto* c = new cTagComponent(4);
        std::unique_ptr<cProcessNode> node(image->feed(c));
        // Takes the present parameters as known, so that a later rerun cannot be explained by a
        // change in them.
        node->commit();
        host.locksLeft = lockFails ? 1 : -1; // the clone copies the pixels, then is locked again
        c->failing = !lockFails;
        try {
            node->output();
            ADD_FAILURE() << "no exception, lock fails: " << lockFails;
        } catch (ZAN_STD::cException* e) {
            delete e;
        }
        host.locksLeft = -1;
        c->failing = false;
        // The count differs between the two cases, as a failed lock comes before the run and a
        // failing processor has already counted it; hence the comparison with the count just
        // before.
        const int runsBefore = c->runs;
        cPixelBlock* out = node->output();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(c->runs, runsBefore + 1) << "lock fails: " << lockFails;
        EXPECT_EQ(sampleAt(*out, 3, 3, 0), 14) << "lock fails: " << lockFails;
    }
}

TEST_F(ProcessGraph, MarginsFollowTheBorders) {
    auto* c = new cTagComponent(1, 10, 10);
    // This wrapper keeps the component alive until the last line, after the proxy has dropped its
    // graph.
    c->wrap();
    BlockPtr big = makeBlock(11, 40, 40, [](int, int, int) { return 1; });
    big->wrap();
    // There are 15 free pixels on every side, so the margin of 10 fits without being cut at the
    // data rectangle.
    big->activeRect = cRect(15, 25, 15, 25);
    {
        cProxyComponent proxy;
        cProcessNode* node = big->feed(c);
        proxy.setNode(node);
        int border[2] = {0, 0};
        proxy.border(border);
        EXPECT_EQ(border[0], 10);
        EXPECT_EQ(border[1], 10);
        proxy.output();
        auto* filter = static_cast<cFilterNode*>(node);
        EXPECT_EQ(filter->marginX(), 10);
        EXPECT_EQ(filter->source()->marginY(), 10);
        EXPECT_EQ(c->seenActive, cRect(5, 35, 5, 35)) << "the input grown by the margin";
        EXPECT_EQ(big->activeRect, cRect(15, 25, 15, 25));
    }
    big->unwrap();
    // The unwrap() above has already deleted the block, so the smart pointer must give it up or it
    // would be deleted twice.
    big.release();
    c->unwrap();
}

TEST_F(ProcessGraph, ParameterTextInRegistrationOrder) {
    auto* c = new cTagComponent(1);
    cProxyComponent proxy;
    proxy.setNode(image->feed(c));
    runningParameterIndex() = 0;
    EXPECT_EQ(text(proxy), " Parameter0 60  Parameter1 20 ");
    EXPECT_EQ(text(proxy), " Parameter0 60  Parameter1 20 ") << "the index restarts";

    const std::string other = " Parameter1 5 ";
    const char* pos = other.c_str();
    int32_t index = 0;
    proxy.parse(other.c_str(), pos, index);
    // The text holds no Parameter0, so a keeps its 60 and the reader still goes on to find b under
    // its own number.
    EXPECT_EQ(c->a, 60) << "missing values keep theirs";
    EXPECT_EQ(c->b, 5);
}

TEST_F(ProcessGraph, NotifyReachesEveryProcessor) {
    auto* a = new cTagComponent(1);
    auto* b = new cTagComponent(2);
    cProxyComponent proxy;
    proxy.setNode(b->apply(image->feed(a)));
    proxy.notify();
    EXPECT_EQ(a->notified, 1);
    EXPECT_EQ(b->notified, 1);
    // The source node counts as one level below the two processors.
    EXPECT_EQ(proxy.node()->depth(), 3);
}

TEST_F(ProcessGraph, EqualSubChainsAreShared) {
    auto* tag = new cTagComponent(3);
    tag->wrap();
    auto* sum = new cSumComponent();
    cProxyComponent proxy;
    cProcessNode* first = image->feed(tag);
    cProcessNode* second = image->feed(tag);
    auto* dual = static_cast<cDualSourceNode*>(sum->makeNode(first, second));
    proxy.setNode(dual);
    // Both nodes apply the same component to the same image, so the dual node keeps one of them
    // for both inputs. It owns the first only, or the shared node would be deleted twice.
    EXPECT_EQ(dual->first(), dual->second());
    EXPECT_TRUE(dual->ownsFirst());
    EXPECT_FALSE(dual->ownsSecond());
    // The tag turns 1 into 13, and 13 + 13 = 26 comes from a single run of it.
    EXPECT_EQ(rendered(proxy), 26);
    EXPECT_EQ(tag->runs, 1);
    proxy.setNode(nullptr);
    tag->unwrap();
}

TEST_F(ProcessGraph, GraphAsASourceOfAnotherGraph) {
    auto* inner = new cProxyComponent();
    inner->setNode(image->feed(new cTagComponent(2)));
    cProxyComponent outer;
    outer.setNode(inner->feed(new cTagComponent(6)));
    // The inner graph gives 12, which the outer processor turns into 126.
    EXPECT_EQ(rendered(outer), 126);
    runningParameterIndex() = 0;
    // Numbering runs on across the border between the graphs, so the two processors' values get
    // four different numbers.
    EXPECT_EQ(text(outer), " Parameter0 60  Parameter1 20  Parameter2 60  Parameter3 20 ");
}

TEST_F(ProcessGraph, CopyFromNodeLeavesTheNodeToItsOwner) {
    cProcessNode* node = image->feed(new cTagComponent(4));
    BlockPtr target = uniformBlock(11, 4, 4, 0);
    target->copyFromNode(node);
    EXPECT_EQ(sampleAt(*target, 3, 3, 0), 14);
    // Copying from a node only reads its output, so the test still has to delete it.
    delete node;
}
} // namespace
