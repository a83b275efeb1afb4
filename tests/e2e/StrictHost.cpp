/*
 * Drives a filter plug-in's entry point in-process as a host would, handing it callback tables
 * whose handles and buffers are tracked in process-wide sets, so that a foreign handle or buffer
 * is noticed. A Document fills the plug-in's record, then run() goes through prepare, start,
 * continue while rectangles are requested, and finish. After a successful start or continue,
 * call() first copies the delivered output buffer into the image and then answers the next request
 * with new buffers. Parameters travel as text handles, from the constructor through the read procs
 * and from the write procs to the text recorded at finish.
 */
#include "StrictHost.h"
#include "host/ColorEngine.h"
#include "plugin/ParameterReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace stricthost {

namespace {

using hostapi::HostHandle;

// A handle points at its block's data pointer, as the interface says of the host's handles.
struct Block {
    // Must stay the first member: the plug-in dereferences the handle itself to reach the data, so
    // the block's address has to be the address of this pointer.
    void* data;
    int32_t size;
    bool locked;
};

// Blocks from newHandle until disposeHandle, shared by all documents in the process. A static
// inside a function exists by the first call, whatever the order of other static objects.
std::set<Block*>& blocks() {
    static std::set<Block*> all;
    return all;
}

std::set<void*>& buffers() {
    static std::set<void*> all;
    return all;
}

// One byte at least, so that an empty block still has an address to lock.
void* blockMemory(int32_t size) {
    return std::calloc(std::size_t(std::max<int32_t>(size, 1)), 1);
}

// Looks the address up without dereferencing it, so a handle from elsewhere gives null rather than
// a read of foreign memory.
Block* blockOf(HostHandle handle) {
    auto* block = reinterpret_cast<Block*>(handle);
    return blocks().count(block) != 0 ? block : nullptr;
}

HostHandle newHandle(int32_t size) {
    if (size < 0) return nullptr;
    auto* block = new Block{blockMemory(size), size, false};
    blocks().insert(block);
    return reinterpret_cast<HostHandle>(block);
}

// Stores the bytes without a terminating zero; the block's size is the text's length, which is why
// textOf bounds its scan by that size.
HostHandle newText(const std::string& text) {
    HostHandle handle = newHandle(int32_t(text.size()));
    std::memcpy(reinterpret_cast<Block*>(handle)->data, text.data(), text.size());
    return handle;
}

// Reads up to the first zero byte or the block's end, whichever comes first: a block of 8 holding
// "abc" and zeros gives "abc". An unknown handle gives an empty string.
std::string textOf(HostHandle handle) {
    const Block* block = blockOf(handle);
    if (block == nullptr) return std::string();
    const char* data = static_cast<const char*>(block->data);
    return std::string(data, strnlen(data, std::size_t(block->size)));
}

// Reports an unknown handle as a test failure and frees nothing. For a known one the set entry
// goes along with the block, so a second disposal is no longer found there.
void disposeHandle(HostHandle handle) {
    Block* block = blockOf(handle);
    if (block == nullptr) {
        ADD_FAILURE() << "the plug-in disposed a handle the host never made";
        return;
    }
    std::free(block->data);
    blocks().erase(block);
    delete block;
}

int32_t handleSize(HostHandle handle) {
    const Block* block = blockOf(handle);
    return block ? block->size : -1;
}

// A locked block cannot grow in place here; an unlocked one moves.
int16_t setHandleSize(HostHandle handle, int32_t size) {
    Block* block = blockOf(handle);
    // Resizing replaces the memory, which would leave a locked pointer dangling, so a locked block
    // is refused.
    if (block == nullptr || block->locked || size < 0) return hostapi::kParameterError;
    void* fresh = blockMemory(size);
    // Copies the smaller of both sizes: growing 4 to 8 keeps 4 bytes and leaves the other 4 zero
    // from calloc, shrinking 8 to 4 keeps the first 4. The minimum of 1 matches the byte
    // blockMemory gives an empty block.
    std::memcpy(fresh, block->data, std::size_t(std::max(std::min(size, block->size), 1)));
    std::free(block->data);
    block->data = fresh;
    block->size = size;
    return hostapi::kNoError;
}

// Locks are a flag, not a count: a single unlock releases the block however often it was locked.
void* lockStill(HostHandle handle, uint8_t) {
    Block* block = blockOf(handle);
    if (block == nullptr) return nullptr;
    block->locked = true;
    return block->data;
}

// Copies an unlocked block to new memory and frees the old before locking it.
void* lockMoving(HostHandle handle, uint8_t moveHigh) {
    Block* block = blockOf(handle);
    // A block already locked keeps its address, since the plug-in may still be using the pointer.
    // Otherwise each lock moves it, so a pointer kept from before the unlock refers to freed
    // memory.
    if (block && !block->locked) {
        void* fresh = blockMemory(block->size);
        std::memcpy(fresh, block->data, std::size_t(std::max<int32_t>(block->size, 1)));
        std::free(block->data);
        block->data = fresh;
    }
    return lockStill(handle, moveHigh);
}

void unlockHandle(HostHandle handle) {
    if (Block* block = blockOf(handle)) block->locked = false;
}

// Reports a constant 1 GiB for handles and buffers alike, whatever has been allocated.
int32_t space() {
    return 1 << 30;
}

hostapi::HandleProcs stillHandles = {hostapi::kHandleProcsVersion,
                                     hostapi::kHandleProcsCount,
                                     newHandle,
                                     disposeHandle,
                                     handleSize,
                                     setHandleSize,
                                     lockStill,
                                     unlockHandle,
                                     space};
hostapi::HandleProcs movingHandles = {hostapi::kHandleProcsVersion,
                                      hostapi::kHandleProcsCount,
                                      newHandle,
                                      disposeHandle,
                                      handleSize,
                                      setHandleSize,
                                      lockMoving,
                                      unlockHandle,
                                      space};

// Buffers of exactly the size asked: one byte beyond is outside the allocation.
int16_t allocateBuffer(int32_t size, hostapi::BufferID* id) {
    if (size < 0) return hostapi::kParameterError;
    // The memory is not cleared, unlike a handle's, so a plug-in cannot count on zeros here. Size
    // 0 still takes one byte, which gives the buffer an address of its own to serve as its ID.
    void* memory = std::malloc(std::size_t(std::max<int32_t>(size, 1)));
    if (memory == nullptr) return hostapi::kOutOfMemory;
    buffers().insert(memory);
    *id = static_cast<hostapi::BufferID>(memory);
    return hostapi::kNoError;
}

void* lockBuffer(hostapi::BufferID id, uint8_t) {
    return buffers().count(id) != 0 ? static_cast<void*>(id) : nullptr;
}

// Nothing to undo: buffers do not move, and lockBuffer keeps no lock state.
void unlockBuffer(hostapi::BufferID) {}

void freeBuffer(hostapi::BufferID id) {
    if (buffers().erase(id) == 0) {
        ADD_FAILURE() << "the plug-in freed a buffer the host never made";
        return;
    }
    std::free(id);
}

hostapi::BufferProcs bufferSuite = {hostapi::kBufferProcsVersion,
                                    hostapi::kBufferProcsCount,
                                    allocateBuffer,
                                    lockBuffer,
                                    unlockBuffer,
                                    freeBuffer,
                                    space};

// The token is built from a copy of the descriptor's text, and an unknown handle gives no token.
hostapi::ReadToken openRead(HostHandle descriptor, const uint32_t*) {
    if (blockOf(descriptor) == nullptr) return nullptr;
    return testhost::openParameterReading(textOf(descriptor));
}

int16_t getText(hostapi::ReadToken token, HostHandle* text) {
    *text = newText(testhost::parameterText(token));
    return hostapi::kNoError;
}

// The token is a heap string that putText fills and closeWrite deletes, so each opened token needs
// its closeWrite.
hostapi::WriteToken openWrite() {
    return reinterpret_cast<hostapi::WriteToken>(new std::string);
}

// Only the text under "par1" is kept, a later one replacing an earlier. The handle is consumed
// under other keys too, but an unknown handle is refused and left alone.
int16_t putText(hostapi::WriteToken token, uint32_t key, HostHandle text) {
    if (blockOf(text) == nullptr) return hostapi::kParameterError;
    if (key == hostapi::fourCharCode("par1")) *reinterpret_cast<std::string*>(token) = textOf(text);
    disposeHandle(text); // the host takes the text over
    return hostapi::kNoError;
}

// Turns the collected text into a new handle, empty if no "par1" was put, and ends the token's
// life.
int16_t closeWrite(hostapi::WriteToken token, HostHandle* descriptor) {
    auto* text = reinterpret_cast<std::string*>(token);
    *descriptor = newText(*text);
    delete text;
    return hostapi::kNoError;
}

hostapi::ReadDescriptorProcs readProcs = {
    hostapi::kReadDescriptorProcsVersion, hostapi::kReadDescriptorProcsCount, openRead,
    testhost::closeParameterReading,      testhost::nextParameterKey,         getText};
hostapi::WriteDescriptorProcs writeProcs = {hostapi::kWriteDescriptorProcsVersion,
                                            hostapi::kWriteDescriptorProcsCount, openWrite,
                                            closeWrite, putText};

// Conversions as tintora makes them, so that a conversion answered for the wrong colour shows.
int16_t colorServices(hostapi::ColorServicesInfo* info) {
    if (info == nullptr || info->selector != hostapi::kColorConvert)
        return hostapi::kParameterError;
    return host::ColorEngine::shared().convertColor(info->sourceSpace, info->resultSpace,
                                                    info->colorComponents)
               ? hostapi::kNoError
               : hostapi::kParameterError;
}

int16_t displayPixels(const hostapi::PixelMap*, const hostapi::PixelRect*, int32_t, int32_t,
                      void*) {
    return hostapi::kNoError;
}

void progress(int32_t, int32_t) {}

// An inverted rectangle counts as empty too.
bool isEmpty(const hostapi::HostRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The document whose call is in progress: the record's routines have no context of their own.
Document* active = nullptr;

} // namespace

// Counts across all documents; one built with parameters holds a handle of its own until it is
// destroyed, so a leak check has to allow for that.
int liveHandles() {
    return int(blocks().size());
}

int liveBuffers() {
    return int(buffers().size());
}

Document::Document(hostapi::EntryPoint entry, host::Image& image, Handles handles,
                   const std::string& parameters)
    : entry_(entry), image_(image), source_(image) {
    record_.progressProc = progress;
    // Height comes before width here. The sides are narrowed to 16 bits, so an image must stay
    // within 32767 pixels each way.
    record_.imageSize = {int16_t(image.height), int16_t(image.width)};
    record_.planes = int16_t(image.planes);
    record_.filterRect = {0, 0, int16_t(image.height), int16_t(image.width)};
    record_.imageMode = int16_t(image.mode);
    record_.imageHRes = image.hRes;
    record_.imageVRes = image.vRes;
    record_.platformData = &platform_;
    record_.bufferProcs = &bufferSuite;
    record_.displayPixels = displayPixels;
    record_.handleProcs = handles == Handles::Moving ? &movingHandles : &stillHandles;
    record_.advanceState = advanceStateProc;
    record_.inputRate = hostapi::kFixedOne;
    record_.colorServices = colorServices;
    record_.inPlaneBytes = record_.outPlaneBytes = image.sampleBytes();
    descriptor_.playInfo = hostapi::kPlaySilent;
    descriptor_.readDescriptorProcs = &readProcs;
    descriptor_.writeDescriptorProcs = &writeProcs;
    // played_ remembers the handle passed in, which later tells a descriptor the plug-in made from
    // the one it was given.
    if (!parameters.empty()) played_ = descriptor_.descriptor = newText(parameters);
    record_.descriptorParameters = &descriptor_;
}

Document::~Document() {
    // The descriptor may still be the played handle; the comparison keeps that one from being
    // disposed twice.
    if (descriptor_.descriptor && descriptor_.descriptor != played_)
        disposeHandle(descriptor_.descriptor);
    if (played_) disposeHandle(played_);
}

int16_t Document::call(int16_t selector) {
    if (beforeCall) beforeCall(record_);
    int16_t result = hostapi::kNoError;
    // The outer document is put back afterwards, so a call made on another document from within
    // this one does not leave `active` pointing at the wrong one.
    Document* previous = active;
    active = this;
    entry_(selector, &record_, &data_, &result);
    active = previous;
    if (result != hostapi::kNoError) {
        // Keeps the first selector that failed. Returning here skips writeBack, so the output of a
        // failed call does not reach the image.
        if (failed_ < 0) failed_ = selector;
        return result;
    }
    if (selector == hostapi::kSelectorStart || selector == hostapi::kSelectorContinue) {
        // Has to come before answer(), which replaces both the output buffer and the record of
        // where it belongs.
        writeBack();
        if (requested()) {
            answer();
            pending_ = !out_.empty();
        }
    }
    if (selector == hostapi::kSelectorFinish && descriptor_.descriptor != played_)
        recorded_ = textOf(descriptor_.descriptor);
    return result;
}

// Stops at the first failing call and returns its result; finish is then not called.
int16_t Document::run() {
    for (int16_t selector : {hostapi::kSelectorPrepare, hostapi::kSelectorStart})
        if (int16_t result = call(selector)) return result;
    if (int16_t result = filter()) return result;
    return call(hostapi::kSelectorFinish);
}

int16_t Document::filter() {
    // The plug-in ends the loop by leaving all its rectangles empty; the cap stops one that keeps
    // asking.
    for (int calls = 0; calls < 10000 && requested(); ++calls)
        if (int16_t result = call(hostapi::kSelectorContinue)) return result;
    return hostapi::kNoError;
}

int16_t Document::advanceStateProc() {
    // The callback carries no document, so it works only while call() is running an entry point.
    if (active == nullptr) return hostapi::kParameterError;
    ++active->regionRequests_;
    active->answer();
    return hostapi::kNoError;
}

bool Document::requested() const {
    return !isEmpty(record_.inRect) || !isEmpty(record_.outRect) || !isEmpty(record_.maskRect);
}

void Document::answer() {
    // Runs before the request is read, so a test sees the rectangles as the plug-in set them, and
    // changes it makes to them count.
    if (inAnswer) inAnswer(record_);
    const int32_t imageBytes = image_.sampleBytes();
    // Zero plane bytes stand for the image's own sample size.
    const int32_t inBytes = record_.inPlaneBytes ? record_.inPlaneBytes : imageBytes;
    const int32_t outBytes = record_.outPlaneBytes ? record_.outPlaneBytes : imageBytes;
    fill(source_, record_.inRect, record_.inLoPlane, record_.inHiPlane, inBytes, inRowPadding, in_,
         record_.inRowBytes);
    fill(image_, record_.outRect, record_.outLoPlane, record_.outHiPlane, outBytes, outRowPadding,
         out_, record_.outRowBytes);
    // An empty request gives a null pointer, so a plug-in cannot go on using the previous buffer.
    record_.inData = in_.empty() ? nullptr : in_.data();
    record_.outData = out_.empty() ? nullptr : out_.data();
    outAsDelivered_ = out_;
    // The plug-in sets its next rectangles in the same record before the pixels are taken back, so
    // writeBack needs this copy of where they belong.
    delivered_ = {record_.outRect, record_.outLoPlane,  record_.outHiPlane,
                  outBytes,        record_.outRowBytes, record_.inputRate};
}

void Document::fill(const host::Image& image, const hostapi::HostRect& r, int lo, int hi,
                    int32_t sampleBytes, int32_t padding, std::vector<uint8_t>& buffer,
                    int32_t& rowBytes) const {
    // The high plane is inclusive: planes 0 to 2 make 3.
    const int32_t width = r.right - r.left, height = r.bottom - r.top, planes = hi - lo + 1;
    if (width <= 0 || height <= 0 || planes <= 0 || sampleBytes <= 0) {
        buffer = std::vector<uint8_t>();
        rowBytes = 0;
        return;
    }
    const int32_t pixelBytes = width * planes * sampleBytes;
    // Padding follows each row but the last. With 10 pixels of 3 one-byte planes, padding 5 and 4
    // rows, rowBytes is 35 and the buffer 35 * 3 + 30 = 135 bytes, so touching padding after the
    // last row leaves the allocation.
    rowBytes = pixelBytes + padding;
    // A new vector each time: its memory ends where the answer does.
    std::vector<uint8_t> fresh(std::size_t(rowBytes) * std::size_t(height - 1) +
                               std::size_t(pixelBytes));
    const int64_t rate = record_.inputRate;
    for (int32_t j = 0; j < height; ++j) {
        // Rectangles are in scaled coordinates: at a rate of twice kFixedOne, left 10 and column 3
        // read image column 26.
        const int64_t y = (int64_t(r.top) + j) * rate / hostapi::kFixedOne;
        for (int32_t i = 0; i < width; ++i) {
            const int64_t x = (int64_t(r.left) + i) * rate / hostapi::kFixedOne;
            // Pixels outside the image keep the zeros the vector started with, as do planes beyond
            // the image's last.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            uint8_t* to = fresh.data() + std::size_t(j) * std::size_t(rowBytes) +
                          std::size_t(i) * std::size_t(planes * sampleBytes);
            for (int p = 0; p < planes && lo + p < image.planes; ++p) {
                uint32_t v = image.sample(int32_t(x), int32_t(y), lo + p);
                // Narrowing 16 to 8 bits: 20000 gives 156, while 32768 would give 256 and is
                // capped at 255. The other way, 255 becomes 32640.
                if (sampleBytes == 1 && image.sampleBytes() == 2)
                    v = std::min<uint32_t>(v / 128, 255);
                if (sampleBytes == 2 && image.sampleBytes() == 1) v *= 128;
                if (sampleBytes == 1) {
                    to[p] = uint8_t(v);
                } else {
                    const uint16_t wide = uint16_t(v);
                    // Odd row padding can put a 16-bit sample at an odd address, so it is copied
                    // as bytes.
                    std::memcpy(to + 2 * p, &wide, 2);
                }
            }
        }
    }
    buffer = std::move(fresh);
}

void Document::writeBack() {
    if (!pending_) return;
    pending_ = false;
    // Taken back: from now on the buffer holds what the host has.
    outAsDelivered_ = out_;
    const Delivery& d = delivered_;
    const int planes = d.hi - d.lo + 1;
    // Only output at the image's own sample size, at full scale and within its planes is copied;
    // any other delivery leaves the image unchanged.
    if (d.sampleBytes != image_.sampleBytes() || d.rate != hostapi::kFixedOne || d.lo < 0 ||
        d.hi >= image_.planes)
        return;
    const std::size_t pixelBytes = std::size_t(planes) * std::size_t(d.sampleBytes);
    // Clips to the image while still indexing from the rectangle's corner: with top at -2, image
    // row 0 comes from buffer row 2.
    for (int32_t y = std::max<int32_t>(d.rect.top, 0);
         y < std::min<int32_t>(d.rect.bottom, image_.height); ++y)
        for (int32_t x = std::max<int32_t>(d.rect.left, 0);
             x < std::min<int32_t>(d.rect.right, image_.width); ++x) {
            const uint8_t* from = out_.data() + std::size_t(y - d.rect.top) * d.rowBytes +
                                  std::size_t(x - d.rect.left) * pixelBytes;
            // Writes only planes lo to hi of the pixel; its other planes keep their values.
            std::memcpy(image_.pixel(x, y) + std::size_t(d.lo) * d.sampleBytes, from, pixelBytes);
        }
}

} // namespace stricthost
