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

// Rows of the active rectangle that a graph working within its border takes at a time, at the
// least: few enough that a band's rows stay in the processor's cache from their conversion to
// their writing back, and many beside the border, which is converted twice.
constexpr int kBandRows = 64;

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

namespace {

// A locked 16-bit RGB block of the source's geometry: rows of packed pixels, whatever the
// source's row stride (a host's tile may lie inside a much wider image).
std::unique_ptr<cPixelBlock> emptyWorkingCopy(const cPixelBlock& source) {
    std::unique_ptr<cPixelBlock> working(createPixelBlockOnRects(
        source.dataRect, source.activeRect, 2, bytesPerPixel(cRGB16PixelBlock::kMode), source.scale,
        cRGB16PixelBlock::kMode, 0));
    if (working) working->lockMemory();
    return working;
}

// The stored lines (columns or rows) `first` up to `end` on which image coordinates `from` to
// `to` fall, for `count` lines a step apart from `origin` on, with one more line on each side.
void storedLines(int from, int to, int origin, int step, int count, int& first, int& end) {
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((b - 1 - a) / b); };
    first = std::clamp(floorDiv(from - origin, step) - 1, 0, count);
    end = std::clamp(floorDiv(to - origin + step - 1, step) + 1, first, count);
}

// The stored pixels of `area` and one more column and row on each side, from the source into
// its working copy.
void convertArea(const cPixelBlock& source, cPixelBlock& working, const cRect& area) {
    if (!hasPixels(source)) return;
    const cRect& d = source.dataRect;
    const int s = source.scale;
    int left, right, top, bottom;
    storedLines(area.left, area.right, d.left, s, source.columns(), left, right);
    storedLines(area.top, area.bottom, d.top, s, source.rows(), top, bottom);
    if (left >= right || top >= bottom) return;
    // The stored pixels of the area in both blocks, as blocks of their own.
    const int x = d.left + left * s, y = d.top + top * s;
    const int width = (right - left) * s, height = (bottom - top) * s;
    std::unique_ptr<cPixelBlock> from(source.subBlock(x, y, width, height));
    std::unique_ptr<cPixelBlock> to(working.subBlock(x, y, width, height));
    if (from && to) conversion::convertBlock(*from, *to, conversion::Unchanged(), ToWorking());
}

} // namespace

std::unique_ptr<cPixelBlock> workingCopy(const cPixelBlock& source) {
    std::unique_ptr<cPixelBlock> working = emptyWorkingCopy(source);
    if (working) conversion::convertBlock(source, *working, conversion::Unchanged(), ToWorking());
    return working;
}

std::unique_ptr<cPixelBlock> workingCopy(const cPixelBlock& source, const cRect& area) {
    std::unique_ptr<cPixelBlock> working = emptyWorkingCopy(source);
    if (working) convertArea(source, *working, area);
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
    const int columns = from->columns(), rows = from->rows();
    if (columns != to->columns() || rows != to->rows()) return;
    const FromWorking shift;
    const ptrdiff_t fromColumn = from->columnBytes, toColumn = to->columnBytes;
    const ptrdiff_t fromPlane = from->planeBytes, toPlane = to->planeBytes;
    const bool packed = fromColumn == 6 && toColumn == 6;
    for (int j = 0; j < rows; ++j) {
        const uint8_t* s = from->data + ptrdiff_t(j) * from->rowBytes;
        uint8_t* d = to->data + ptrdiff_t(j) * to->rowBytes;
        int i = 0;
        if (packed) // eight pixels at a time: three runs of eight samples
            for (; i + 8 <= columns; i += 8, s += 48, d += 48)
                for (int k = 0; k < 48; k += 16)
                    conversion::storeLanes<uint16_t>(d + k,
                                                     shift(conversion::loadLanes<uint16_t>(s + k)));
        for (; i < columns; ++i, s += fromColumn, d += toColumn)
            for (int c = 0; c < 3; ++c)
                conversion::store<uint16_t>(d + c * toPlane,
                                            shift(conversion::load<uint16_t>(s + c * fromPlane)));
    }
}

bool runOnWorkingScale(const cPixelBlock& source, cRGB16PixelBlock& image, cProxyComponent& graph,
                       cPixelBlock& destination) {
    if (!graph.readsWithinBorder()) {
        std::unique_ptr<cPixelBlock> working = workingCopy(source);
        if (!working) return false;
        image.assign(*working);
        cBorrowedPixels borrowed{image};
        const cPixelBlock* result = graph.output();
        if (result == nullptr) return false;
        writeFromWorkingScale(*result, destination);
        return true;
    }
    // A graph that works within its border: the active rectangle in bands of rows, each
    // converted (with the border), run through the graph and written back while its rows are
    // still in the processor's cache.
    std::unique_ptr<cPixelBlock> working = emptyWorkingCopy(source);
    if (!working) return false;
    image.assign(*working);
    cBorrowedPixels borrowed{image};
    int border[2] = {0, 0};
    graph.border(border);
    const cRect a = source.activeRect;
    const int step = std::max(source.scale, 1);
    const int band = std::max(kBandRows, 8 * border[1]) * step;
    int converted = a.top - border[1];
    for (int top = a.top; top < a.bottom;) {
        // The last band takes the rest, so that no band is shorter than the others.
        const int bottom = a.bottom - top < 2 * band ? a.bottom : top + band;
        const int end = bottom + border[1];
        convertArea(source, *working,
                    cRect(a.left - border[0], a.right + border[0], converted, end));
        converted = end;
        image.activeRect = cRect(a.left, a.right, top, bottom);
        const cPixelBlock* result = graph.output();
        if (result == nullptr) return false;
        writeFromWorkingScale(*result, destination);
        top = bottom;
    }
    image.activeRect = a;
    return true;
}
