// A rectangle of interleaved pixels of one image mode, over memory of its own or of someone
// else, with the virtual interface of image operations. Every operation a class does not
// implement raises "Operation not supported".
#pragma once

#include "foundation/Rect.h"
#include "foundation/ValueSet.h"
#include "kernel/FilterComponent.h"
#include "kernel/PixelCursor.h"

#include <cstdint>
#include <memory>

class cHost;
class cMemoryHandle;

// Hands the adapter to the memory handles and the mode conversions and reseeds the random
// generator from the clock; called at every host call other than about.
void setKernelHost(cHost* host);
cHost* kernelHost();

// The range form that subBlockOfRanges and copyRect take: the start in the low and the end in
// the high 16 bits.
inline uint32_t packRange(int start, int end) {
    return uint16_t(start) | uint32_t(uint16_t(end)) << 16;
}

class cPixelBlock : public cSourceComponent, public cValue {
public:
    cRect dataRect;
    cRect activeRect;
    int32_t scale = 0;
    int16_t mode = 0;
    uint8_t* data = nullptr;
    int32_t planeBytes = 0;
    int32_t columnBytes = 0;
    int32_t rowBytes = 0;
    // Owned; an alias made by copyDescriptor shares it until detachMemory.
    cMemoryHandle* memory = nullptr;
    std::unique_ptr<cValueSet> description;

    // What a block of n bytes of pixels takes from the host: n + (n mod 4) bytes.
    static int64_t memoryBytes(int64_t n) { return n + n % 4; }

    cPixelBlock();
    // Own memory, unlocked. A row-bytes argument of 0 means columnBytes * stored columns.
    cPixelBlock(const cRect& data, const cRect& active, int planeBytes, int columnBytes, int scale,
                int mode, int rowBytes);
    cPixelBlock(int width, int height, int planeBytes, int columnBytes, int border, int scale,
                int mode, int rowBytes, int x, int y);
    // Over the caller's memory, which the block does not own.
    cPixelBlock(uint8_t* memory, const cRect& data, const cRect& active, int planeBytes,
                int columnBytes, int scale, int mode, int rowBytes);
    cPixelBlock(uint8_t* memory, int width, int height, int planeBytes, int columnBytes, int border,
                int scale, int mode, int rowBytes, int x, int y);
    // A copy in `mode` with own memory (unlocked on return), pixels copied or converted when
    // `copyPixels`. The source must be readable.
    cPixelBlock(int mode, const cPixelBlock& source, bool copyPixels);
    ~cPixelBlock() override;
    cPixelBlock(const cPixelBlock&) = delete;
    cPixelBlock& operator=(const cPixelBlock&) = delete;

    // Stored size: columns and rows of the data rectangle at the block's step.
    int columns() const;
    int rows() const;

    void lockMemory();
    void detachMemory();
    void pullFrom(cSourceComponent* component) { copyFromComponent(component); }
    void moveTo(int x, int y);
    // Grows the active rectangle within the data rectangle; `applied` gets (left, right, top,
    // bottom). Answers the previous rectangle for the caller to restore.
    cRect expandActive(int marginX, int marginY, int applied[4] = nullptr);
    cRect shrinkActive(int left, int right, int top, int bottom);
    void copyRect(cPixelBlock* destination, int dx, int dy, int sx, int sy, uint32_t xRange,
                  uint32_t yRange);
    cPixelBlock* createView() const;
    // Places the cursor at image coordinates and answers it.
    cPixelCursor& cursor(cPixelCursor& out, int x, int y) const;

    // Component layers.
    void registerParameters(cProcessNode* node) override;
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    cPixelBlock* output() override { return this; }
    cProcessNode* makeSourceNode() override;

    // Copying and conversion.
    virtual void copyDescriptor(const cPixelBlock& block);
    virtual void copyFromNode(cProcessNode* node);
    virtual void copyFromComponent(cSourceComponent* component);
    virtual void copyTo(cPixelBlock* destination) const;
    virtual cPixelBlock* convertedCopy(int mode) const;
    virtual cPixelBlock* clone() const;
    virtual cPixelBlock* emptyCopyInMode(int mode) const;
    virtual cPixelBlock* emptyCopy() const { return emptyCopyInMode(mode); }
    virtual void convertTo(cPixelBlock* destination) const;
    virtual cPixelBlock* subBlock(int x, int y, int width, int height) const;
    // Each range holds the start in its low and the end in its high 16 bits.
    virtual cPixelBlock* subBlockOfRanges(uint32_t xRange, uint32_t yRange) const;
    virtual void scaleUp(int factor, cPixelBlock* destination) const;

    // Image operations: the full forms take the destination and margins; the short forms pass
    // margins 0 and 0.
    virtual cPixelBlock* scaleDown(uint32_t factor);
    void invert(cPixelBlock* d) { invert(d, 0, 0); }
    virtual void invert(cPixelBlock* d, int mx, int my);
    void toGray(cPixelBlock* d) { toGray(d, 0, 0); }
    virtual void toGray(cPixelBlock* d, int mx, int my);
    void emphasizeChannel(int a, int b, cPixelBlock* d) { emphasizeChannel(a, b, d, 0, 0); }
    virtual void emphasizeChannel(int a, int b, cPixelBlock* d, int mx, int my);
    void addNoise(int a, cPixelBlock* d) { addNoise(a, d, 0, 0); }
    virtual void addNoise(int a, cPixelBlock* d, int mx, int my);
    void addGaussianNoise(int a, cPixelBlock* d) { addGaussianNoise(a, d, 0, 0); }
    virtual void addGaussianNoise(int a, cPixelBlock* d, int mx, int my);
    void diffuse(int a, cPixelBlock* d) { diffuse(a, d, 0, 0); }
    virtual void diffuse(int a, cPixelBlock* d, int mx, int my);
    void median(int radius, int threshold, int channel, int precision, cPixelBlock* d) {
        median(radius, threshold, channel, precision, d, 0, 0);
    }
    virtual void median(int radius, int threshold, int channel, int precision, cPixelBlock* d,
                        int mx, int my);
    void rankFilter(int radius, int threshold, int c, int e, int channelOrMask, int precision,
                    cPixelBlock* d) {
        rankFilter(radius, threshold, c, e, channelOrMask, precision, d, 0, 0);
    }
    virtual void rankFilter(int radius, int threshold, int c, int e, int channelOrMask,
                            int precision, cPixelBlock* d, int mx, int my);
    void gaussianBlur(double radius, cPixelBlock* d) { gaussianBlur(radius, d, 0, 0); }
    virtual void gaussianBlur(double radius, cPixelBlock* d, int mx, int my);
    void multiScaleBlur(float radius, cPixelBlock* d) { multiScaleBlur(radius, d, 0, 0); }
    virtual void multiScaleBlur(float radius, cPixelBlock* d, int mx, int my);
    void boxBlur(float radius, cPixelBlock* d) { boxBlur(radius, d, 0, 0); }
    virtual void boxBlur(float radius, cPixelBlock* d, int mx, int my);
    void blur(double radius, cPixelBlock* d) { blur(radius, d, 0, 0); }
    virtual void blur(double radius, cPixelBlock* d, int mx, int my);
    void blurChannel(double radius, int channel, cPixelBlock* d) {
        blurChannel(radius, channel, d, 0, 0);
    }
    virtual void blurChannel(double radius, int channel, cPixelBlock* d, int mx, int my);
    void unsharpMask(int a, int b, cPixelBlock* d) { unsharpMask(a, b, d, 0, 0); }
    virtual void unsharpMask(int a, int b, cPixelBlock* d, int mx, int my);
    void highPass(int a, cPixelBlock* d) { highPass(a, d, 0, 0); }
    virtual void highPass(int a, cPixelBlock* d, int mx, int my);
    void findEdges(cPixelBlock* d) { findEdges(d, 0, 0); }
    virtual void findEdges(cPixelBlock* d, int mx, int my);
    void findEdgesGray(cPixelBlock* d) { findEdgesGray(d, 0, 0); }
    virtual void findEdgesGray(cPixelBlock* d, int mx, int my);
    void emboss(float a, float angle, int b, cPixelBlock* d) { emboss(a, angle, b, d, 0, 0); }
    virtual void emboss(float a, float angle, int b, cPixelBlock* d, int mx, int my);
    void embossGray(float a, float angle, int b, cPixelBlock* d) {
        embossGray(a, angle, b, d, 0, 0);
    }
    virtual void embossGray(float a, float angle, int b, cPixelBlock* d, int mx, int my);
    void relief(float a, float angle, int b, cPixelBlock* d) { relief(a, angle, b, d, 0, 0); }
    virtual void relief(float a, float angle, int b, cPixelBlock* d, int mx, int my);
    void spareOperation(cPixelBlock* d);
    virtual void spareOperation(cPixelBlock* d, int mx, int my);
    virtual void fill(int a, int b, int c);
    virtual void shiftLeft(int n);
    virtual void shiftRight(int n);

    virtual void describe(cValueSet& set);
    virtual void resetDescription();

    // Value interface: a block in a value set is its geometry and its pixels.
    void dispose() override {}
    bool changed() override { return description->changed(); }
    void commit() override { description->commit(); }
    bool isBoundTo(const void*) const override { return false; }
    void parse(const char* text, const char*& position, int32_t& index) override;
    void serialize(char* buffer, char*& position, int32_t& index) override;
    int32_t textSize() override;

protected:
    // The mode a per-mode class fixes, or -1 for the generic block.
    virtual int fixedMode() const { return -1; }
    [[noreturn]] static void unsupported(int line);

private:
    void allocateOwnMemory();
    bool plausibleGeometry() const;
};

// Factories: each answers a new block that the caller owns. A mode without a class gets the
// generic block.
cPixelBlock* createPixelBlock(int mode);
cPixelBlock* createPixelBlockOnRects(const cRect& data, const cRect& active, int planeBytes,
                                     int columnBytes, int scale, int mode, int rowBytes);
cPixelBlock* createPixelBlockOfSize(int width, int height, int planeBytes, int columnBytes,
                                    int border, int scale, int mode, int rowBytes, int x, int y);
cPixelBlock* createPixelBlockOverMemory(uint8_t* memory, int width, int height, int planeBytes,
                                        int columnBytes, int border, int scale, int mode,
                                        int rowBytes, int x, int y);
// A copy in `mode` with own memory, unlocked (the copy-in-mode constructor of the mode's class).
cPixelBlock* createPixelBlockInMode(int mode, const cPixelBlock& source, bool copyPixels);
