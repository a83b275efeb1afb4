// One block of pixel memory taken from the host's buffer suite, with lock and unlock.
#pragma once

#include <cstdint>

class cHost;
struct cHostBuffer;

class cMemoryHandle {
public:
    // Throws KERNEL::cMEMException (by pointer) when the host gives no buffer.
    explicit cMemoryHandle(int32_t size);
    virtual ~cMemoryHandle();
    cMemoryHandle(const cMemoryHandle&) = delete;
    cMemoryHandle& operator=(const cMemoryHandle&) = delete;

    // The adapter every handle allocates through; replaced at every host call.
    static void setHost(cHost* host);
    static cHost* host();

    // Null when already locked; throws when the host cannot lock a non-empty buffer.
    void* lock();
    void unlock();
    bool isLocked() const { return locked_; }
    int32_t size() const { return size_; }

private:
    cHostBuffer* buffer_ = nullptr;
    bool locked_ = false;
    int32_t size_ = 0;
};
