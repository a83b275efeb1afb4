// Copies, conversions between modes and sample widths, sub-blocks and enlargement.
#include "foundation/Exception.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

#include <algorithm>
#include <cstring>

namespace {
const char* const kSource = "kernel\\src\\PixelBlock";

[[noreturn]] void fail(const char* message, int line) {
    throw new ZAN_STD::cMessageException(message, line, kSource);
}

bool rgbLike(int mode) {
    return mode == ImageMode::kRGB || mode == ImageMode::kRGB16 || mode == ImageMode::kInt32;
}
bool gray(int mode) {
    return mode == ImageMode::kGray || mode == ImageMode::kGray16;
}

// Channels a conversion moves for a mode; 0 for the modes without a sample width.
int movedChannels(int mode) {
    const int bpc = bytesPerChannel(mode);
    return bpc ? bytesPerPixel(mode) / bpc : 0;
}

template <class T> uint32_t load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return uint32_t(v);
}
template <class T> void store(uint8_t* p, uint32_t v) {
    const T t = T(v);
    std::memcpy(p, &t, sizeof t);
}

template <class T> struct Width;
template <> struct Width<uint8_t> {
    static constexpr uint32_t max = 255;
    static constexpr int shift = 0;
};
template <> struct Width<uint16_t> {
    static constexpr uint32_t max = 32767;
    static constexpr int shift = 7;
};
template <> struct Width<uint32_t> {
    static constexpr uint32_t max = 65535;
    static constexpr int shift = 8;
};

// One routine per pair of sample widths; samples are read unsigned, so a negative 32-bit
// sample counts as above the maximum. Runs over the smaller of the two stored sizes.
template <class S, class D> void convertSamples(const cPixelBlock& src, cPixelBlock& dst) {
    constexpr uint32_t M = Width<S>::max;
    constexpr int a = Width<S>::shift;
    constexpr int b = Width<D>::shift;
    constexpr bool widening = sizeof(D) > sizeof(S);
    auto f = [](uint32_t v) -> uint32_t {
        v = v < M ? v : M;
        return widening ? v << (b - a) : v >> (a - b);
    };
    const int cols = std::min(src.columns(), dst.columns());
    const int rows = std::min(src.rows(), dst.rows());
    if (cols <= 0 || rows <= 0 || !src.data || !dst.data) return;
    const int sm = src.mode, dm = dst.mode;
    const ptrdiff_t spb = src.planeBytes, dpb = dst.planeBytes;

    cColorConverter* converter = nullptr;
    int16_t* comps = nullptr;
    const int srcChannels = std::min(movedChannels(sm), 4);
    const int dstChannels = std::min(movedChannels(dm), 4);
    const bool direct = ((rgbLike(sm) || gray(sm)) && rgbLike(dm)) || (rgbLike(sm) && gray(dm));
    if (!direct) {
        cHost* host = kernelHost();
        if (!host || srcChannels == 0 || dstChannels == 0) return;
        converter = host->colorConverter(sm, dm);
        if (!converter) return;
        comps = converter->components();
    }
    for (int j = 0; j < rows; ++j) {
        const uint8_t* s = src.data + ptrdiff_t(j) * src.rowBytes;
        uint8_t* d = dst.data + ptrdiff_t(j) * dst.rowBytes;
        for (int i = 0; i < cols; ++i, s += src.columnBytes, d += dst.columnBytes) {
            if (rgbLike(sm) && rgbLike(dm)) {
                for (int c = 0; c < 3; ++c) store<D>(d + c * dpb, f(load<S>(s + c * spb)));
            } else if (gray(dm) && rgbLike(sm)) {
                store<D>(d, f(load<S>(s)));
            } else if (gray(sm) && rgbLike(dm)) {
                const uint32_t v = f(load<S>(s));
                for (int c = 0; c < 3; ++c) store<D>(d + c * dpb, v);
            } else {
                for (int k = 0; k < srcChannels; ++k)
                    comps[k] = int16_t(std::min<uint32_t>(load<S>(s + k * spb), M) >> a);
                converter->convert();
                for (int k = 0; k < dstChannels; ++k) {
                    uint32_t r = uint32_t(uint16_t(comps[k])) << b;
                    if (!widening) r = std::min<uint32_t>(r, M);
                    store<D>(d + k * dpb, r);
                }
            }
        }
    }
}

template <class S> void convertFrom(const cPixelBlock& src, cPixelBlock& dst) {
    switch (dst.planeBytes) {
    case 1:
        convertSamples<S, uint8_t>(src, dst);
        break;
    case 2:
        convertSamples<S, uint16_t>(src, dst);
        break;
    case 4:
        convertSamples<S, uint32_t>(src, dst);
        break;
    default:
        break;
    }
}
} // namespace

void cPixelBlock::convertTo(cPixelBlock* destination) const {
    switch (planeBytes) {
    case 1:
        convertFrom<uint8_t>(*this, *destination);
        break;
    case 2:
        convertFrom<uint16_t>(*this, *destination);
        break;
    case 4:
        convertFrom<uint32_t>(*this, *destination);
        break;
    default:
        break;
    }
}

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

cPixelBlock* cPixelBlock::clone() const {
    return new cPixelBlock(mode, *this, true);
}

cPixelBlock* cPixelBlock::convertedCopy(int newMode) const {
    return createPixelBlockInMode(newMode, *this, true);
}

cPixelBlock* cPixelBlock::emptyCopyInMode(int newMode) const {
    return createPixelBlockInMode(newMode, *this, false);
}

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
    if (data && scale >= 1 && width > 0 && height > 0)
        at = data + ptrdiff_t(l / scale) * columnBytes + ptrdiff_t(o / scale) * rowBytes;
    cPixelBlock* b = createPixelBlockOverMemory(at, width, height, planeBytes, columnBytes, 0,
                                                scale, mode, rowBytes, 0, 0);
    return b;
}

cPixelBlock* cPixelBlock::subBlockOfRanges(uint32_t xRange, uint32_t yRange) const {
    const int xs = int16_t(xRange & 0xFFFF), xe = int16_t(xRange >> 16);
    const int ys = int16_t(yRange & 0xFFFF), ye = int16_t(yRange >> 16);
    return subBlock(xs, ys, xe - xs, ye - ys);
}

void cPixelBlock::copyRect(cPixelBlock* destination, int dx, int dy, int sx, int sy,
                           uint32_t xRange, uint32_t yRange) {
    const int w = int16_t(xRange >> 16) - int16_t(xRange & 0xFFFF);
    const int h = int16_t(yRange >> 16) - int16_t(yRange & 0xFFFF);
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
        for (int k = 1; k < factor; ++k) std::memcpy(first + k * d.rowBytes, first, rowLength);
    }
}
