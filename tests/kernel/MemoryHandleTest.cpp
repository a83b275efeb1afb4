#include "KernelTest.h"

#include "foundation/Exception.h"
#include "kernel/MemoryHandle.h"
#include "kernel/Scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
using MemoryHandle = KernelTest;

std::string messageOf(KERNEL::cMEMException* e) {
    std::unique_ptr<KERNEL::cMEMException> owned(e);
    return std::string(e->message()) + "@" + std::to_string(e->line()) + " " + e->file();
}

TEST_F(MemoryHandle, LockTwiceCountsOnceAndDestructorUnlocksAndFrees) {
    {
        cMemoryHandle h(16);
        EXPECT_FALSE(h.isLocked());
        EXPECT_NE(h.lock(), nullptr);
        EXPECT_EQ(h.lock(), nullptr);
        EXPECT_TRUE(h.isLocked());
        EXPECT_EQ(host.locks, 1);
    }
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_EQ(host.frees, 1);
    EXPECT_EQ(host.liveBuffers(), 0u);
}

TEST_F(MemoryHandle, NoBufferRaisesTheMemoryException) {
    host.failAllocations = true;
    try {
        cMemoryHandle h(16);
        FAIL() << "no exception";
    } catch (KERNEL::cMEMException* e) {
        EXPECT_EQ(messageOf(e), "could not allocate mem handle@18 kernel\\src\\Memory");
    }
}

TEST_F(MemoryHandle, FailedLockOfNonEmptyBufferRaisesButEmptyOneAnswersNull) {
    host.failLocks = true;
    cMemoryHandle empty(0);
    EXPECT_EQ(empty.lock(), nullptr);
    cMemoryHandle full(8);
    try {
        full.lock();
        FAIL() << "no exception";
    } catch (KERNEL::cMEMException* e) {
        EXPECT_EQ(messageOf(e), "could not lock handle@56 kernel\\src\\Memory");
    }
}
// With a reserve in place a released buffer serves the next handle that fits in it; a request
// larger than every kept buffer frees them and takes a new one.
TEST_F(MemoryHandle, AReserveHandsReleasedBuffersToTheNextHandles) {
    cMemoryReserve reserve;
    cMemoryHandle::setReserve(&reserve);
    void* first = nullptr;
    {
        cMemoryHandle h(100);
        first = h.lock();
    }
    EXPECT_EQ(host.frees, 0);
    {
        cMemoryHandle h(60);
        EXPECT_EQ(h.lock(), first);
        EXPECT_EQ(h.size(), 60);
    }
    EXPECT_EQ(host.liveBuffers(), 1u);
    { cMemoryHandle h(200); }
    EXPECT_EQ(host.frees, 1) << "the outgrown buffer";
    EXPECT_EQ(host.liveBuffers(), 1u);
    reserve.release();
    EXPECT_EQ(host.liveBuffers(), 0u);
    cMemoryHandle::setReserve(nullptr);
    { cMemoryHandle h(10); }
    EXPECT_EQ(host.liveBuffers(), 0u) << "without a reserve a handle frees its buffer";
}

// The blocks of a smaller tile are made as large as the largest tile's, so that they serve it
// later; smaller blocks (a tile's bands, whose sizes vary a little) get the next power of two.
TEST_F(MemoryHandle, AReserveMakesTileSizedBlocksAsLargeAsTheLargestTile) {
    cMemoryReserve reserve;
    reserve.expect(100);
    cMemoryHandle::setReserve(&reserve);
    { cMemoryHandle tile(60), small(40); }
    EXPECT_EQ(host.liveBuffers(), 2u);
    { cMemoryHandle a(100), b(100); }
    EXPECT_EQ(host.frees, 1) << "only the small block is outgrown: the other was made for 100";
    EXPECT_EQ(host.liveBuffers(), 2u);
    reserve.release();
    const int frees = host.frees;
    { cMemoryHandle band(20); }
    { cMemoryHandle band(30); }
    EXPECT_EQ(host.frees, frees) << "one buffer of 32 serves both bands";
    EXPECT_EQ(host.liveBuffers(), 1u);
    reserve.release();
    cMemoryHandle::setReserve(nullptr);
}

// A host short of memory: the block is asked for at its own size, not the tile's, before the
// handle gives up.
TEST_F(MemoryHandle, AReserveGivesWayWhenTheHostIsShortOfMemory) {
    cMemoryReserve reserve;
    reserve.expect(1000);
    cMemoryHandle::setReserve(&reserve);
    host.bytesLeft = 600;
    { cMemoryHandle block(600); }
    EXPECT_EQ(host.liveBuffers(), 1u);
    EXPECT_EQ(host.bytesLeft, 0);
    reserve.release();
    cMemoryHandle::setReserve(nullptr);
}

} // namespace

// The blur of every tile asks for the same line buffers and rings: the next call gets the
// memory the last one gave back, the smallest that fits, aligned for vector loads.
TEST(Scratch, TheNextCallTakesTheMemoryTheLastOneGaveBack) {
    scratch::release();
    const void* small = nullptr;
    const void* large = nullptr;
    {
        cScratch<uint16_t> a(100), b(5000);
        small = a.get();
        large = b.get();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 64, 0u);
    }
    {
        cScratch<int32_t> b(2000);
        cScratch<uint16_t> a(90);
        EXPECT_EQ(b.get(), large);
        EXPECT_EQ(a.get(), small);
        a.reset(80); // fits: stays where it is
        EXPECT_EQ(a.get(), small);
    }
    scratch::release();
}
