// A host adapter that runs the kernel outside any editor, for the build tools, the tests and the
// benchmarks: pixel buffers come from the heap, filled with a marker byte so that nothing relies
// on zeroed memory, and the filtered area is a whole image of a given size in 8-bit RGB. Tests
// can make its allocations or locks fail and read how often it was called.
#pragma once

#include "foundation/Rect.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Converts by a fixed rule and counts its calls: each of the four components becomes
// 255 - component.
class cInvertingConverter : public cColorConverter {
public:
    void convert() override {
        ++calls;
        for (int16_t& c : comps) c = int16_t(255 - c);
    }
    int16_t* components() override { return comps; }

    int16_t comps[4] = {};
    int calls = 0;
    int sourceMode = 0, destinationMode = 0;
};

class cHeapHost : public cHost {
public:
    explicit cHeapHost(int width = 0, int height = 0) : width_(width), height_(height) {}

    bool failAllocations = false;
    int64_t bytesLeft = -1; // what allocations may still take in all; -1: no limit
    bool failLocks = false;
    int locksLeft = -1; // locks that still succeed before every further one fails; -1: no limit
    int locks = 0, unlocks = 0, frees = 0;
    cInvertingConverter converter;

    cHostBuffer* allocateBuffer(int32_t size) override {
        if (failAllocations || size < 0 || (bytesLeft >= 0 && size > bytesLeft)) return nullptr;
        if (bytesLeft >= 0) bytesLeft -= size;
        // One spare byte: a buffer of size 0 still has an address to lock.
        buffers_.push_back(std::make_unique<std::vector<uint8_t>>(std::size_t(size) + 1, 0xCD));
        auto* buffer = new cHostBuffer;
        buffer->id = intptr_t(buffers_.size() - 1);
        return buffer;
    }
    void freeBuffer(cHostBuffer* buffer) override {
        if (buffer == nullptr) return;
        ++frees;
        buffers_[std::size_t(buffer->id)].reset();
        delete buffer;
    }
    void* lockBuffer(cHostBuffer* buffer) override {
        ++locks;
        if (failLocks || locksLeft == 0 || buffer == nullptr) return nullptr;
        if (locksLeft > 0) --locksLeft;
        return buffers_[std::size_t(buffer->id)]->data();
    }
    void unlockBuffer(cHostBuffer*) override { ++unlocks; }
    cColorConverter* colorConverter(int source, int destination) override {
        converter.sourceMode = source;
        converter.destinationMode = destination;
        return &converter;
    }
    void setColorCacheRegistry(cColorCacheRegistry*) override {}
    void filterRect(cRect& out) override { out = cRect(0, width_, 0, height_); }
    int imageMode() override { return ImageMode::kRGB; }
    void imageSize(int& width, int& height) override {
        width = width_;
        height = height_;
    }
    void resolution(float& horizontal, float& vertical) override { horizontal = vertical = 72; }
    bool hasMask() override { return false; }
    void displayPixels(int, int, int, int, cPixelBlock*, cPixelBlock*, GUI::cWindow*) override {}
    void pickColor(int[3]) override {}
    void inputBlock(cPixelBlock*& out) override { out = nullptr; }
    void outputBlock(cPixelBlock*& out) override { out = nullptr; }
    void maskBlock(cPixelBlock*& out) override { out = nullptr; }
    void requestRegion(const cRect&, int) override {}
    bool requestFailed() override { return false; }

    std::size_t liveBuffers() const {
        std::size_t n = 0;
        for (const auto& b : buffers_) n += b != nullptr;
        return n;
    }

private:
    int width_, height_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers_;
};
