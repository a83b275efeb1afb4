// The abstract host adapter and colour converter through which the kernel reaches the editor.
#pragma once

#include <cstdint>

class cRect;
class cPixelBlock;
class cColorCacheRegistry;
namespace GUI {
class cWindow;
}

// A host buffer as the adapter hands it out: a small heap object holding the host's buffer ID.
struct cHostBuffer {
    intptr_t id = 0;
};

class cColorConverter {
public:
    virtual ~cColorConverter() = default;
    // Converts components() in place from the source mode's colour space into the destination's.
    virtual void convert() = 0;
    // Four 16-bit components: callers write the source colour, convert, read the result.
    virtual int16_t* components() = 0;
};

class cHost {
public:
    virtual ~cHost() = default;

    virtual cHostBuffer* allocateBuffer(int32_t size) = 0; // null when no buffer can be had
    virtual void freeBuffer(cHostBuffer* buffer) = 0;
    virtual void* lockBuffer(cHostBuffer* buffer) = 0;
    virtual void unlockBuffer(cHostBuffer* buffer) = 0;
    // One converter per adapter, re-targeted to the pair on every call.
    virtual cColorConverter* colorConverter(int sourceMode, int destinationMode) = 0;
    virtual void setColorCacheRegistry(cColorCacheRegistry* registry) = 0;
    virtual void filterRect(cRect& out) = 0;
    virtual int imageMode() = 0;
    virtual void imageSize(int& width, int& height) = 0;
    virtual void resolution(float& horizontal, float& vertical) = 0;
    virtual bool hasMask() = 0;
    virtual void displayPixels(int x, int y, int width, int height, cPixelBlock* block,
                               cPixelBlock* mask, GUI::cWindow* window) = 0;
    virtual void pickColor(int components[3]) = 0;
    // New blocks over the host's buffers, owned by the caller.
    virtual void inputBlock(cPixelBlock*& out) = 0;
    virtual void outputBlock(cPixelBlock*& out) = 0;
    virtual void maskBlock(cPixelBlock*& out) = 0;
    // The rectangle is in sampled coordinates.
    virtual void requestRegion(const cRect& rect, int step) = 0;
    virtual bool requestFailed() = 0;
};
