#include "KernelTest.h"

#include "foundation/Exception.h"
#include "kernel/MemoryHandle.h"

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
} // namespace
