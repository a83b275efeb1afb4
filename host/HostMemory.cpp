/*
 * Hands zero-filled blocks to plug-ins through two suites of plain functions and counts their
 * bytes against one limit. Buffers and handles sit in separate tables but share the code that
 * makes, finds, locks and releases them. The address of a block's record serves as its id, and an
 * id is looked up in its table before anything behind it is touched. used_ has to follow every
 * change of a block's size, because new blocks, growing handles and the reported free space are
 * all judged by it.
 */
#include "host/HostMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace host {

using hostapi::BufferID;
using hostapi::HostHandle;

HostMemory& HostMemory::shared() {
    static HostMemory memory;
    return memory;
}

HostMemory::~HostMemory() {
    // The records go with their tables; only the data they point to has to be freed by hand.
    for (Table* table : {&buffers_, &handles_})
        for (auto& entry : *table) std::free(entry.second->data);
}

hostapi::BufferProcs* HostMemory::bufferProcs(BufferSuite variant) {
    static hostapi::BufferProcs standard = {hostapi::kBufferProcsVersion,
                                            hostapi::kBufferProcsCount,
                                            allocateBuffer,
                                            lockBuffer,
                                            unlockBuffer,
                                            freeBuffer,
                                            space};
    // Runs once, and copies standard, which therefore has to be initialised above it.
    static hostapi::BufferProcs newer = [] {
        hostapi::BufferProcs p = standard;
        p.version = hostapi::kBufferProcsVersion + 1;
        return p;
    }();
    switch (variant) {
    case BufferSuite::Standard:
        return &standard;
    case BufferSuite::Version3:
        return &newer;
    default:
        return nullptr;
    }
}

hostapi::HandleProcs* HostMemory::handleProcs(HandleSuite variant) {
    static hostapi::HandleProcs standard = {hostapi::kHandleProcsVersion,
                                            hostapi::kHandleProcsCount,
                                            newHandleProc,
                                            disposeHandleProc,
                                            getHandleSize,
                                            setHandleSize,
                                            lockHandle,
                                            unlockHandle,
                                            space};
    static hostapi::HandleProcs newer = [] {
        hostapi::HandleProcs p = standard;
        p.version = hostapi::kHandleProcsVersion + 1;
        return p;
    }();
    // Only the count is lowered while every pointer stays set, so a plug-in can notice this by
    // procCount alone.
    static hostapi::HandleProcs shorter = [] {
        hostapi::HandleProcs p = standard;
        p.procCount = hostapi::kHandleProcsCount - 1;
        return p;
    }();
    // Here the count is full and one pointer is null, so only a test of that pointer notices.
    static hostapi::HandleProcs noSetSize = [] {
        hostapi::HandleProcs p = standard;
        p.setSizeProc = nullptr;
        return p;
    }();
    switch (variant) {
    case HandleSuite::Standard:
        return &standard;
    case HandleSuite::Version2:
        return &newer;
    case HandleSuite::Short:
        return &shorter;
    case HandleSuite::NoSetSize:
        return &noSetSize;
    default:
        return nullptr;
    }
}

namespace {

// Blocks of at least this size start on a huge page, and their whole huge pages sit on huge
// pages where the system offers them: a plug-in's tile blocks are touched page by page, and a
// fault per small page costs more than the work on it. The rest keeps small pages, so that a
// block takes no more memory than its size.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Zero-filled memory of `size` bytes, never a null pointer for a size of 0, so that a lock of an
// empty block succeeds; freed with std::free.
void* zeroedMemory(int32_t size) {
    const std::size_t bytes = std::size_t(std::max<int32_t>(size, 1));
    if (bytes < kHugePage) return std::calloc(bytes, 1);
    void* data = nullptr;
    if (posix_memalign(&data, kHugePage, bytes) != 0) return nullptr;
    // Rounded down to whole huge pages: a block of 5 MiB asks for them on its first 4 MiB. The
    // result is ignored because this is only advice, and the block works without it.
    madvise(data, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    // posix_memalign does not clear memory. Clearing touches the pages for the first time, so it
    // comes after the advice.
    std::memset(data, 0, bytes);
    return data;
}

} // namespace

HostMemory::Block* HostMemory::make(Table& table, int32_t size) {
    // The sum is made in 64 bits and cannot overflow. A block that reaches the limit exactly is
    // still allowed.
    if (size < 0 || used_ + size > limit_) return nullptr;
    void* data = zeroedMemory(size);
    if (!data) return nullptr;
    auto block = std::make_unique<Block>();
    block->data = data;
    block->size = size;
    // The record's address is the id handed out. It stays the same when the table rehashes, since
    // the table holds only a pointer to the record.
    Block* raw = block.get();
    table.emplace(raw, std::move(block));
    used_ += size;
    return raw;
}

// An unknown, null or already released key is ignored, so releasing twice leaves used_ right.
// Locks are not consulted: a locked block goes too.
void HostMemory::release(Table& table, const void* key) {
    auto found = table.find(key);
    if (found == table.end()) return;
    used_ -= found->second->size;
    std::free(found->second->data);
    table.erase(found);
}

HostMemory::Block* HostMemory::find(const Table& table, const void* key) const {
    auto found = table.find(key);
    return found == table.end() ? nullptr : found->second.get();
}

HostHandle HostMemory::newHandle(int32_t size) {
    return reinterpret_cast<HostHandle>(make(handles_, size));
}

void HostMemory::disposeHandle(HostHandle handle) {
    release(handles_, handle);
}

bool HostMemory::isHandle(HostHandle handle) const {
    return find(handles_, handle) != nullptr;
}

int32_t HostMemory::handleSize(HostHandle handle) const {
    Block* b = find(handles_, handle);
    return b ? b->size : -1;
}

uint8_t* HostMemory::handleData(HostHandle handle) const {
    Block* b = find(handles_, handle);
    return b ? static_cast<uint8_t*>(b->data) : nullptr;
}

void HostMemory::markTransient(HostHandle handle) {
    if (Block* b = find(handles_, handle)) b->transient = true;
}

std::size_t HostMemory::releaseTransient() {
    // Keys are gathered first because release erases from the table, which would invalidate the
    // iterator of a loop over it.
    std::vector<const void*> left;
    for (auto& entry : handles_)
        if (entry.second->transient) left.push_back(entry.first);
    for (const void* key : left) release(handles_, key);
    return left.size();
}

int16_t HostMemory::allocateBuffer(int32_t size, BufferID* id) {
    if (!id) return hostapi::kParameterError;
    Block* b = shared().make(shared().buffers_, size);
    *id = reinterpret_cast<BufferID>(b);
    if (b) return hostapi::kNoError;
    // A negative size is the caller's error; any other failure, by the limit or the system, counts
    // as out of memory.
    return size < 0 ? hostapi::kParameterError : hostapi::kOutOfMemory;
}

void* HostMemory::lock(const Table& table, const void* key) {
    Block* b = find(table, key);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

void HostMemory::unlock(const Table& table, const void* key) {
    Block* b = find(table, key);
    // Surplus unlocks are ignored; a count below zero would make a later lock look like none.
    if (b && b->locks > 0) --b->locks;
}

void* HostMemory::lockBuffer(BufferID id, uint8_t) {
    return shared().lock(shared().buffers_, id);
}

void HostMemory::unlockBuffer(BufferID id) {
    shared().unlock(shared().buffers_, id);
}

void HostMemory::freeBuffer(BufferID id) {
    shared().release(shared().buffers_, id);
}

int32_t HostMemory::space() {
    // Goes negative when setLimit is given less than is in use, which is reported as 0. More than
    // int32_t holds, such as the default 4 GiB, is reported as 2147483647.
    int64_t left = shared().limit_ - shared().used_;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<int32_t>::max()));
}

HostHandle HostMemory::newHandleProc(int32_t size) {
    return shared().newHandle(size);
}

void HostMemory::disposeHandleProc(HostHandle handle) {
    shared().disposeHandle(handle);
}

int32_t HostMemory::getHandleSize(HostHandle handle) {
    // An unknown handle's -1 becomes 0, so a plug-in sees it as an empty one.
    return std::max<int32_t>(shared().handleSize(handle), 0);
}

int16_t HostMemory::setHandleSize(HostHandle handle, int32_t size) {
    HostMemory& m = shared();
    Block* b = m.find(m.handles_, handle);
    if (!b || size < 0) return hostapi::kParameterError;
    // Shrinking changes only the recorded size and the total. The data keeps its address, so a
    // locked handle may shrink.
    if (size <= b->size) {
        m.used_ -= b->size - size;
        b->size = size;
        return hostapi::kNoError;
    }
    // A locked handle keeps its address, so it cannot grow.
    if (b->locks > 0 || m.used_ + (size - b->size) > m.limit_) return hostapi::kOutOfMemory;
    // size is above b->size here and so at least 1. If realloc fails, the old data and size stay
    // valid.
    void* grown = std::realloc(b->data, size);
    if (!grown) return hostapi::kOutOfMemory;
    // Growing from 100 to 150 clears the 50 bytes from offset 100, including any left over from an
    // earlier shrink.
    std::memset(static_cast<uint8_t*>(grown) + b->size, 0, size - b->size);
    m.used_ += size - b->size;
    // The data may have moved, so data pointers fetched earlier no longer hold, while the handle
    // itself stays the same.
    b->data = grown;
    b->size = size;
    return hostapi::kNoError;
}

void* HostMemory::lockHandle(HostHandle handle, uint8_t) {
    return shared().lock(shared().handles_, handle);
}

void HostMemory::unlockHandle(HostHandle handle) {
    shared().unlock(shared().handles_, handle);
}

} // namespace host
