// The host's memory for plug-ins: the buffer suite (pixel memory) and the handle suite, one
// table for the process so that handles live across calls and runs.
#pragma once

#include "hostapi/Suites.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {

// How the suites are offered; the variants other than Standard drive the plug-ins' failure paths.
enum class BufferSuite { Standard, None, Version3 };
enum class HandleSuite { Standard, None, Version2, Short, NoSetSize };

class HostMemory {
public:
    static HostMemory& shared();
    ~HostMemory();

    // The suite records as a filter record offers them; null for None. The records are static.
    static hostapi::BufferProcs* bufferProcs(BufferSuite variant);
    static hostapi::HandleProcs* handleProcs(HandleSuite variant);

    // The host's own use of handles (descriptors and their texts).
    hostapi::HostHandle newHandle(int32_t size);
    void disposeHandle(hostapi::HostHandle handle);
    bool isHandle(hostapi::HostHandle handle) const;
    int32_t handleSize(hostapi::HostHandle handle) const; // -1 when not a handle of this host
    uint8_t* handleData(hostapi::HostHandle handle) const;
    // Texts handed to a plug-in for one run only. A plug-in left without a usable handle suite
    // cannot dispose them; the host takes them back when the run ends.
    void markTransient(hostapi::HostHandle handle);
    std::size_t releaseTransient();

    std::size_t liveBuffers() const { return buffers_.size(); }
    std::size_t liveHandles() const { return handles_.size(); }
    // Bytes the suites may hand out in all; allocations beyond it fail.
    void setLimit(int64_t bytes) { limit_ = bytes; }

private:
    struct Block {
        void* data = nullptr; // first, so that a handle points at its data pointer
        int32_t size = 0;
        int32_t locks = 0;
        bool transient = false;
    };
    using Table = std::unordered_map<const void*, std::unique_ptr<Block>>;

    Block* make(Table& table, int32_t size);
    void release(Table& table, const void* key);
    Block* find(const Table& table, const void* key) const;
    // A lock keeps the block where it is; null for an unknown key.
    void* lock(const Table& table, const void* key);
    void unlock(const Table& table, const void* key);

    // Suite routines: the plug-in calls them with no context, so they reach the shared table.
    static int16_t allocateBuffer(int32_t size, hostapi::BufferID* id);
    static void* lockBuffer(hostapi::BufferID id, uint8_t moveHigh);
    static void unlockBuffer(hostapi::BufferID id);
    static void freeBuffer(hostapi::BufferID id);
    static int32_t space();
    static hostapi::HostHandle newHandleProc(int32_t size);
    static void disposeHandleProc(hostapi::HostHandle handle);
    static int32_t getHandleSize(hostapi::HostHandle handle);
    static int16_t setHandleSize(hostapi::HostHandle handle, int32_t size);
    static void* lockHandle(hostapi::HostHandle handle, uint8_t moveHigh);
    static void unlockHandle(hostapi::HostHandle handle);

    Table buffers_;
    Table handles_;
    int64_t used_ = 0;
    int64_t limit_ = int64_t(4) << 30;
};

} // namespace host
