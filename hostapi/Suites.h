// The buffer suite (pixel memory) and the handle suite (movable memory blocks).
#pragma once

#include "hostapi/Types.h"

namespace hostapi {

struct BufferRecord;
using BufferID = BufferRecord*;

struct BufferProcs {
    int16_t version;
    uint16_t procCount;
    // Makes a buffer of size bytes; on success *id holds it and the answer is 0.
    int16_t (*allocateProc)(int32_t size, BufferID* id);
    // The buffer's memory; it stays at this address until the buffer is freed.
    void* (*lockProc)(BufferID id, uint8_t moveHigh);
    void (*unlockProc)(BufferID id);
    void (*freeProc)(BufferID id);
    // Bytes the host could still hand out.
    int32_t (*spaceProc)();
};

constexpr int16_t kBufferProcsVersion = 2;
constexpr uint16_t kBufferProcsCount = 5;

struct HandleProcs {
    int16_t version;
    uint16_t procCount;
    HostHandle (*newProc)(int32_t size);
    void (*disposeProc)(HostHandle handle);
    int32_t (*getSizeProc)(HostHandle handle);
    int16_t (*setSizeProc)(HostHandle handle, int32_t size);
    void* (*lockProc)(HostHandle handle, uint8_t moveHigh);
    void (*unlockProc)(HostHandle handle);
    int32_t (*spaceProc)();
};

constexpr int16_t kHandleProcsVersion = 1;
constexpr uint16_t kHandleProcsCount = 7;

} // namespace hostapi
