#include "resources/tools/HeapHost.h"

#include "foundation/Rect.h"

cHostBuffer* HeapHost::allocateBuffer(int32_t size) {
    if (size < 0) return nullptr;
    // One spare byte: a buffer of size 0 still has an address to lock.
    buffers_.push_back(std::make_unique<std::vector<std::uint8_t>>(std::size_t(size) + 1));
    auto* buffer = new cHostBuffer;
    buffer->id = intptr_t(buffers_.size() - 1);
    return buffer;
}

void HeapHost::freeBuffer(cHostBuffer* buffer) {
    if (!buffer) return;
    buffers_[std::size_t(buffer->id)].reset();
    delete buffer;
}

void* HeapHost::lockBuffer(cHostBuffer* buffer) {
    return buffer ? buffers_[std::size_t(buffer->id)]->data() : nullptr;
}

void HeapHost::filterRect(cRect& out) {
    out = cRect(0, width_, 0, height_); // left, right, top, bottom
}
