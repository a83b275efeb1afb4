#include "kernel/Scratch.h"

#include "kernel/KeptBuffers.h"

#include <algorithm>
#include <new>

namespace scratch {

namespace {

constexpr std::align_val_t kAlignment{64};
// More buffers than one call's routines hold at once are never kept.
constexpr std::size_t kMostKept = 32;

void freeBuffer(void* buffer) {
    ::operator delete(buffer, kAlignment);
}

// Freed when the module goes.
struct Pool {
    cKeptBuffers<void*> kept;
    ~Pool() { kept.clear(freeBuffer); }
};

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

void* take(std::size_t bytes, std::size_t& capacity) {
    void* buffer = nullptr;
    if (pool().kept.take(bytes, buffer, capacity)) return buffer;
    capacity = std::max<std::size_t>(bytes, 1);
    return ::operator new(capacity, kAlignment);
}

void give(void* buffer, std::size_t capacity) {
    pool().kept.keep(buffer, capacity, kMostKept, freeBuffer);
}

void release() {
    pool().kept.clear(freeBuffer);
}

} // namespace scratch
