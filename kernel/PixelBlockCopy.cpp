// Copies, conversions between modes and sample widths, sub-blocks and enlargement.
#include "foundation/Exception.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"
#include "kernel/SampleConversion.h"

#include <algorithm>
#include <cstring>

namespace {
const char* const kSource = "kernel\\src\\PixelBlock";

[[noreturn]] void fail(const char* message, int line) {
    throw new ZAN_STD::cMessageException(message, line, kSource);
}
} // namespace

void cPixelBlock::convertTo(cPixelBlock* destination) const {
    conversion::convertBlock(*this, *destination, conversion::Unchanged(), conversion::Unchanged());
}

// Different modes go through convertTo and must have equal stored sizes, or an exception is
// thrown. Within one mode, unequal sizes or missing data end the call quietly with nothing copied.
void cPixelBlock::copyTo(cPixelBlock* destination) const {
    cPixelBlock& d = *destination;
    const bool sameSize = columns() == d.columns() && rows() == d.rows();
    if (mode != d.mode) {
        if (!sameSize) fail("Copy operation not supported", __LINE__);
        convertTo(destination);
        return;
    }
    if (!sameSize || !data || !d.data || columns() <= 0 || rows() <= 0) return;
    const int cols = columns();
    // When the column strides differ, only the bytes both have are moved: from 4 to 3 column
    // bytes, 3 per pixel. From 3 to 4, the fourth destination byte keeps its value.
    const size_t pixel = size_t(std::max(0, std::min(columnBytes, d.columnBytes)));
    for (int j = 0; j < rows(); ++j) {
        const uint8_t* s = data + ptrdiff_t(j) * rowBytes;
        uint8_t* t = d.data + ptrdiff_t(j) * d.rowBytes;
        if (columnBytes == d.columnBytes) {
            std::memmove(t, s, size_t(cols) * pixel);
        } else {
            for (int i = 0; i < cols; ++i)
                std::memmove(t + i * d.columnBytes, s + i * columnBytes, pixel);
        }
    }
}

// Makes a plain cPixelBlock, whereas convertedCopy goes through the factory and gives the class of
// the mode.
cPixelBlock* cPixelBlock::clone() const {
    return new cPixelBlock(mode, *this, true);
}

cPixelBlock* cPixelBlock::convertedCopy(int newMode) const {
    return createPixelBlockInMode(newMode, *this, true);
}

cPixelBlock* cPixelBlock::emptyCopyInMode(int newMode) const {
    return createPixelBlockInMode(newMode, *this, false);
}

// Shares pixels and handle without any count of owners. A handle this block already held is
// overwritten, not freed, and the alias must call detachMemory before it is destroyed. The
// description needs no rebuild, as it is bound to this block's own members.
void cPixelBlock::copyDescriptor(const cPixelBlock& b) {
    planeBytes = b.planeBytes;
    columnBytes = b.columnBytes;
    mode = b.mode;
    dataRect = b.dataRect;
    data = b.data;
    memory = b.memory;
    rowBytes = b.rowBytes;
    scale = b.scale;
    activeRect = b.activeRect;
}

void cPixelBlock::copyFromComponent(cSourceComponent* component) {
    cPixelBlock* out = component ? component->output() : nullptr;
    if (!out) return;
    // The same coordinates serve as source and destination, so pixels keep their image position.
    // packRange keeps 16 bits of each edge, so edges must lie within -32768..32767.
    const cRect& a = out->activeRect;
    out->copyRect(this, a.left, a.top, a.left, a.top, packRange(a.left, a.right),
                  packRange(a.top, a.bottom));
}

// The node stays the caller's: the temporary proxy hands it back instead of deleting it.
void cPixelBlock::copyFromNode(cProcessNode* node) {
    cProxyComponent proxy;
    proxy.setNode(node);
    try {
        copyFromComponent(&proxy);
    } catch (...) {
        proxy.takeNode();
        throw;
    }
    proxy.takeNode();
}

cPixelBlock* cPixelBlock::subBlock(int x, int y, int width, int height) const {
    int l = x - dataRect.left;
    // A start left of the data is cut off: with left 10, x 6 and width 20, l is -4, so width
    // becomes 16 and l becomes 0. The top edge is treated the same way.
    if (x < dataRect.left) {
        width += l;
        l = 0;
    }
    int o = y - dataRect.top;
    if (y < dataRect.top) {
        height += o;
        o = 0;
    }
    width = int16_t(std::min(width, dataRect.right - dataRect.left - l));
    height = int16_t(std::min(height, dataRect.bottom - dataRect.top - o));
    uint8_t* at = nullptr;
    // An empty intersection still gives a block, but with null data, which copyTo then ignores.
    // Offsets are divided by scale because memory holds one pixel per step.
    if (data && scale >= 1 && width > 0 && height > 0)
        at = data + ptrdiff_t(l / scale) * columnBytes + ptrdiff_t(o / scale) * rowBytes;
    // The result shares this block's pixels, so it is valid only while they stay in place, and its
    // own coordinates start at 0, 0.
    cPixelBlock* b = createPixelBlockOverMemory(at, width, height, planeBytes, columnBytes, 0,
                                                scale, mode, rowBytes, 0, 0);
    return b;
}

cPixelBlock* cPixelBlock::subBlockOfRanges(uint32_t xRange, uint32_t yRange) const {
    // The int16_t casts restore the sign: 0xFFFC reads as -4, not 65532.
    const int xs = int16_t(xRange & 0xFFFF), xe = int16_t(xRange >> 16);
    const int ys = int16_t(yRange & 0xFFFF), ye = int16_t(yRange >> 16);
    return subBlock(xs, ys, xe - xs, ye - ys);
}

void cPixelBlock::copyRect(cPixelBlock* destination, int dx, int dy, int sx, int sy,
                           uint32_t xRange, uint32_t yRange) {
    const int w = int16_t(xRange >> 16) - int16_t(xRange & 0xFFFF);
    const int h = int16_t(yRange >> 16) - int16_t(yRange & 0xFFFF);
    // Source and destination are clipped separately, each against its own data rectangle. The
    // factory behind subBlock can answer null when the heap is out, hence the test that follows.
    std::unique_ptr<cPixelBlock> s(subBlock(sx, sy, w, h));
    std::unique_ptr<cPixelBlock> d(destination->subBlock(dx, dy, w, h));
    if (!s || !d) return;
    if (s->mode == d->mode)
        s->copyTo(d.get());
    else
        s->convertTo(d.get());
}

// Pixel replication of 8-bit blocks at step 1; never writes past the destination's rows or
// columns, whatever the two sizes.
void cPixelBlock::scaleUp(int factor, cPixelBlock* destination) const {
    if (factor < 1) fail("scale factor has to be greater than 2", __LINE__);
    cPixelBlock& d = *destination;
    const int p = d.columnBytes;
    if (p != 3 && p != 1) fail("bytesPixel value not supported", __LINE__);
    if (!data || !d.data) return;
    // Only whole enlarged pixels are written: a destination 100 wide at factor 3 takes 33 source
    // columns and leaves its last column untouched.
    const int srcRows = std::min(dataRect.height(), d.dataRect.height() / factor);
    const int srcCols = std::min(dataRect.width(), d.dataRect.width() / factor);
    if (srcRows <= 0 || srcCols <= 0) return;
    const size_t pixel = size_t(std::min(p, columnBytes));
    const size_t rowLength = size_t(srcCols) * factor * p;
    for (int j = srcRows - 1; j >= 0; --j) {
        const uint8_t* s = data + ptrdiff_t(j) * rowBytes;
        uint8_t* first = d.data + ptrdiff_t(j) * factor * d.rowBytes;
        uint8_t* t = first;
        for (int i = 0; i < srcCols; ++i, s += columnBytes)
            for (int k = 0; k < factor; ++k, t += p) std::memcpy(t, s, pixel);
        // The first enlarged row is built pixel by pixel and then copied into the other factor - 1
        // rows.
        for (int k = 1; k < factor; ++k) std::memcpy(first + k * d.rowBytes, first, rowLength);
    }
}
