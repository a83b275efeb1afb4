// The host adapter over the host's filter record and its suites: everything the kernel, the
// dialog and the filters need from the image editor.
#pragma once

#include "foundation/Rect.h"
#include "hostapi/FilterRecord.h"
#include "kernel/Host.h"

class cHostColorConverter;

// Plane and column bytes of the host's input or output pixels. The host may leave either at 0;
// the mode's own sizes then apply. Planes are interleaved lo..hi.
struct cHostPixelLayout {
    int32_t planeBytes;
    int32_t columnBytes;
};
cHostPixelLayout hostPixelLayout(const hostapi::FilterRecord& record, bool input);

class cPhotoshopHost : public cHost {
public:
    cPhotoshopHost() = default;
    ~cPhotoshopHost() override;
    cPhotoshopHost(const cPhotoshopHost&) = delete;
    cPhotoshopHost& operator=(const cPhotoshopHost&) = delete;

    cHostBuffer* allocateBuffer(int32_t size) override;
    void freeBuffer(cHostBuffer* buffer) override;
    void* lockBuffer(cHostBuffer* buffer) override;
    void unlockBuffer(cHostBuffer* buffer) override;
    cColorConverter* colorConverter(int sourceMode, int destinationMode) override;
    // The converter follows: the registry it had may be deleted once the next is given.
    void setColorCacheRegistry(cColorCacheRegistry* registry) override;
    void filterRect(cRect& out) override;
    int imageMode() override;
    void imageSize(int& width, int& height) override;
    void resolution(float& horizontal, float& vertical) override;
    bool hasMask() override;
    void displayPixels(int x, int y, int width, int height, cPixelBlock* block, cPixelBlock* mask,
                       GUI::cWindow* window) override;
    void pickColor(int components[3]) override;
    void inputBlock(cPixelBlock*& out) override;
    void outputBlock(cPixelBlock*& out) override;
    void maskBlock(cPixelBlock*& out) override;
    void requestRegion(const cRect& rect, int step) override;
    // The host refused the last region request (its advanceState answered an error, or its
    // answer was not the region, planes and sizes asked for): its buffers then hold nothing of
    // the region.
    bool requestFailed() override { return requestFailed_; }

private:
    cPixelBlock* blockOverHost(uint8_t* data, int32_t rowBytes, int mode, int32_t planeBytes,
                               int32_t columnBytes) const;
    cPixelBlock* blockOverBuffer(bool input) const;

    cColorCacheRegistry* registry_ = nullptr;
    cHostColorConverter* converter_ = nullptr;
    int step_ = 1;
    cRect requested_;
    bool requestFailed_ = false;
};
