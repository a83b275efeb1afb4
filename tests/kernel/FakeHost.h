// A host with a buffer allocator for kernel tests and benchmarks: buffers come from the heap,
// filled with a marker byte so that nothing relies on zeroed memory.
#pragma once

#include "kernel/Host.h"
#include "kernel/PixelBlock.h"

#include <memory>
#include <vector>

// Converts by a fixed rule and counts its calls: each of the four components becomes
// 255 - component.
class cFakeConverter : public cColorConverter {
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

class cFakeHost : public cHost {
public:
    // Either switch can be flipped in the middle of a test; a lock that fails is still counted in
    // locks.
    bool failAllocations = false;
    bool failLocks = false;
    int locks = 0, unlocks = 0, frees = 0;
    cFakeConverter converter;

    cHostBuffer* allocateBuffer(int32_t size) override {
        if (failAllocations || size < 0) return nullptr;
        // The extra byte gives even a buffer of size 0 real storage, so locking it answers a
        // non-null pointer unless failLocks is set.
        buffers_.push_back(std::make_unique<std::vector<uint8_t>>(size_t(size) + 1, 0xCD));
        auto* b = new cHostBuffer;
        // The id is the buffer's index in buffers_: the first allocation gets 0, the second 1.
        b->id = intptr_t(buffers_.size() - 1);
        return b;
    }
    void freeBuffer(cHostBuffer* b) override {
        ++frees;
        // The slot is emptied but not erased, since erasing it would shift later buffers and make
        // their ids point at the wrong memory. Ids are therefore not reused within one host.
        buffers_[size_t(b->id)].reset();
        delete b;
    }
    void* lockBuffer(cHostBuffer* b) override {
        ++locks;
        return failLocks ? nullptr : buffers_[size_t(b->id)]->data();
    }
    void unlockBuffer(cHostBuffer*) override { ++unlocks; }
    cColorConverter* colorConverter(int s, int d) override {
        converter.sourceMode = s;
        converter.destinationMode = d;
        // Callers share this one converter, which the host owns; each request overwrites the modes
        // recorded by the one before.
        return &converter;
    }
    void setColorCacheRegistry(cColorCacheRegistry*) override {}
    void filterRect(cRect&) override {}
    int imageMode() override { return 3; }
    void imageSize(int& w, int& h) override { w = h = 0; }
    void resolution(float& h, float& v) override { h = v = 72; }
    bool hasMask() override { return false; }
    void displayPixels(int, int, int, int, cPixelBlock*, cPixelBlock*, GUI::cWindow*) override {}
    void pickColor(int[3]) override {}
    void inputBlock(cPixelBlock*& out) override { out = nullptr; }
    void outputBlock(cPixelBlock*& out) override { out = nullptr; }
    void maskBlock(cPixelBlock*& out) override { out = nullptr; }
    void requestRegion(const cRect&, int) override {}
    bool requestFailed() override { return false; }

    size_t liveBuffers() const {
        size_t n = 0;
        // The comparison adds 1 for a slot that still holds memory and 0 for a freed one.
        for (auto& b : buffers_) n += b != nullptr;
        return n;
    }

private:
    std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers_;
};
