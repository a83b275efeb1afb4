/*
 * Routes each handle call either to the host's suite or to a fallback built on the C heap.
 * Fallback handles are registered in a map from master block address to data size, and that map
 * decides on every later call whose handle it is. So a handle made while the suite was unusable is
 * still released correctly if a usable suite turns up later.
 */
#include "kernel/HostHandles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

constexpr char kMarker[4] = {'O', 'T', 'O', 'F'};

// The data pointer comes first, so dereferencing a fallback handle yields its data.
struct cMasterBlock {
    void* data;
    char marker[4];
};

// The master blocks made here and not yet freed, with their data sizes: the stand-in for
// finding a global block from its address.
std::unordered_map<const void*, int32_t>& liveMasters() {
    static std::unordered_map<const void*, int32_t> masters;
    return masters;
}

cMasterBlock* masterOf(hostapi::HostHandle handle) {
    // The map is asked before the marker is read, so a host handle is never dereferenced as a
    // master block.
    if (handle == nullptr || liveMasters().count(handle) == 0) return nullptr;
    auto* master = reinterpret_cast<cMasterBlock*>(handle);
    return std::memcmp(master->marker, kMarker, sizeof kMarker) == 0 ? master : nullptr;
}

} // namespace

bool hostHandlesAvailable(const hostapi::HandleProcs* suite, bool* newer) {
    if (suite == nullptr) return false;
    if (suite->version > hostapi::kHandleProcsVersion) {
        if (newer) *newer = true;
        return false;
    }
    if (suite->version < hostapi::kHandleProcsVersion) return false;
    if (suite->procCount < hostapi::kHandleProcsCount) return false;
    return suite->newProc && suite->disposeProc && suite->getSizeProc && suite->setSizeProc &&
           suite->lockProc && suite->unlockProc;
}

hostapi::HostHandle hostNewHandle(const hostapi::HandleProcs* suite, int32_t size) {
    // A usable suite has the last word: if its newProc answers null, that null is returned and no
    // fallback is tried.
    if (hostHandlesAvailable(suite)) return suite->newProc(size);
    return fallbackNewHandle(size);
}

void hostDisposeHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle) {
    if (handle == nullptr) return;
    if (isFallbackHandle(handle)) {
        fallbackDisposeHandle(handle);
    } else if (suite && suite->disposeProc) {
        suite->disposeProc(handle);
    }
}

void* hostLockHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle,
                     uint8_t moveHigh) {
    if (handle == nullptr) return nullptr;
    if (cMasterBlock* master = masterOf(handle)) return master->data;
    if (suite && suite->lockProc) return suite->lockProc(handle, moveHigh);
    return nullptr;
}

void hostUnlockHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle) {
    if (handle == nullptr || isFallbackHandle(handle)) return;
    if (suite && suite->unlockProc) suite->unlockProc(handle);
}

int32_t hostHandleSize(const hostapi::HandleProcs* suite, hostapi::HostHandle handle) {
    if (handle == nullptr) return -1;
    // operator[] inserts nothing here, since isFallbackHandle() has just found the key.
    if (isFallbackHandle(handle)) return liveMasters()[handle];
    if (suite && suite->getSizeProc) return suite->getSizeProc(handle);
    return -1;
}

hostapi::HostHandle fallbackNewHandle(int32_t size) {
    if (size < 0) return nullptr;
    auto* master = static_cast<cMasterBlock*>(std::calloc(1, sizeof(cMasterBlock)));
    if (master == nullptr) return nullptr;
    // One byte at least, so that an empty handle still has a data block to lock.
    master->data = std::calloc(std::max<int32_t>(size, 1), 1);
    if (master->data == nullptr) {
        std::free(master);
        return nullptr;
    }
    std::memcpy(master->marker, kMarker, sizeof kMarker);
    // Registering the block can throw when memory runs out; both blocks are then freed and the
    // caller sees null, as for any other failed allocation.
    try {
        liveMasters().emplace(master, size);
    } catch (...) {
        std::free(master->data);
        std::free(master);
        return nullptr;
    }
    return reinterpret_cast<hostapi::HostHandle>(master);
}

void fallbackDisposeHandle(hostapi::HostHandle handle) {
    cMasterBlock* master = masterOf(handle);
    if (master == nullptr) return;
    // The entry goes before the memory does, so masterOf() stops recognising the address and never
    // reads a freed marker.
    liveMasters().erase(master);
    std::free(master->data);
    std::free(master);
}

bool isFallbackHandle(hostapi::HostHandle handle) {
    return masterOf(handle) != nullptr;
}
