/*
 * Tests the hash table that remembers colour conversions, and the registry that hands such tables
 * out and deletes them. A table works on a component array given at construction: lookup takes the
 * key from it and on a hit replaces it with the result, while insert stores the array's present
 * content under the key of the lookup before it. Every insert here therefore follows a lookup that
 * missed.
 */
#include "KernelTest.h"

#include "kernel/ColorCache.h"
#include "kernel/MemoryHandle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using ColorCache = KernelTest;

// An entry takes one byte per component of key and result, 3 + 4 = 7. The capacities keep the
// table just within 2^20 bytes: 149791 * 7 = 1048537. The limit is 0.8 of the capacity, cut to a
// whole number.
TEST_F(ColorCache, SizesFollowTheEntrySize) {
    int16_t comps[4] = {};
    cHashColorCache rgbToCmyk(3, 4, comps);
    EXPECT_EQ(rgbToCmyk.entrySize(), 7);
    EXPECT_EQ(rgbToCmyk.capacity(), 149791);
    EXPECT_EQ(rgbToCmyk.fillLimit(), 119832);
    cHashColorCache grayToRgb(1, 3, comps);
    EXPECT_EQ(grayToRgb.capacity(), 262139);
}

TEST_F(ColorCache, RemembersResultsAndBlackIsAKeyLikeAnyOther) {
    int16_t comps[4] = {};
    cHashColorCache cache(3, 4, comps);
    // Black on an empty table: a miss, never an answer from an empty slot.
    EXPECT_FALSE(cache.lookup());
    comps[0] = 9, comps[1] = 8, comps[2] = 7, comps[3] = 6;
    cache.insert();
    comps[0] = comps[1] = comps[2] = comps[3] = 0;
    ASSERT_TRUE(cache.lookup());
    EXPECT_EQ(comps[0], 9);
    EXPECT_EQ(comps[3], 6);

    comps[0] = 200, comps[1] = 100, comps[2] = 50;
    EXPECT_FALSE(cache.lookup());
    comps[0] = 1;
    cache.insert();
    comps[0] = 200, comps[1] = 100, comps[2] = 50;
    ASSERT_TRUE(cache.lookup());
    EXPECT_EQ(comps[0], 1);
}

TEST_F(ColorCache, FullProbePathAboveTheFillLimitEmptiesTheTable) {
    int16_t comps[4] = {};
    cHashColorCache cache(3, 3, comps);
    int most = 0;
    bool emptied = false;
    // Distinct keys count upwards through the three bytes. An entry count of zero straight after
    // an insert shows that the table was emptied; the largest count seen must lie above the limit,
    // so passing the limit alone does not empty it.
    for (int key = 1; key < (1 << 24) && !emptied; ++key) {
        comps[0] = int16_t(key & 255), comps[1] = int16_t(key >> 8 & 255);
        comps[2] = int16_t(key >> 16);
        if (cache.lookup()) continue;
        comps[0] = 1;
        cache.insert();
        emptied = cache.entries() == 0;
        most = std::max(most, cache.entries());
    }
    EXPECT_TRUE(emptied);
    EXPECT_GT(most, cache.fillLimit());
}

// Each registry (one per plug-in instance) keeps caches of its own over the components it was
// given, and deletes them when it goes, whatever other registry still lives.
TEST_F(ColorCache, EachRegistryOwnsItsCachesAndLabRemembersNothing) {
    int16_t mine[4] = {}, theirs[4] = {};
    {
        cColorCacheRegistry one;
        cColorCache* a = one.cache(3, 4, mine);
        EXPECT_EQ(a, one.cache(3, 4, mine));
        EXPECT_NE(a, one.cache(4, 3, mine));
        cColorCache* lab = one.cache(9, 3, mine);
        mine[0] = 5;
        EXPECT_FALSE(lab->lookup());
        lab->insert();
        EXPECT_FALSE(lab->lookup());

        // Counted while the first registry's caches exist, so the same count afterwards shows that
        // just the second one's buffers went.
        const std::size_t before = host.liveBuffers();
        {
            cColorCacheRegistry two;
            cColorCache* b = two.cache(3, 4, theirs);
            EXPECT_NE(a, b);
            // A colour remembered by one is not the other's.
            mine[0] = 10, mine[1] = 20, mine[2] = 30;
            // This miss sets the key (10, 20, 30) under which the insert below stores (1, 2, 3,
            // 4).
            EXPECT_FALSE(a->lookup());
            mine[0] = 1, mine[1] = 2, mine[2] = 3, mine[3] = 4;
            a->insert();
            theirs[0] = 10, theirs[1] = 20, theirs[2] = 30;
            EXPECT_FALSE(b->lookup());
            EXPECT_EQ(theirs[0], 10);
        }
        EXPECT_EQ(host.liveBuffers(), before) << "the other registry's caches go with it";
        mine[0] = 10, mine[1] = 20, mine[2] = 30;
        ASSERT_TRUE(a->lookup());
        EXPECT_EQ(mine[3], 4);
    }
    EXPECT_EQ(host.liveBuffers(), 0u) << "a registry deletes its caches";
}

TEST_F(ColorCache, SmallerTableWhenMemoryIsShort) {
    struct Refusing : cHeapHost {
        cHostBuffer* allocateBuffer(int32_t size) override {
            return size > 1000 ? nullptr : cHeapHost::allocateBuffer(size);
        }
    } refusing;
    // The host is shared by all handles. The inner scope ends the cache, and with it its buffer,
    // before the usual host returns.
    cMemoryHandle::setHost(&refusing);
    {
        int16_t comps[4] = {};
        cHashColorCache cache(3, 3, comps);
        // 1000 / 6 is 166, and the largest prime up to that is 163.
        EXPECT_EQ(cache.capacity(), largestPrimeAtMost(1000 / 6));
        EXPECT_EQ(cache.fillLimit(), int(174761 * 0.8)) << "the limit of the first capacity";
    }
    cMemoryHandle::setHost(&host);
}
} // namespace
