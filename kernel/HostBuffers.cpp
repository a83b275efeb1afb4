/*
 * Puts one usability check before every call into the record's buffer suite, so an unusable suite
 * gives an error code, a null pointer or no action instead of a jump through a missing routine.
 */
#include "kernel/HostBuffers.h"

bool hostBuffersAvailable(const hostapi::BufferProcs* suite, bool* newer) {
    if (suite == nullptr) return false;
    // *newer is only ever set to true, never cleared, so the caller initialises it; a null pointer
    // means the caller does not care.
    if (suite->version > hostapi::kBufferProcsVersion) {
        if (newer) *newer = true;
        return false;
    }
    return suite->version == hostapi::kBufferProcsVersion && suite->procCount > 4 &&
           suite->allocateProc && suite->lockProc && suite->unlockProc && suite->freeProc &&
           suite->spaceProc;
}

int16_t hostAllocateBuffer(const hostapi::BufferProcs* suite, int32_t size, hostapi::BufferID* id) {
    *id = nullptr;
    if (!hostBuffersAvailable(suite)) return hostapi::kOutOfMemory;
    return suite->allocateProc(size, id);
}

void hostFreeBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id) {
    if (hostBuffersAvailable(suite)) suite->freeProc(id);
}

void* hostLockBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id, uint8_t moveHigh) {
    return hostBuffersAvailable(suite) ? suite->lockProc(id, moveHigh) : nullptr;
}

void hostUnlockBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id) {
    if (hostBuffersAvailable(suite)) suite->unlockProc(id);
}
