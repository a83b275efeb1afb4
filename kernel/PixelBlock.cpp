/*
 * Manages a pixel block's geometry, memory and text form, and keeps the host pointer for the
 * kernel. A block sits on a cMemoryHandle it allocates, or on memory of the caller. Its own handle
 * starts unlocked, and data stays null until lockMemory. Stored columns and rows are counted in
 * steps of scale, and cursor turns image coordinates into addresses through columnBytes and
 * rowBytes. The member list built by describe serves change tracking, serialize and parse alike.
 */
#include "kernel/PixelBlock.h"

#include "foundation/Exception.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"
#include "kernel/MemoryHandle.h"
#include "kernel/ProcessNode.h"
#include "kernel/Random.h"

#include <algorithm>
#include <cstring>

namespace {
cHost* gKernelHost = nullptr;
const char* const kSource = "kernel\\src\\PixelBlock";

// Largest pixel memory a block asks for; beyond it the geometry is not believed.
constexpr int64_t kMaxBlockBytes = int64_t(1) << 30;
} // namespace

void setKernelHost(cHost* host) {
    cMemoryHandle::setHost(host);
    gKernelHost = host;
    Random::seedFromClock();
}

cHost* kernelHost() {
    return gKernelHost;
}

// The exception is thrown as a pointer to a heap object, so handlers must catch a pointer, not a
// reference.
void cPixelBlock::unsupported(int line) {
    throw new ZAN_STD::cMessageException("Operation not supported", line, kSource);
}

cPixelBlock::cPixelBlock() {
    resetDescription();
}

cPixelBlock::cPixelBlock(const cRect& data, const cRect& active, int planeBytes, int columnBytes,
                         int scale, int mode, int rowBytes)
    : dataRect(data), activeRect(active), scale(scale), mode(int16_t(mode)), planeBytes(planeBytes),
      columnBytes(columnBytes), rowBytes(rowBytes) {
    // The member has to change, not the parameter that hides it, because allocateOwnMemory reads
    // the member. Width 100 at scale 2 with 3 column bytes gives 50 * 3 = 150.
    if (this->rowBytes == 0) this->rowBytes = columnBytes * columns();
    allocateOwnMemory();
    resetDescription();
}

cPixelBlock::cPixelBlock(int width, int height, int planeBytes, int columnBytes, int border,
                         int scale, int mode, int rowBytes, int x, int y)
    : cPixelBlock(cRect(x, x + width, y, y + height),
                  cRect(x + border, x + width - border, y + border, y + height - border),
                  planeBytes, columnBytes, scale, mode, rowBytes) {}

// The handle member stays null, which marks the memory as the caller's: the destructor frees
// nothing and lockMemory leaves data alone. A rowBytes of 0 is kept as given, not computed.
cPixelBlock::cPixelBlock(uint8_t* memory, const cRect& data, const cRect& active, int planeBytes,
                         int columnBytes, int scale, int mode, int rowBytes)
    : dataRect(data), activeRect(active), scale(scale), mode(int16_t(mode)), data(memory),
      planeBytes(planeBytes), columnBytes(columnBytes), rowBytes(rowBytes) {
    resetDescription();
}

cPixelBlock::cPixelBlock(uint8_t* memory, int width, int height, int planeBytes, int columnBytes,
                         int border, int scale, int mode, int rowBytes, int x, int y)
    : cPixelBlock(memory, cRect(x, x + width, y, y + height),
                  cRect(x + border, x + width - border, y + border, y + height - border),
                  planeBytes, columnBytes, scale, mode, rowBytes) {}

cPixelBlock::cPixelBlock(int newMode, const cPixelBlock& source, bool copyPixels)
    : dataRect(source.dataRect), activeRect(source.activeRect), scale(source.scale),
      mode(int16_t(newMode)) {
    // The same mode keeps the source's strides, row padding included. Another mode may differ in
    // sample width or channels, so its layout is computed afresh with tightly packed rows.
    if (newMode == source.mode) {
        planeBytes = source.planeBytes;
        columnBytes = source.columnBytes;
        rowBytes = source.rowBytes;
    } else {
        planeBytes = bytesPerChannel(newMode);
        columnBytes = bytesPerPixel(newMode);
        rowBytes = columnBytes * columns();
    }
    allocateOwnMemory();
    // The copies below write through data, which is null until this lock. The address ends with
    // the unlock after them, so data is cleared and the caller must lock again.
    lockMemory();
    if (copyPixels) {
        if (newMode == source.mode)
            source.copyTo(this);
        else
            source.convertTo(this);
    }
    memory->unlock();
    data = nullptr;
    resetDescription();
}

cPixelBlock::~cPixelBlock() {
    if (memory) {
        data = nullptr;
        memory->unlock();
        delete memory;
        memory = nullptr;
    }
}

// A default block has scale 0; the test avoids dividing by it and makes the block count as empty.
// An incomplete last step is dropped: width 101 at scale 2 stores 50 columns.
int cPixelBlock::columns() const {
    return scale >= 1 ? dataRect.width() / scale : 0;
}

int cPixelBlock::rows() const {
    return scale >= 1 ? dataRect.height() / scale : 0;
}

// memoryBytes(rowBytes * rows); the memory starts unlocked.
void cPixelBlock::allocateOwnMemory() {
    data = nullptr;
    // The 64-bit product keeps huge geometry from wrapping into a small size. With n at most 2^30,
    // memoryBytes adds no more than 3, so the cast to int32_t loses nothing.
    const int64_t n = int64_t(rowBytes) * std::max(rows(), 0);
    if (n < 0 || n > kMaxBlockBytes)
        throw new KERNEL::cMEMException("could not allocate mem handle", 18, "kernel\\src\\Memory");
    memory = new cMemoryHandle(int32_t(memoryBytes(n)));
}

void cPixelBlock::lockMemory() {
    if (memory && !memory->isLocked()) data = static_cast<uint8_t*>(memory->lock());
}

// Frees nothing. It makes an alias filled by copyDescriptor let go of the handle, which both
// destructors would otherwise delete.
void cPixelBlock::detachMemory() {
    data = nullptr;
    memory = nullptr;
}

void cPixelBlock::moveTo(int x, int y) {
    const int insetX = activeRect.left - dataRect.left;
    const int insetY = activeRect.top - dataRect.top;
    dataRect = cRect(x, x + dataRect.width(), y, y + dataRect.height());
    activeRect = cRect(dataRect.left + insetX, dataRect.right - insetX, dataRect.top + insetY,
                       dataRect.bottom - insetY);
}

cRect cPixelBlock::expandActive(int marginX, int marginY, int applied[4]) {
    const cRect previous = activeRect;
    // Each side grows by the margin or by the room left in the data rectangle, whichever is less.
    // With data 0..100, active 10..98 and marginX 5, left grows by 5 and right by 2, giving
    // 5..100.
    const int l = std::max(0, std::min(marginX, activeRect.left - dataRect.left));
    const int r = std::max(0, std::min(marginX, dataRect.right - activeRect.right));
    const int t = std::max(0, std::min(marginY, activeRect.top - dataRect.top));
    const int b = std::max(0, std::min(marginY, dataRect.bottom - activeRect.bottom));
    activeRect =
        cRect(activeRect.left - l, activeRect.right + r, activeRect.top - t, activeRect.bottom + b);
    if (applied) {
        applied[0] = l;
        applied[1] = r;
        applied[2] = t;
        applied[3] = b;
    }
    return previous;
}

// The amounts are not limited here, unlike in expandActive. Passing the four values from its
// applied array, in the same order, undoes that growth.
cRect cPixelBlock::shrinkActive(int left, int right, int top, int bottom) {
    const cRect previous = activeRect;
    activeRect = cRect(activeRect.left + left, activeRect.right - right, activeRect.top + top,
                       activeRect.bottom - bottom);
    return previous;
}

// Works in stored coordinates, one per step of scale. A position outside the block moves to the
// nearest edge pixel, and the distance is kept in the Before and After counts, so channel0 points
// into the block's pixels or into the scratch pixel.
cPixelCursor& cPixelBlock::cursor(cPixelCursor& c, int x, int y) const {
    c = cPixelCursor();
    const int s = scale;
    int l = 0, r = 0, t = 0, b = 0;
    if (s >= 1) {
        // With dataRect 1..10 at scale 2, l is 0 and 4 columns are stored. Dividing the right edge
        // alone would give 5, so r is held to l + columns(), which is 4.
        l = dataRect.left / s;
        t = dataRect.top / s;
        // Never past the stored pixels, also for rectangles that do not start on the step.
        r = std::min(dataRect.right / s, l + columns());
        b = std::min(dataRect.bottom / s, t + rows());
    }
    if (!data || r <= l || b <= t) {
        // Nothing to address: read zeros from a scratch pixel, and let writes land there.
        static thread_local uint8_t scratch[64];
        // Cleared at each use, because an earlier caller may have written into it.
        std::memset(scratch, 0, sizeof scratch);
        c.channel0 = scratch;
        c.channel1 = scratch + std::clamp(planeBytes, 0, 4);
        c.channel2 = c.channel1 + std::clamp(planeBytes, 0, 4);
        c.columnsLeft = c.rowsLeft = 1;
        return c;
    }
    int xs = cPixelCursor::storedCoordinate(x, s);
    int ys = cPixelCursor::storedCoordinate(y, s);
    // With stored columns 0..9, r is 10: xs 12 gives columnsAfter 3 and becomes 9, while xs -3
    // gives columnsBefore 3 and becomes 0. Rows work the same way.
    if (xs < l) {
        c.columnsBefore = l - xs;
        xs = l;
    } else if (xs >= r) {
        c.columnsAfter = xs - r + 1;
        xs = r - 1;
    }
    if (ys < t) {
        c.rowsBefore = t - ys;
        ys = t;
    } else if (ys >= b) {
        c.rowsAfter = ys - b + 1;
        ys = b - 1;
    }
    c.x = xs - l;
    c.y = ys - t;
    c.columnsLeft = r - xs;
    c.rowsLeft = b - ys;
    c.columnBytes = columnBytes;
    c.rowBytes = rowBytes;
    c.channel0 = data + ptrdiff_t(c.y) * rowBytes + ptrdiff_t(c.x) * columnBytes;
    c.channel1 = c.channel0 + planeBytes;
    c.channel2 = c.channel1 + planeBytes;
    return c;
}

void cPixelBlock::registerParameters(cProcessNode* node) {
    node->watchInt(&scale, nullptr);
    node->watchShort(&mode);
    node->watchInt(&rowBytes, nullptr);
    node->watchInt(&columnBytes, nullptr);
    node->watchInt(&planeBytes, nullptr);
    node->watchRect(&activeRect);
    node->watchRect(&dataRect);
}

cProcessNode* cPixelBlock::makeSourceNode() {
    return new cSourceNode(this);
}

// Writing and reading both bind the members through this list, which keeps their order equal. The
// pixels are added after it by the callers, since their size follows from the geometry.
void cPixelBlock::describe(cValueSet& set) {
    set.addInt(&columnBytes);
    set.addInt(&planeBytes);
    set.addBinary(&mode, sizeof mode);
    set.addInt(&rowBytes);
    set.addInt(&scale);
    set.addBinary(&dataRect, sizeof dataRect);
    set.addBinary(&activeRect, sizeof activeRect);
}

// When a constructor calls this, the virtual describe resolves to the class under construction, so
// an override in a derived class is not reached yet.
void cPixelBlock::resetDescription() {
    description = std::make_unique<cValueSet>();
    describe(*description);
}

// ---- value text -------------------------------------------------------------------------------

namespace {
int32_t pixelBytes(const cPixelBlock& b) {
    return b.rowBytes * std::max(b.rows(), 0);
}
} // namespace

// Leaves own memory locked. The pixels go into a local set only, so description, and with it
// changed(), does not cover them. textSize must bind the same entries.
void cPixelBlock::serialize(char* buffer, char*& position, int32_t& index) {
    lockMemory();
    cValueSet set;
    describe(set);
    set.addBinary(data, data ? size_t(pixelBytes(*this)) : 0);
    set.serialize(buffer, position, index);
}

int32_t cPixelBlock::textSize() {
    lockMemory();
    cValueSet set;
    describe(set);
    set.addBinary(data, data ? size_t(pixelBytes(*this)) : 0);
    return set.textSize();
}

// Geometry read from outside text is believed only when every cursor and copy stays inside
// the memory it describes.
bool cPixelBlock::plausibleGeometry() const {
    if (scale < 1 || dataRect.width() < 0 || dataRect.height() < 0) return false;
    if (fixedMode() >= 0 && (mode != fixedMode() || planeBytes != bytesPerChannel(mode)))
        return false;
    if (planeBytes != 1 && planeBytes != 2 && planeBytes != 4) return false;
    // Takes the larger of the two channel counts, at least 1, and skips the division when the
    // sample width is 0. Three 1-byte channels need columnBytes of at least 3, and 50 such columns
    // need rowBytes of at least 150.
    const int bpc = bytesPerChannel(mode);
    const int channels = std::max({channelCount(mode), bpc ? bytesPerPixel(mode) / bpc : 0, 1});
    if (columnBytes < planeBytes * channels || rowBytes < 0) return false;
    if (int64_t(columnBytes) * columns() > rowBytes) return false;
    return int64_t(rowBytes) * rows() <= kMaxBlockBytes;
}

// Reads the text twice from the same place, since the pixel size is known only after the geometry.
// The first pass works on copies of position and index; the second reads geometry and pixels and
// moves the caller's own. Memory held before is released first, and new memory is left unlocked.
void cPixelBlock::parse(const char* text, const char*& position, int32_t& index) {
    if (memory) {
        data = nullptr;
        memory->unlock();
        delete memory;
        memory = nullptr;
    }
    data = nullptr;
    cValueSet set;
    describe(set);
    {
        const char* p = position;
        int32_t i = index;
        set.parse(text, p, i);
    }
    const bool plausible = plausibleGeometry();
    if (plausible) {
        allocateOwnMemory();
        lockMemory();
    } else {
        // A damaged text leaves an empty block; its pixels are read past, not stored.
        dataRect = activeRect = cRect();
    }
    static uint8_t discard[1];
    set.addBinary(plausible ? data : discard, plausible ? size_t(pixelBytes(*this)) : 0);
    set.parse(text, position, index);
    // The second pass has written the rejected rectangles back through the bound addresses, so
    // they are emptied once more.
    if (!plausible) dataRect = activeRect = cRect();
    if (memory) {
        memory->unlock();
        data = nullptr;
    }
}

// ---- operations no class implements here ------------------------------------------------------

cPixelBlock* cPixelBlock::scaleDown(uint32_t) {
    // No return value is needed because unsupported is [[noreturn]]. Each body passes its own
    // __LINE__, so the line in the exception tells which operation was called.
    unsupported(__LINE__);
}
void cPixelBlock::invert(cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::toGray(cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::emphasizeChannel(int, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::addNoise(int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::addGaussianNoise(int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::diffuse(int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::median(int, int, int, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::rankFilter(int, int, int, int, int, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::gaussianBlur(double, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::multiScaleBlur(float, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::boxBlur(float, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::blur(double, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::blurChannel(double, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::unsharpMask(int, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::highPass(int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::findEdges(cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::findEdgesGray(cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::emboss(float, float, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::embossGray(float, float, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::relief(float, float, int, cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
// The other short forms forward to their full form with margins 0. This one throws by itself, so
// overriding the full form does not change it.
void cPixelBlock::spareOperation(cPixelBlock*) {
    unsupported(__LINE__);
}
void cPixelBlock::spareOperation(cPixelBlock*, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::fill(int, int, int) {
    unsupported(__LINE__);
}
void cPixelBlock::shiftLeft(int) {
    unsupported(__LINE__);
}
void cPixelBlock::shiftRight(int) {
    unsupported(__LINE__);
}
