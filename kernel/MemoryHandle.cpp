/*
 * Gives each handle a host buffer and takes it back, going through the reserve when one is set.
 * The host adapter and the reserve are file-wide pointers that are not owned here, so handles and
 * reserves use whichever was set last, even for buffers obtained earlier.
 */
#include "kernel/MemoryHandle.h"

#include "foundation/Exception.h"
#include "kernel/Host.h"

#include <algorithm>

namespace {
cHost* gHost = nullptr;
cMemoryReserve* gReserve = nullptr;
const char* const kSource = "kernel\\src\\Memory";
// More buffers than one tile's blocks are never needed at once.
constexpr std::size_t kMostKept = 8;
} // namespace

void cMemoryHandle::setHost(cHost* host) {
    gHost = host;
}

cHost* cMemoryHandle::host() {
    return gHost;
}

void cMemoryHandle::setReserve(cMemoryReserve* reserve) {
    gReserve = reserve;
}

cMemoryHandle::cMemoryHandle(int32_t size) : size_(size), capacity_(size) {
    if (gReserve) buffer_ = gReserve->take(size, capacity_);
    if (!buffer_) {
        // With a largest block of 1000, a request for 300 asks the host for 512 and one for 600
        // asks for 1000.
        capacity_ = gReserve ? gReserve->capacityFor(size) : size;
        buffer_ = gHost ? gHost->allocateBuffer(capacity_) : nullptr;
    }
    if (!buffer_ && gReserve && gHost) {
        // The kept buffers and the rounding up give way before the request itself fails.
        gReserve->release();
        capacity_ = size;
        buffer_ = gHost->allocateBuffer(size);
    }
    if (!buffer_) throw new KERNEL::cMEMException("could not allocate mem handle", 18, kSource);
}

cMemoryHandle::~cMemoryHandle() {
    if (!buffer_ || !gHost) return;
    // A kept buffer must go back unlocked, because the next handle to take it starts out with
    // locked_ false.
    if (locked_) unlock();
    if (gReserve)
        gReserve->keep(buffer_, capacity_);
    else
        gHost->freeBuffer(buffer_);
    buffer_ = nullptr;
}

void* cMemoryHandle::lock() {
    if (locked_) return nullptr;
    void* p = gHost ? gHost->lockBuffer(buffer_) : nullptr;
    locked_ = true;
    if (!p && size_ != 0) throw new KERNEL::cMEMException("could not lock handle", 56, kSource);
    return p;
}

void cMemoryHandle::unlock() {
    if (buffer_ && locked_) {
        locked_ = false;
        if (gHost) gHost->unlockBuffer(buffer_);
    }
}

cMemoryReserve::~cMemoryReserve() {
    // Freeing needs the host adapter, so a reserve has to be destroyed while the host is still
    // set.
    release();
    // Handles that outlive this reserve then free straight to the host, and a different reserve
    // set since stays in place.
    if (gReserve == this) gReserve = nullptr;
}

namespace {
void freeHostBuffer(cHostBuffer* buffer) {
    if (gHost) gHost->freeBuffer(buffer);
}
} // namespace

cHostBuffer* cMemoryReserve::take(int32_t size, int32_t& capacity) {
    cHostBuffer* buffer = nullptr;
    std::size_t kept = 0;
    // A negative size would become a huge size_t, so it never reaches the lookup.
    if (size >= 0 && kept_.take(std::size_t(size), buffer, kept)) {
        capacity = int32_t(kept);
        return buffer;
    }
    // Every kept buffer is smaller: the run has moved on to larger blocks.
    release();
    return nullptr;
}

void cMemoryReserve::keep(cHostBuffer* buffer, int32_t capacity) {
    kept_.keep(buffer, std::size_t(std::max(capacity, 0)), kMostKept, freeHostBuffer);
}

void cMemoryReserve::release() {
    kept_.clear(freeHostBuffer);
}
