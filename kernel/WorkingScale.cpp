#include "kernel/WorkingScale.h"

#include "kernel/FilterComponent.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelLoop.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/SampleConversion.h"
#include "kernel/Vectorized.h"

#include <algorithm>

namespace {

// The two shifts, each written once, for a sample and for lanes of samples.
struct ToWorking {
    template <class V> V operator()(V v) const {
        v = v >> 4;
        return v < kWorkingMax ? v : kWorkingMax;
    }
};
struct FromWorking {
    template <class V> V operator()(V v) const { return (v << 4) & 0xFFFF; }
};

// Every sample of the three channels of every stored pixel of the data rectangle := shift(v).
template <class Shift> void shiftInPlace(cPixelBlock& block, Shift shift) {
    const ptrdiff_t columnBytes = block.columnBytes, planeBytes = block.planeBytes;
    forEachDataRow(block, [&](uint8_t* row, int columns) {
        for (int i = 0; i < columns; ++i, row += columnBytes)
            for (int c = 0; c < 3; ++c) {
                uint8_t* p = row + c * planeBytes;
                conversion::store<uint16_t>(p, shift(conversion::load<uint16_t>(p)));
            }
    });
}

// The image block forgets the working copy's pixels whatever happens during the run.
struct cBorrowedPixels {
    cPixelBlock& image;
    ~cBorrowedPixels() { image.detachMemory(); }
};

} // namespace

TINTORA_VECTOR_CLONES
void storeWorking(const int32_t* __restrict results, uint16_t* __restrict samples,
                  std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = uint16_t(clampWorking(results[i]));
}

void toWorkingScale(cPixelBlock& block) {
    shiftInPlace(block, ToWorking());
}

void fromWorkingScale(cPixelBlock& block) {
    shiftInPlace(block, FromWorking());
}

std::unique_ptr<cPixelBlock> workingCopy(const cPixelBlock& source) {
    // Rows of packed pixels, whatever the source's row stride (a host's tile may lie inside a
    // much wider image).
    std::unique_ptr<cPixelBlock> working(createPixelBlockOnRects(
        source.dataRect, source.activeRect, 2, bytesPerPixel(cRGB16PixelBlock::kMode), source.scale,
        cRGB16PixelBlock::kMode, 0));
    if (!working) return nullptr;
    working->lockMemory();
    conversion::convertBlock(source, *working, conversion::Unchanged(), ToWorking());
    return working;
}

void writeFromWorkingScale(const cPixelBlock& result, cPixelBlock& destination) {
    const cRect& a = result.activeRect;
    std::unique_ptr<cPixelBlock> from(result.subBlock(a.left, a.top, a.width(), a.height()));
    std::unique_ptr<cPixelBlock> to(destination.subBlock(a.left, a.top, a.width(), a.height()));
    if (!from || !to || !from->data || !to->data) return;
    if (to->mode != from->mode) {
        conversion::convertBlock(*from, *to, FromWorking(), conversion::Unchanged());
        return;
    }
    // Within one mode a rectangle copy moves bytes: only between blocks of one size, and only
    // the three samples of each pixel (further planes of the destination stay).
    if (from->columns() != to->columns() || from->rows() != to->rows()) return;
    const FromWorking shift;
    const ptrdiff_t fromColumn = from->columnBytes, toColumn = to->columnBytes;
    const ptrdiff_t fromPlane = from->planeBytes, toPlane = to->planeBytes;
    const bool packed = fromColumn == 6 && toColumn == 6;
    for (int j = 0; j < from->rows(); ++j) {
        const uint8_t* s = from->data + ptrdiff_t(j) * from->rowBytes;
        uint8_t* d = to->data + ptrdiff_t(j) * to->rowBytes;
        int i = 0;
        if (packed) // eight pixels at a time: three runs of eight samples
            for (; i + 8 <= from->columns(); i += 8, s += 48, d += 48)
                for (int k = 0; k < 48; k += 16)
                    conversion::storeLanes<uint16_t>(d + k,
                                                     shift(conversion::loadLanes<uint16_t>(s + k)));
        for (; i < from->columns(); ++i, s += fromColumn, d += toColumn)
            for (int c = 0; c < 3; ++c)
                conversion::store<uint16_t>(d + c * toPlane,
                                            shift(conversion::load<uint16_t>(s + c * fromPlane)));
    }
}

bool runOnWorkingScale(const cPixelBlock& source, cRGB16PixelBlock& image, cProxyComponent& graph,
                       cPixelBlock& destination) {
    std::unique_ptr<cPixelBlock> working = workingCopy(source);
    if (!working) return false;
    image.assign(*working);
    cBorrowedPixels borrowed{image};
    const cPixelBlock* result = graph.output();
    if (result == nullptr) return false;
    writeFromWorkingScale(*result, destination);
    return true;
}
