// One block of memory taken from the host's buffer suite, with lock and unlock; and the reserve
// that keeps released blocks for the next ones of a filtering run.
#pragma once

#include "kernel/KeptBuffers.h"

#include <cstdint>

class cHost;
struct cHostBuffer;
class cMemoryReserve;

class cMemoryHandle {
public:
    // Throws KERNEL::cMEMException (by pointer) when the host gives no buffer. With a reserve in
    // place a kept buffer large enough is taken before the host is asked.
    explicit cMemoryHandle(int32_t size);
    // Frees the buffer, or hands it to the reserve in place.
    virtual ~cMemoryHandle();
    cMemoryHandle(const cMemoryHandle&) = delete;
    cMemoryHandle& operator=(const cMemoryHandle&) = delete;

    // The adapter every handle allocates through; replaced at every host call.
    static void setHost(cHost* host);
    static cHost* host();
    // The reserve that new and released handles use, or null for none.
    static void setReserve(cMemoryReserve* reserve);

    // Null when already locked; throws when the host cannot lock a non-empty buffer.
    void* lock();
    void unlock();
    bool isLocked() const { return locked_; }
    int32_t size() const { return size_; }

private:
    cHostBuffer* buffer_ = nullptr;
    bool locked_ = false;
    int32_t size_ = 0;
    int32_t capacity_ = 0; // of the buffer, which a kept one may give beyond the size
};

// Keeps the buffers that handles release for the handles made after them, so that the tiles of
// a filtering run, which ask for blocks of the same few sizes one after the other, take host
// memory once instead of once per tile. Buffers that a request has outgrown are freed.
class cMemoryReserve {
public:
    cMemoryReserve() = default;
    ~cMemoryReserve();
    cMemoryReserve(const cMemoryReserve&) = delete;
    cMemoryReserve& operator=(const cMemoryReserve&) = delete;

    // The smallest kept buffer of at least `size` bytes, or null; when none is large enough,
    // the smaller ones are freed.
    cHostBuffer* take(int32_t size, int32_t& capacity);
    void keep(cHostBuffer* buffer, int32_t capacity);
    // The size of the largest block a tile of the run needs: the blocks of the smaller tiles are
    // made that large too, so that every tile's blocks serve every other tile.
    void expect(int32_t largest) { largest_ = largest; }
    // What to take from the host for a block of `size` bytes: the largest block's size for the
    // blocks of a tile, and the next power of two for the smaller ones of a run (the bands of a
    // tile, whose sizes vary a little from tile to tile), so that a few serve them all.
    int32_t capacityFor(int32_t size) const {
        if (size > largest_ || size <= 0) return size;
        if (size > largest_ / 2) return largest_;
        int32_t capacity = 1;
        while (capacity < size) capacity *= 2;
        return capacity;
    }
    // Frees every kept buffer through the current host.
    void release();

private:
    cKeptBuffers<cHostBuffer*> kept_;
    int32_t largest_ = 0;
};
