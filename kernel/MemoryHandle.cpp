#include "kernel/MemoryHandle.h"

#include "foundation/Exception.h"
#include "kernel/Host.h"

namespace {
cHost* gHost = nullptr;
const char* const kSource = "kernel\\src\\Memory";
} // namespace

void cMemoryHandle::setHost(cHost* host) {
    gHost = host;
}

cHost* cMemoryHandle::host() {
    return gHost;
}

cMemoryHandle::cMemoryHandle(int32_t size) : size_(size) {
    buffer_ = gHost ? gHost->allocateBuffer(size) : nullptr;
    if (!buffer_) throw new KERNEL::cMEMException("could not allocate mem handle", 18, kSource);
}

cMemoryHandle::~cMemoryHandle() {
    if (!buffer_ || !gHost) return;
    if (locked_) unlock();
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
