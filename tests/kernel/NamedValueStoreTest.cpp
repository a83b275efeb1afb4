/*
 * Checks that a store of named pixel blocks and integers survives being written as parameter text
 * and read back, and that reading replaces what the store held before. textOf() turns a value into
 * text; the tests hand that text, or text written by hand, to parse(), which moves a position and
 * a parameter index along. The last test runs a component in a small process graph and looks for
 * the block it leaves in the store.
 */
#include "BlockHelpers.h"
#include "KernelTest.h"

#include "kernel/NamedValueStore.h"
#include "kernel/ProcessNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using NamedValueStore = KernelTest;

// The buffer is sized by textSize() plus one for the terminator, so serialize() must not write
// more than textSize() promised.
std::string textOf(cValue& v) {
    std::string buffer(size_t(v.textSize()) + 1, '\0');
    char* pos = &buffer[0];
    int32_t index = 0;
    v.serialize(&buffer[0], pos, index);
    return std::string(buffer.c_str());
}

TEST_F(NamedValueStore, EmptyStoreWritesTwoZerosAndAnEmptyBinary) {
    cNamedValueStore store;
    const std::string text = textOf(store);
    EXPECT_EQ(text, " Parameter0 0  Parameter1 0  Parameter2 \"\" ");
    cNamedValueStore back;
    // The integer is there to be lost: parsing an empty store must clear it, not merge with it.
    back.setInt("x", 3);
    const char* pos = text.c_str();
    int32_t index = 0;
    back.parse(text.c_str(), pos, index);
    EXPECT_TRUE(back.blocks().empty());
    EXPECT_TRUE(back.ints().empty());
}

TEST_F(NamedValueStore, BlocksAndIntsRoundTripInNameOrder) {
    cNamedValueStore store;
    store.setBlock(
        "b", makeBlock(3, 2, 2, [](int i, int j, int c) { return i + 2 * j + 10 * c; }).release());
    store.setBlock("a", makeBlock(11, 3, 1, [](int i, int, int) { return 1000 * i; }).release());
    store.setInt("zeta", -4);
    store.setInt("alpha", 77);
    const std::string text = textOf(store);
    EXPECT_LT(text.find("\"a\""), text.find("\"b\"")) << "a is written first";

    cNamedValueStore back;
    const std::string tail = text + " rest";
    const char* pos = tail.c_str();
    int32_t index = 0;
    back.parse(tail.c_str(), pos, index);
    // The text ends in a space after the quote and the tail begins with one, hence two spaces.
    EXPECT_EQ(std::string(pos), "  rest") << "just past the closing quote";
    ASSERT_EQ(back.blocks().size(), 2u);
    cPixelBlock* a = back.block("a");
    cPixelBlock* b = back.block("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->mode, 11);
    EXPECT_EQ(b->mode, 3);
    a->lockMemory();
    b->lockMemory();
    EXPECT_EQ(sampleAt(*a, 2, 0, 0), 2000);
    // Column 1, row 1, channel 2 gives 1 + 2 * 1 + 10 * 2 = 23.
    EXPECT_EQ(sampleAt(*b, 1, 1, 2), 23);
    EXPECT_EQ(back.ints().at("alpha"), 77);
    EXPECT_EQ(back.ints().at("zeta"), -4);
}

TEST_F(NamedValueStore, HeaderCountsBeyondTheListedModesAreNotBelieved) {
    const std::string text = " Parameter0 99999  Parameter1 -3  Parameter2 \"\" ";
    cNamedValueStore store;
    const char* pos = text.c_str();
    int32_t index = 0;
    store.parse(text.c_str(), pos, index);
    EXPECT_TRUE(store.blocks().empty());
    EXPECT_TRUE(store.ints().empty());
}

TEST_F(NamedValueStore, SmallVersionKeepsACopyAndPassesTheImageThrough) {
    cNamedValueStore store;
    auto* small = new cSmallVersionComponent(&store);
    cPixelBlock* image = makeBlock(11, 2, 2, [](int, int, int) { return 5; }).release();
    image->wrap();
    {
        // The inner scope destroys the proxy and its graph before the image they read from is
        // unwrapped.
        cProxyComponent proxy;
        proxy.setNode(image->feed(small));
        cPixelBlock* out = proxy.output();
        EXPECT_EQ(sampleAt(*out, 1, 1, 0), 5);
        cPixelBlock* kept = store.block("SmallVersion");
        ASSERT_NE(kept, nullptr);
        EXPECT_NE(kept, image);
        EXPECT_EQ(sampleAt(*kept, 1, 1, 2), 5);
        EXPECT_NE(std::string::npos, textOf(proxy.node()->values()).find("\"SmallVersion\""));
    }
    image->unwrap();
}
} // namespace
