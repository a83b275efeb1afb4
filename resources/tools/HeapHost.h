// A host adapter for build tools that run filters outside any editor: pixel buffers come from
// the heap, and the filtered area is a whole image of a given size in 8-bit RGB.
#pragma once

#include "kernel/Host.h"

#include <cstdint>
#include <memory>
#include <vector>

class HeapHost : public cHost {
public:
    HeapHost(int width, int height) : width_(width), height_(height) {}

    cHostBuffer* allocateBuffer(int32_t size) override;
    void freeBuffer(cHostBuffer* buffer) override;
    void* lockBuffer(cHostBuffer* buffer) override;
    void unlockBuffer(cHostBuffer*) override {}
    // Filters run on RGB only: no conversion through colour services is ever asked for.
    cColorConverter* colorConverter(int, int) override { return nullptr; }
    void setColorCacheRegistry(cColorCacheRegistry*) override {}
    void filterRect(cRect& out) override;
    int imageMode() override { return 3; }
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

private:
    int width_, height_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> buffers_;
};
