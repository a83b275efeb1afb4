/*
 * Backs every suite routine of a filter record with plain heap memory and writes down what the
 * plug-in side asked for. The constructor puts the routines into the suites and the suites into
 * the record; from then on calls arrive through those function pointers and find their counters
 * through the static current pointer. So a FakeRecord has to be alive whenever a routine that
 * counts or records is called, and the one constructed last receives the counts. Text passes
 * through in both directions as handles from newHandle, which getText gives out and putText takes
 * over and disposes.
 */
#include "FakeRecord.h"
#include "ParameterReading.h"

#include <cstring>
#include <set>

FakeRecord* FakeRecord::current = nullptr;

namespace {

// A HostHandle is the address of one of these. putText reads the text by treating that address as
// a pointer to a data pointer, which works only while data is the first member.
struct Handle {
    void* data; // first: a handle points at its data pointer
    int32_t size;
};

// Handles made by newHandle and not yet disposed; putText uses the set to tell them from handles
// made elsewhere.
std::set<hostapi::HostHandle>& ownHandles() {
    static std::set<hostapi::HostHandle> handles;
    return handles;
}

int16_t allocateBuffer(int32_t size, hostapi::BufferID* id) {
    // At least one byte is allocated, so a request for 0 bytes still gives a non-null id and is
    // not mistaken for a failure.
    void* p = std::calloc(size > 0 ? size : 1, 1);
    if (!p) return hostapi::kOutOfMemory;
    *id = static_cast<hostapi::BufferID>(p);
    ++FakeRecord::current->liveBuffers;
    return 0;
}
// The id is the memory address itself, so locking returns it and unlocking has nothing to do.
void* lockBuffer(hostapi::BufferID id, uint8_t) {
    return id;
}
void unlockBuffer(hostapi::BufferID) {}
void freeBuffer(hostapi::BufferID id) {
    std::free(id);
    --FakeRecord::current->liveBuffers;
}
int32_t space() {
    return 1 << 30;
}

hostapi::HostHandle newHandle(int32_t size) {
    // The size is kept as asked although the block has at least one byte: newHandle(0) has data,
    // yet handleSize answers 0.
    auto* h = new Handle{std::calloc(size > 0 ? size : 1, 1), size};
    ++FakeRecord::current->liveHandles;
    ownHandles().insert(reinterpret_cast<hostapi::HostHandle>(h));
    return reinterpret_cast<hostapi::HostHandle>(h);
}
void disposeHandle(hostapi::HostHandle handle) {
    // Erased before the delete, since a later allocation may get the same address.
    ownHandles().erase(handle);
    auto* h = reinterpret_cast<Handle*>(handle);
    std::free(h->data);
    delete h;
    --FakeRecord::current->liveHandles;
}
int32_t handleSize(hostapi::HostHandle handle) {
    return reinterpret_cast<Handle*>(handle)->size;
}
// Refuses every resize, so a handle keeps the size it was made with.
int16_t setHandleSize(hostapi::HostHandle, int32_t) {
    return -1;
}
void* lockHandle(hostapi::HostHandle handle, uint8_t) {
    ++FakeRecord::current->handleLocks;
    return reinterpret_cast<Handle*>(handle)->data;
}
void unlockHandle(hostapi::HostHandle) {
    ++FakeRecord::current->handleUnlocks;
}

// Gray from RGB takes the mean; every other pair hands the components back as they are.
int16_t colorServices(hostapi::ColorServicesInfo* info) {
    FakeRecord& f = *FakeRecord::current;
    ++f.colorCalls;
    // Copied before the components are overwritten, so colorRequests holds the input and not the
    // answer.
    f.colorRequests.push_back(*info);
    if (info->selector == hostapi::kColorChoose) {
        info->colorComponents[0] = 200;
        info->colorComponents[1] = -5;
        info->colorComponents[2] = 7;
    } else if (info->sourceSpace == hostapi::kSpaceRGB &&
               info->resultSpace == hostapi::kSpaceGray) {
        int16_t* c = info->colorComponents;
        // The sum is taken in int, so three large components do not overflow: 30, 60, 90 gives 180
        // / 3 = 60.
        c[0] = int16_t((c[0] + c[1] + c[2]) / 3);
    }
    return 0;
}

int16_t advanceState() {
    ++FakeRecord::current->advanceCalls;
    return FakeRecord::current->advanceAnswer;
}

void reportProgress(int32_t done, int32_t total) {
    FakeRecord::current->progress.emplace_back(done, total);
}

int16_t displayPixels(const hostapi::PixelMap* map, const hostapi::PixelRect*, int32_t row,
                      int32_t column, void*) {
    FakeRecord& f = *FakeRecord::current;
    ++f.displayCalls;
    f.lastMap = *map;
    // lastMap copies the map's pointers, not what they point at, so the presence of a mask is kept
    // as a flag of its own.
    f.lastMapHadMask = map->masks != nullptr;
    f.displayRow = row;
    f.displayColumn = column;
    return 0;
}

hostapi::ReadToken openRead(hostapi::HostHandle, const uint32_t*) {
    // offerText alone decides: with it set, an empty recordedText still yields a token that offers
    // 'par1'.
    if (!FakeRecord::current->offerText) return nullptr;
    return testhost::openParameterReading(FakeRecord::current->recordedText);
}
int16_t getText(hostapi::ReadToken token, hostapi::HostHandle* text) {
    const std::string& t = testhost::parameterText(token);
    // The text goes out without a terminating zero; its length is the handle's size. The handle
    // counts as live until disposeHandle gets it.
    hostapi::HostHandle h = newHandle(int32_t(t.size()));
    std::memcpy(reinterpret_cast<Handle*>(h)->data, t.data(), t.size());
    *text = h;
    return 0;
}

hostapi::WriteToken openWrite() {
    return reinterpret_cast<hostapi::WriteToken>(new int(0));
}
int16_t closeWrite(hostapi::WriteToken token, hostapi::HostHandle* descriptor) {
    delete reinterpret_cast<int*>(token);
    // The written descriptor is never read back here: a marker stands for it.
    static int written;
    *descriptor = reinterpret_cast<hostapi::HostHandle>(&written);
    return 0;
}

int16_t putText(hostapi::WriteToken, uint32_t key, hostapi::HostHandle text) {
    FakeRecord& f = *FakeRecord::current;
    // Only a handle of this host can be taken over.
    if (ownHandles().count(text) == 0) {
        // A refused handle is only remembered, neither freed nor counted, so it still belongs to
        // the caller.
        f.refusedText = text;
        return hostapi::kParameterError;
    }
    if (key == hostapi::fourCharCode("par1")) {
        void* data = *reinterpret_cast<void**>(text);
        // Copies up to the first zero byte, so the text must contain one. The copy has to happen
        // before disposeHandle frees the data.
        f.writtenText = static_cast<const char*>(data);
    }
    // The host owns the text handle from here on.
    ++f.textsDisposed;
    disposeHandle(text);
    return 0;
}

} // namespace

FakeRecord::FakeRecord() {
    current = this;
    buffers = {hostapi::kBufferProcsVersion,
               hostapi::kBufferProcsCount,
               allocateBuffer,
               lockBuffer,
               unlockBuffer,
               freeBuffer,
               space};
    handles = {hostapi::kHandleProcsVersion,
               hostapi::kHandleProcsCount,
               newHandle,
               disposeHandle,
               handleSize,
               setHandleSize,
               lockHandle,
               unlockHandle,
               nullptr};
    readProcs = {0,      4, openRead, testhost::closeParameterReading, testhost::nextParameterKey,
                 getText};
    writeProcs = {0, 3, openWrite, closeWrite, putText};
    // The record and descriptor point into this same object, which is why it cannot be copied. The
    // descriptor itself is attached only by withDescriptor.
    descriptor.readDescriptorProcs = &readProcs;
    descriptor.writeDescriptorProcs = &writeProcs;
    record.bufferProcs = &buffers;
    record.handleProcs = &handles;
    record.colorServices = colorServices;
    record.advanceState = advanceState;
    record.progressProc = reportProgress;
    record.displayPixels = displayPixels;
    // Resolutions are 16.16 fixed point: 72 << 16 reads back as 72.0.
    record.imageHRes = 72 << 16;
    record.imageVRes = 72 << 16;
}

FakeRecord::~FakeRecord() {
    // A newer record may have taken over, and its pointer must survive the end of an older one.
    // The earlier record is not put back: after the newest goes, current is null.
    if (current == this) current = nullptr;
}
