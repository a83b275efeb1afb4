#include "kernel/WorkingScale.h"

#include "kernel/FilterComponent.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelLoop.h"
#include "kernel/RGB16PixelBlock.h"
#include "kernel/SampleConversion.h"
#include "kernel/Vectorized.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
// their writing back, and many beside the border, which each band carries over to the next.
constexpr int kBandRows = 64;

// The image block forgets the working copy's pixels whatever happens during the run.
struct cBorrowedPixels {
    cPixelBlock& image;
    ~cBorrowedPixels() { image.detachMemory(); }
};

// Runs of 16-bit samples onto the working scale and back, the conversions of a 16-bit RGB image
// whose pixels lie packed: in loops the compiler vectorises, each sample as convertBlock takes
// it (limited to the width's maximum, then shifted).
TINTORA_VECTOR_CLONES
void samplesToWorking(const uint16_t* __restrict from, uint16_t* __restrict to, std::size_t count) {
    const conversion::Rescale<uint16_t, uint16_t> limit;
    const ToWorking shift;
    for (std::size_t i = 0; i < count; ++i) to[i] = uint16_t(shift(limit(uint32_t(from[i]))));
}

TINTORA_VECTOR_CLONES
void samplesFromWorking(const uint16_t* __restrict from, uint16_t* __restrict to,
                        std::size_t count) {
    const FromWorking shift;
    for (std::size_t i = 0; i < count; ++i) to[i] = uint16_t(shift(uint32_t(from[i])));
}

// A block of 16-bit RGB pixels, three samples and nothing between them.
bool packedRGB16(const cPixelBlock& b) {
    return b.mode == cRGB16PixelBlock::kMode && b.columnBytes == 6 && b.planeBytes == 2 && b.data;
}

bool samplesAligned(const uint8_t* p) {
    return reinterpret_cast<uintptr_t>(p) % alignof(uint16_t) == 0;
}

// f(first sample of the row in a, in b, samples) over the rows both blocks hold, a run of
// samples at a time. A tile's rows lie far apart in a wide image: each run asks for the same
// run of a's next row ahead (Xaltor over a 4000 x 3000 16-bit image: 0.028 s instead of 0.030).
// A host's rows may start at any byte (row bytes need not be even): a run that does not lie on
// whole samples on either side goes through copies that do.
template <class F> void eachPackedRow(const cPixelBlock& a, const cPixelBlock& b, F f) {
    const int columns = std::min(a.columns(), b.columns()), rows = std::min(a.rows(), b.rows());
    if (columns <= 0) return;
    const std::size_t samples = std::size_t(columns) * 3;
    constexpr std::size_t kRun = 512;
    uint16_t in[kRun], out[kRun];
    for (int j = 0; j < rows; ++j) {
        const uint8_t* from = a.data + ptrdiff_t(j) * a.rowBytes;
        uint8_t* to = b.data + ptrdiff_t(j) * b.rowBytes;
        const uint8_t* next = j + 1 < rows ? from + a.rowBytes : nullptr;
        const bool aligned = samplesAligned(from) && samplesAligned(to);
        for (std::size_t k = 0; k < samples; k += kRun) {
            const std::size_t n = std::min(kRun, samples - k);
            if (next)
                for (std::size_t o = 0; o < 2 * n; o += 64) __builtin_prefetch(next + 2 * k + o);
            if (aligned) {
                f(reinterpret_cast<const uint16_t*>(from) + k, reinterpret_cast<uint16_t*>(to) + k,
                  n);
                continue;
            }
            std::memcpy(in, from + 2 * k, 2 * n);
            f(in, out, n);
            std::memcpy(to + 2 * k, out, 2 * n);
        }
    }
}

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

// A locked 16-bit RGB block of the source's step over `data` (the source's data rectangle
// unless told): rows of packed pixels, whatever the source's row stride (a host's tile may lie
// inside a much wider image).
std::unique_ptr<cPixelBlock> emptyWorkingCopy(const cPixelBlock& source, const cRect& data) {
    std::unique_ptr<cPixelBlock> working(
        createPixelBlockOnRects(data, source.activeRect, 2, bytesPerPixel(cRGB16PixelBlock::kMode),
                                source.scale, cRGB16PixelBlock::kMode, 0));
    if (working) working->lockMemory();
    return working;
}
std::unique_ptr<cPixelBlock> emptyWorkingCopy(const cPixelBlock& source) {
    return emptyWorkingCopy(source, source.dataRect);
}

// The stored lines (columns or rows) `first` up to `end` on which image coordinates `from` to
// `to` fall, for `count` lines a step apart from `origin` on, with one more line on each side.
void storedLines(int from, int to, int origin, int step, int count, int& first, int& end) {
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((b - 1 - a) / b); };
    first = std::clamp(floorDiv(from - origin, step) - 1, 0, count);
    end = std::clamp(floorDiv(to - origin + step - 1, step) + 1, first, count);
}

// The stored columns `left` up to `right` of the stored rows `top` up to `bottom` (counted from
// the source's data rectangle), from the source into its working copy at the same coordinates.
void convertStored(const cPixelBlock& source, cPixelBlock& working, int left, int right, int top,
                   int bottom) {
    if (left >= right || top >= bottom) return;
    const cRect& d = source.dataRect;
    const int s = source.scale;
    // The stored pixels in both blocks, as blocks of their own.
    const int x = d.left + left * s, y = d.top + top * s;
    const int width = (right - left) * s, height = (bottom - top) * s;
    std::unique_ptr<cPixelBlock> from(source.subBlock(x, y, width, height));
    std::unique_ptr<cPixelBlock> to(working.subBlock(x, y, width, height));
    if (!from || !to) return;
    if (packedRGB16(*from) && packedRGB16(*to))
        eachPackedRow(*from, *to, samplesToWorking);
    else
        conversion::convertBlock(*from, *to, conversion::Unchanged(), ToWorking());
}

// The stored pixels of `area` and one more column and row on each side, from the source into
// its working copy.
void convertArea(const cPixelBlock& source, cPixelBlock& working, const cRect& area) {
    if (!hasPixels(source)) return;
    const cRect& d = source.dataRect;
    int left, right, top, bottom;
    storedLines(area.left, area.right, d.left, source.scale, source.columns(), left, right);
    storedLines(area.top, area.bottom, d.top, source.scale, source.rows(), top, bottom);
    convertStored(source, working, left, right, top, bottom);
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
    if (packedRGB16(*from) && packedRGB16(*to)) {
        eachPackedRow(*from, *to, samplesFromWorking);
        return;
    }
    const FromWorking shift;
    const ptrdiff_t fromColumn = from->columnBytes, toColumn = to->columnBytes;
    const ptrdiff_t fromPlane = from->planeBytes, toPlane = to->planeBytes;
    for (int j = 0; j < rows; ++j) {
        const uint8_t* s = from->data + ptrdiff_t(j) * from->rowBytes;
        uint8_t* d = to->data + ptrdiff_t(j) * to->rowBytes;
        for (int i = 0; i < columns; ++i, s += fromColumn, d += toColumn)
            for (int c = 0; c < 3; ++c)
                conversion::store<uint16_t>(d + c * toPlane,
                                            shift(conversion::load<uint16_t>(s + c * fromPlane)));
    }
}

namespace {

// The whole source converted at once, for a graph that may read anywhere in it.
bool runWholeOnWorkingScale(const cPixelBlock& source, cRGB16PixelBlock& image,
                            cProxyComponent& graph, cPixelBlock& destination) {
    std::unique_ptr<cPixelBlock> working = workingCopy(source);
    if (!working) return false;
    image.assign(*working);
    cBorrowedPixels borrowed{image};
    const cPixelBlock* result = graph.output();
    if (result == nullptr) return false;
    writeFromWorkingScale(*result, destination);
    return true;
}

} // namespace

bool runOnWorkingScale(const cPixelBlock& source, cRGB16PixelBlock& image, cProxyComponent& graph,
                       cPixelBlock& destination) {
    if (!graph.readsWithinBorder() || !hasPixels(source))
        return runWholeOnWorkingScale(source, image, graph, destination);
    // A graph that works within its border: the active rectangle in bands of rows, each
    // converted with its border into a working block of the band's rows, run through the graph
    // and written back while its rows are still in the processor's cache. One block of the
    // tallest band's rows serves every band, and the graph's blocks are band-sized too: blocks
    // of the whole tile would be fresh memory, whose page faults cost more than the work on it.
    int border[2] = {0, 0};
    graph.border(border);
    const cRect a = source.activeRect;
    const cRect& d = source.dataRect;
    const int step = source.scale;
    const int band = std::max(kBandRows, 8 * border[1]) * step;
    struct cBand {
        int top, bottom; // of the active rows, image coordinates
        int first, end;  // the stored rows converted for it
    };
    std::vector<cBand> bands;
    int tallest = 0;
    for (int top = a.top; top < a.bottom;) {
        // The last band takes the rest, so that no band is shorter than the others.
        const int bottom = a.bottom - top < 2 * band ? a.bottom : top + band;
        cBand b{top, bottom, 0, 0};
        storedLines(top - border[1], bottom + border[1], d.top, step, source.rows(), b.first,
                    b.end);
        tallest = std::max(tallest, b.end - b.first);
        bands.push_back(b);
        top = bottom;
    }
    int left, right;
    storedLines(a.left - border[0], a.right + border[0], d.left, step, source.columns(), left,
                right);
    std::unique_ptr<cPixelBlock> working =
        emptyWorkingCopy(source, cRect(d.left, d.right, d.top, d.top + tallest * step));
    if (!working) return false;
    cBorrowedPixels borrowed{image};
    int heldFirst = 0, heldEnd = 0; // the stored rows the working block holds
    for (const cBand& b : bands) {
        // The rows this band shares with the last one move to the top of the block as they were
        // converted: the destination may be the source, whose rows above are written by now.
        const int carried = std::max(heldEnd - b.first, 0);
        if (carried > 0)
            std::memmove(working->data,
                         working->data + ptrdiff_t(b.first - heldFirst) * working->rowBytes,
                         std::size_t(carried) * std::size_t(working->rowBytes));
        working->dataRect = cRect(d.left, d.right, d.top + b.first * step, d.top + b.end * step);
        convertStored(source, *working, left, right, b.first + carried, b.end);
        heldFirst = b.first;
        heldEnd = b.end;
        image.assign(*working);
        image.activeRect = cRect(a.left, a.right, b.top, b.bottom);
        const cPixelBlock* result = graph.output();
        if (result == nullptr) return false;
        writeFromWorkingScale(*result, destination);
    }
    image.dataRect = d;
    image.activeRect = a;
    return true;
}
