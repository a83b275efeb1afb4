/*
 * Calls the buffer and handle procedures that HostMemory gives out as records of function
 * pointers, the way a plug-in would. The tests that allocate note the shared live count first and
 * expect the same count once they have freed their blocks, so what the rest of the process holds
 * does not disturb them.
 */
#include "host/HostMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using host::HostMemory;

TEST(HostMemory, BuffersKeepTheirAddressAndEmptyOnesWork) {
    hostapi::BufferProcs* procs = HostMemory::bufferProcs(host::BufferSuite::Standard);
    ASSERT_NE(procs, nullptr);
    EXPECT_EQ(procs->version, 2);
    EXPECT_GE(procs->procCount, 5);
    const std::size_t before = HostMemory::shared().liveBuffers();

    hostapi::BufferID empty = nullptr, id = nullptr;
    ASSERT_EQ(procs->allocateProc(0, &empty), 0);
    // A buffer of zero bytes still locks to an address, which leaves null free to mean an unknown
    // ID, as the lock of a null ID shows further down.
    EXPECT_NE(procs->lockProc(empty, 1), nullptr);
    ASSERT_EQ(procs->allocateProc(1000, &id), 0);
    auto* first = static_cast<uint8_t*>(procs->lockProc(id, 1));
    std::memset(first, 7, 1000);
    procs->unlockProc(id);
    hostapi::BufferID others[8];
    for (auto& other : others) ASSERT_EQ(procs->allocateProc(100000, &other), 0);
    // Eight allocations of 100000 bytes have come since the first lock: the block must not have
    // moved, and its last byte still holds the 7.
    EXPECT_EQ(procs->lockProc(id, 1), first);
    EXPECT_EQ(first[999], 7);
    EXPECT_GT(procs->spaceProc(), 0);

    hostapi::BufferID bad = nullptr;
    EXPECT_NE(procs->allocateProc(-1, &bad), 0);
    EXPECT_EQ(bad, nullptr);
    procs->freeProc(nullptr); // unknown IDs are ignored
    procs->unlockProc(nullptr);
    EXPECT_EQ(procs->lockProc(nullptr, 1), nullptr);

    for (auto& other : others) procs->freeProc(other);
    procs->freeProc(id);
    procs->freeProc(empty);
    EXPECT_EQ(HostMemory::shared().liveBuffers(), before);
}

TEST(HostMemory, SuiteVariantsForTheFailurePaths) {
    EXPECT_EQ(HostMemory::bufferProcs(host::BufferSuite::None), nullptr);
    EXPECT_EQ(HostMemory::bufferProcs(host::BufferSuite::Version3)->version, 3);
    EXPECT_EQ(HostMemory::handleProcs(host::HandleSuite::None), nullptr);
    EXPECT_EQ(HostMemory::handleProcs(host::HandleSuite::Version2)->version, 2);
    EXPECT_EQ(HostMemory::handleProcs(host::HandleSuite::Short)->procCount, 6);
    EXPECT_EQ(HostMemory::handleProcs(host::HandleSuite::NoSetSize)->setSizeProc, nullptr);
    const hostapi::HandleProcs* standard = HostMemory::handleProcs(host::HandleSuite::Standard);
    EXPECT_EQ(standard->version, 1);
    EXPECT_EQ(standard->procCount, 7);
    // The variants are copies: the standard record stays whole.
    EXPECT_NE(standard->setSizeProc, nullptr);
}

TEST(HostMemory, HandlesPointAtTheirDataAndGrowOnlyUnlocked) {
    hostapi::HandleProcs* procs = HostMemory::handleProcs(host::HandleSuite::Standard);
    const std::size_t before = HostMemory::shared().liveHandles();
    hostapi::HostHandle h = procs->newProc(16);
    ASSERT_NE(h, nullptr);
    void* data = procs->lockProc(h, 1);
    // The handle is itself the address of a pointer to the data, so reading through it must give
    // what lockProc gave.
    EXPECT_EQ(*reinterpret_cast<void**>(h), data);
    EXPECT_EQ(procs->getSizeProc(h), 16);
    // Fifteen characters and the terminating zero fill the 16 bytes exactly.
    std::memcpy(data, "fifteen bytes..", 16);
    EXPECT_NE(procs->setSizeProc(h, 4096), 0); // locked: it would move
    EXPECT_EQ(procs->setSizeProc(h, 8), 0);    // shrinking keeps the address
    EXPECT_EQ(procs->lockProc(h, 1), data);
    // The handle was locked twice, before the shrink and after it, so two unlocks come before the
    // growth.
    procs->unlockProc(h);
    procs->unlockProc(h);
    ASSERT_EQ(procs->setSizeProc(h, 4096), 0);
    EXPECT_EQ(procs->getSizeProc(h), 4096);
    // The shrink to 8 gave up the rest of the text, so the comparison stops at 8 bytes.
    EXPECT_EQ(std::memcmp(procs->lockProc(h, 1), "fifteen ", 8), 0);
    EXPECT_EQ(procs->getSizeProc(nullptr), 0);
    EXPECT_NE(procs->setSizeProc(nullptr, 1), 0);
    procs->disposeProc(h);
    procs->disposeProc(h); // a second dispose finds nothing
    EXPECT_EQ(HostMemory::shared().liveHandles(), before);
}
