/*
 * Serves the kernel's requests for memory, image facts, pixels, display and colour picking through
 * the filter record of the current host call. Methods fetch the record afresh when they need it,
 * and without one the image queries answer zero, false or null. Pixel access has an order:
 * requestRegion writes the wanted rectangle into the record and has the host advance, and then
 * inputBlock, outputBlock and maskBlock wrap the buffers the record points to. Those blocks get
 * their size from the rectangle and step remembered by the last request.
 */
#include "kernel/PhotoshopHost.h"

#include "gui/Cursor.h"
#include "gui/Window.h"
#include "kernel/CallContext.h"
#include "kernel/HostBuffers.h"
#include "kernel/HostColorConverter.h"
#include "kernel/HostRect.h"
#include "kernel/HostRequest.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

namespace {

// Null without a record, and also when the record itself carries no buffer suite.
const hostapi::BufferProcs* bufferSuite() {
    hostapi::FilterRecord* record = hostFilterRecord();
    return record ? record->bufferProcs : nullptr;
}

hostapi::BufferID idOf(const cHostBuffer* buffer) {
    return reinterpret_cast<hostapi::BufferID>(buffer->id);
}

} // namespace

// Host values of 0 mean that the mode's table decides. For 16-bit RGB with plane bytes 0 and a
// high plane of 2, planeBytes becomes 2 and columnBytes 2 * (2 + 1) = 6. Counting from plane 0
// fits requestRegion, which sets both low planes to 0.
cHostPixelLayout hostPixelLayout(const hostapi::FilterRecord& record, bool input) {
    const int mode = record.imageMode;
    cHostPixelLayout layout;
    layout.planeBytes = input ? record.inPlaneBytes : record.outPlaneBytes;
    if (layout.planeBytes == 0) layout.planeBytes = bytesPerChannel(mode);
    layout.columnBytes = layout.planeBytes * ((input ? record.inHiPlane : record.outHiPlane) + 1);
    // Reached when the table has no channel size, as for mode 2: 0 * 3 gives 0, and the table's 3
    // bytes per pixel are used.
    if (layout.columnBytes == 0) layout.columnBytes = bytesPerPixel(mode);
    return layout;
}

cPhotoshopHost::~cPhotoshopHost() {
    delete converter_;
}

cHostBuffer* cPhotoshopHost::allocateBuffer(int32_t size) {
    auto* buffer = new cHostBuffer;
    hostapi::BufferID id = nullptr;
    // Failure is reported as null and not thrown, which lets cMemoryHandle empty its reserve and
    // ask once more.
    if (hostAllocateBuffer(bufferSuite(), size, &id) == hostapi::kNoError) {
        buffer->id = reinterpret_cast<intptr_t>(id);
        return buffer;
    }
    delete buffer;
    return nullptr;
}

void cPhotoshopHost::freeBuffer(cHostBuffer* buffer) {
    if (buffer == nullptr) return;
    // The host's id is read out of the buffer, so the wrapper can be deleted only afterwards.
    hostFreeBuffer(bufferSuite(), idOf(buffer));
    delete buffer;
}

void* cPhotoshopHost::lockBuffer(cHostBuffer* buffer) {
    return buffer ? hostLockBuffer(bufferSuite(), idOf(buffer), 1) : nullptr;
}

void cPhotoshopHost::unlockBuffer(cHostBuffer* buffer) {
    if (buffer) hostUnlockBuffer(bufferSuite(), idOf(buffer));
}

cColorConverter* cPhotoshopHost::colorConverter(int sourceMode, int destinationMode) {
    // One converter, made on first use, serves every call. A later call changes the modes of the
    // same object, so a pointer obtained earlier follows the new modes.
    if (converter_ == nullptr)
        converter_ = new cHostColorConverter(sourceMode, destinationMode, this, registry_);
    converter_->setModes(sourceMode, destinationMode);
    return converter_;
}

void cPhotoshopHost::setColorCacheRegistry(cColorCacheRegistry* registry) {
    registry_ = registry;
    // Updates a converter that already exists; one made later gets the registry through its
    // constructor.
    if (converter_) converter_->setRegistry(registry);
}

void cPhotoshopHost::filterRect(cRect& out) {
    hostapi::FilterRecord* record = hostFilterRecord();
    out = record ? fromHostRect(record->filterRect) : cRect();
}

int cPhotoshopHost::imageMode() {
    hostapi::FilterRecord* record = hostFilterRecord();
    return record ? record->imageMode : 0;
}

void cPhotoshopHost::imageSize(int& width, int& height) {
    hostapi::FilterRecord* record = hostFilterRecord();
    width = record ? record->imageSize.h : 0;
    height = record ? record->imageSize.v : 0;
}

void cPhotoshopHost::resolution(float& horizontal, float& vertical) {
    hostapi::FilterRecord* record = hostFilterRecord();
    // The record holds 16.16 fixed point: 4718592 / 65536 is 72.
    horizontal = record ? float(record->imageHRes) / 65536.0f : 0.0f;
    vertical = record ? float(record->imageVRes) / 65536.0f : 0.0f;
}

bool cPhotoshopHost::hasMask() {
    hostapi::FilterRecord* record = hostFilterRecord();
    return record && record->haveMask != 0;
}

void cPhotoshopHost::displayPixels(int x, int y, int width, int height, cPixelBlock* block,
                                   cPixelBlock* mask, GUI::cWindow* window) {
    hostapi::FilterRecord* record = hostFilterRecord();
    if (record == nullptr || block == nullptr) return;
    hostapi::PixelMap map{};
    map.version = hostapi::kPixelMapVersion;
    // The bounds run top, left, bottom, right and start at the block's own corner; where it
    // appears is given separately by y and x in the call.
    map.bounds = hostapi::PixelRect{0, 0, height, width};
    map.imageMode = block->mode;
    map.rowBytes = block->rowBytes;
    map.colBytes = block->columnBytes;
    map.planeBytes = block->planeBytes;
    // The map points into the block without copying, so the pixels must stay where they are until
    // displayPixels returns.
    map.baseAddr = block->data;
    hostapi::PixelMask maskRecord{};
    // Needs both a mask in the host's record and one from the caller; otherwise map.masks stays
    // null. Mask samples are one byte apart.
    if (record->haveMask && mask) {
        maskRecord.maskData = mask->data;
        maskRecord.rowBytes = mask->rowBytes;
        maskRecord.colBytes = 1;
        map.masks = &maskRecord;
    }
    void* context = window ? window->surfaceView() : nullptr;
    // The host takes the row before the column, the reverse of this method's parameters.
    if (record->displayPixels) record->displayPixels(&map, &map.bounds, y, x, context);
    // Applied again after the host has had control, as in pickColor and requestRegion.
    GUI::applyCurrentCursor();
}

void cPhotoshopHost::pickColor(int components[3]) {
    hostapi::FilterRecord* record = hostFilterRecord();
    hostapi::ColorServicesInfo info{};
    info.infoSize = hostapi::kColorServicesInfoSize;
    info.selector = hostapi::kColorChoose;
    info.sourceSpace = hostapi::kSpaceRGB;
    info.resultSpace = hostapi::kSpaceRGB;
    for (int i = 0; i < 3; ++i) info.colorComponents[i] = int16_t(components[i]);
    if (record && record->colorServices) record->colorServices(&info);
    // Without colour services the caller gets its own components back, narrowed to 16 bits.
    for (int i = 0; i < 3; ++i) components[i] = info.colorComponents[i];
    GUI::applyCurrentCursor();
}

cPixelBlock* cPhotoshopHost::blockOverHost(uint8_t* data, int32_t rowBytes, int mode,
                                           int32_t planeBytes, int32_t columnBytes) const {
    // The requested rectangle counts reduced pixels while the block's size counts full ones: 100
    // wide at step 4 makes a block 400 wide with scale 4.
    return createPixelBlockOverMemory(data, step_ * requested_.width(), step_ * requested_.height(),
                                      planeBytes, columnBytes, 0, step_, mode, rowBytes, 0, 0);
}

cPixelBlock* cPhotoshopHost::blockOverBuffer(bool input) const {
    hostapi::FilterRecord* record = hostFilterRecord();
    if (record == nullptr) return nullptr;
    // Input and output may differ in plane and row spacing, so each is laid out from its own
    // fields of the record.
    const cHostPixelLayout layout = hostPixelLayout(*record, input);
    return blockOverHost(static_cast<uint8_t*>(input ? record->inData : record->outData),
                         input ? record->inRowBytes : record->outRowBytes, record->imageMode,
                         layout.planeBytes, layout.columnBytes);
}

void cPhotoshopHost::inputBlock(cPixelBlock*& out) {
    out = blockOverBuffer(true);
}

void cPhotoshopHost::outputBlock(cPixelBlock*& out) {
    out = blockOverBuffer(false);
}

void cPhotoshopHost::maskBlock(cPixelBlock*& out) {
    hostapi::FilterRecord* record = hostFilterRecord();
    // The mask has one byte per pixel whatever the image's mode, so hostPixelLayout is not
    // consulted.
    out = record ? blockOverHost(static_cast<uint8_t*>(record->maskData), record->maskRowBytes, 0,
                                 1, 1)
                 : nullptr;
}

void cPhotoshopHost::requestRegion(const cRect& rect, int step) {
    // Remembered before anything can fail, since the block methods size their blocks by these two.
    requested_ = rect;
    step_ = step;
    hostapi::FilterRecord* record = hostFilterRecord();
    // Failure is assumed first, so a missing record or a host without advanceState leaves the
    // request marked as failed.
    requestFailed_ = true;
    if (record == nullptr) return;
    // Output, mask and input share one rectangle, which lets the single requested_ describe all
    // three buffers.
    record->outRect = toHostRect(rect);
    record->maskRect = record->outRect;
    record->inRect = record->maskRect;
    record->inputRate = step * hostapi::kFixedOne;
    record->maskRate = record->inputRate;
    record->outLoPlane = record->inLoPlane = 0;
    // Asks for all planes: an image with 3 gets planes 0 to 2.
    record->outHiPlane = record->inHiPlane = int16_t(record->planes - 1);
    record->inputPadding = record->outputPadding = record->maskPadding = 0;
    // An answer other than what was asked is refused as well: its buffers are not the region's.
    const cHostRequest asked(*record);
    // The comparison runs only once advanceState has succeeded, when the record holds the host's
    // answer. The copy in `asked` has to be taken before that call, or the answer would be
    // compared with itself.
    if (record->advanceState)
        requestFailed_ = record->advanceState() != hostapi::kNoError || !asked.answeredIn(*record);
    GUI::applyCurrentCursor();
}
