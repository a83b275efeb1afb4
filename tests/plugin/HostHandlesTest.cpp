/*
 * Checks how the handle functions choose between a host's handle suite and the plug-in's own
 * fallback handles. FakeHandles plays the host: it owns its blocks in a static map and counts
 * locks, unlocks and disposals, so a test can tell from the counters which side did the work. The
 * tests go from judging a suite, through a usable and an unusable one, to a host handle met under
 * an unusable suite. Because the state is static, a test that looks at counters or blocks calls
 * reset first.
 */
#include "kernel/HostHandles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// A host handle suite that records what the plug-in asks of it.
struct FakeHandles {
    // The handle is the address of a Block, whose first member is the data pointer, the layout a
    // host handle has.
    struct Block {
        void* data;
        std::vector<unsigned char> bytes;
    };
    // Owns the blocks; an entry lives from newHandle until dispose or reset.
    static std::map<hostapi::HostHandle, std::unique_ptr<Block>> blocks;
    static int disposed;
    static int locks;
    static int unlocks;

    static hostapi::HostHandle newHandle(int32_t size) {
        auto block = std::make_unique<Block>();
        // One byte more than asked, so that a handle of size 0 also has a non-null data pointer.
        block->bytes.resize(size + 1);
        block->data = block->bytes.data();
        // Taken before the move. Moving the unique_ptr leaves the Block where it is, so the
        // address stays valid as handle and as key.
        auto h = reinterpret_cast<hostapi::HostHandle>(block.get());
        blocks[h] = std::move(block);
        return h;
    }
    static void dispose(hostapi::HostHandle h) {
        // Counted even for a handle that is not in the map, so a wrong disposal shows up too.
        ++disposed;
        blocks.erase(h);
    }
    static int32_t getSize(hostapi::HostHandle) { return 0; }
    static int16_t setSize(hostapi::HostHandle, int32_t) { return 0; }
    static void* lock(hostapi::HostHandle h, uint8_t) {
        ++locks;
        // The count check comes first because operator[] would insert an empty entry for an
        // unknown handle, and that would then be dereferenced.
        return blocks.count(h) ? blocks[h]->data : nullptr;
    }
    static void unlock(hostapi::HostHandle) { ++unlocks; }

    static hostapi::HandleProcs suite() {
        // Seven routines are announced and the last is null; the "standard" case expects this
        // suite to be accepted.
        return {1, 7, newHandle, dispose, getSize, setSize, lock, unlock, nullptr};
    }
    static void reset() {
        blocks.clear();
        disposed = locks = unlocks = 0;
    }
};
std::map<hostapi::HostHandle, std::unique_ptr<FakeHandles::Block>> FakeHandles::blocks;
int FakeHandles::disposed = 0;
int FakeHandles::locks = 0;
int FakeHandles::unlocks = 0;

} // namespace

TEST(HostHandles, suiteIsUsableOnlyWhenVersionCountAndFourRoutinesFit) {
    struct Case {
        const char* name;
        void (*change)(hostapi::HandleProcs&);
        bool available;
        bool newer;
    };
    // Each case spoils one thing in a fresh suite, and the cases require all six routines that the
    // suite fills in. Only a version above the expected one is reported as newer: 2 is, 0 is not,
    // though both are unusable.
    const Case cases[] = {
        {"standard", [](hostapi::HandleProcs&) {}, true, false},
        {"version 2", [](hostapi::HandleProcs& s) { s.version = 2; }, false, true},
        {"version 0", [](hostapi::HandleProcs& s) { s.version = 0; }, false, false},
        {"6 routines", [](hostapi::HandleProcs& s) { s.procCount = 6; }, false, false},
        {"no new", [](hostapi::HandleProcs& s) { s.newProc = nullptr; }, false, false},
        {"no dispose", [](hostapi::HandleProcs& s) { s.disposeProc = nullptr; }, false, false},
        {"no getSize", [](hostapi::HandleProcs& s) { s.getSizeProc = nullptr; }, false, false},
        {"no setSize", [](hostapi::HandleProcs& s) { s.setSizeProc = nullptr; }, false, false},
        {"no lock", [](hostapi::HandleProcs& s) { s.lockProc = nullptr; }, false, false},
        {"no unlock", [](hostapi::HandleProcs& s) { s.unlockProc = nullptr; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostapi::HandleProcs suite = FakeHandles::suite();
        c.change(suite);
        bool newer = false;
        EXPECT_EQ(hostHandlesAvailable(&suite, &newer), c.available);
        EXPECT_EQ(newer, c.newer);
        // The newer flag is optional; leaving it out must not change the answer.
        EXPECT_EQ(hostHandlesAvailable(&suite), c.available);
    }
    EXPECT_FALSE(hostHandlesAvailable(nullptr));
}

TEST(HostHandles, usableSuiteMakesLocksAndDisposesHostHandles) {
    FakeHandles::reset();
    hostapi::HandleProcs suite = FakeHandles::suite();
    hostapi::HostHandle h = hostNewHandle(&suite, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(isFallbackHandle(h));
    // The pointer has to be the fake's own data pointer, which shows that the lock went to the
    // suite.
    EXPECT_EQ(hostLockHandle(&suite, h, 1), FakeHandles::blocks[h]->data);
    hostUnlockHandle(&suite, h);
    hostDisposeHandle(&suite, h);
    EXPECT_EQ(FakeHandles::locks, 1);
    EXPECT_EQ(FakeHandles::unlocks, 1);
    EXPECT_EQ(FakeHandles::disposed, 1);
}

TEST(HostHandles, unusableSuiteGivesFallbackHandlesWithTheirMarker) {
    FakeHandles::reset();
    hostapi::HandleProcs old = FakeHandles::suite();
    old.version = 2;
    // Size 0 is included because an empty handle must still be a real one, with a marker and a
    // size.
    for (int32_t size : {0, 1, 4096}) {
        hostapi::HostHandle h = hostNewHandle(&old, size);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(isFallbackHandle(h));
        // The master block: the data pointer, then "OTOF".
        void* data = nullptr;
        // The first pointer-sized bytes of the handle are read as raw memory, so the check needs
        // no knowledge of the fallback's type.
        std::memcpy(&data, h, sizeof data);
        EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(h) + sizeof(void*), "OTOF", 4), 0);
        EXPECT_EQ(hostHandleSize(&old, h), size);
        unsigned char* locked = static_cast<unsigned char*>(hostLockHandle(&old, h, 1));
        EXPECT_EQ(locked, data);
        // A new fallback block arrives filled with zeros.
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(locked[i], 0);
        if (size > 0) std::memset(locked, 0xAB, size);
        hostUnlockHandle(&old, h);
        EXPECT_EQ(hostLockHandle(&old, h, 1), data); // unmoved across unlock and lock
        hostDisposeHandle(&old, h);
        // Once disposed, the same address must no longer be taken for a fallback handle.
        EXPECT_FALSE(isFallbackHandle(h));
    }
    // The counters only go up, so a sum of 0 means that each is 0 and the host's routines were not
    // touched.
    EXPECT_EQ(FakeHandles::locks + FakeHandles::unlocks + FakeHandles::disposed, 0);
    // A negative size gives no handle, and disposing null must do no harm.
    EXPECT_EQ(fallbackNewHandle(-1), nullptr);
    fallbackDisposeHandle(nullptr);
}

// A text handle the host made, met while its suite is unusable: the host's own routines lock
// and dispose it; it is never freed as if it were ours.
TEST(HostHandles, hostHandleUnderAnUnusableSuiteStaysTheHosts) {
    FakeHandles::reset();
    hostapi::HandleProcs old = FakeHandles::suite();
    old.version = 2;
    // Made by calling the fake directly, since hostNewHandle would give a fallback handle under
    // version 2.
    hostapi::HostHandle text = FakeHandles::newHandle(8);
    EXPECT_FALSE(isFallbackHandle(text));
    EXPECT_EQ(hostLockHandle(&old, text, 1), FakeHandles::blocks[text]->data);
    hostUnlockHandle(&old, text);
    hostDisposeHandle(&old, text);
    EXPECT_EQ(FakeHandles::disposed, 1);
    EXPECT_TRUE(FakeHandles::blocks.empty());

    // Without the routines the handle is left alone.
    hostapi::HostHandle other = FakeHandles::newHandle(8);
    EXPECT_EQ(hostLockHandle(nullptr, other, 1), nullptr);
    hostDisposeHandle(nullptr, other);
    // The block is still in the map: with no routines to call, the handle is neither freed nor
    // unregistered.
    EXPECT_EQ(FakeHandles::blocks.size(), 1u);
}
