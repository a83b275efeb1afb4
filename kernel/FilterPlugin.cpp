/*
 * Runs one filter operation across the host's separate calls. prepare makes the blocks and reads
 * recorded parameters; start makes a pass over the tiles, may show a dialog and asks for the first
 * tile; each proceed renders the delivered tile and asks for the next; finish records the
 * parameters. The host's record carries the data both ways: rectangles and planes go out, pixel
 * pointers come back. phase_ and request_ tell which call may follow and whether the host
 * delivered what was asked for.
 */
#include "kernel/FilterPlugin.h"

#include "gui/Window.h"
#include "kernel/CallContext.h"
#include "kernel/ColorCache.h"
#include "kernel/ComponentAction.h"
#include "kernel/EntryPoint.h"
#include "kernel/HostHandles.h"
#include "kernel/ImageModes.h"
#include "kernel/PhotoshopHost.h"
#include "kernel/PixelBlock.h"
#include "kernel/Scratch.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

hostapi::HostRect recordFilterRect() {
    hostapi::FilterRecord* record = callRecord();
    return record ? record->filterRect : hostapi::HostRect{};
}

void progress(int32_t done, int32_t total) {
    hostapi::FilterRecord* record = callRecord();
    if (record && record->progressProc) record->progressProc(done, total);
}

// Covers each function that readDescriptor calls, so that the reading itself needs no further null
// tests.
bool readProcsUsable(const hostapi::ReadDescriptorProcs* p) {
    return p && p->openReadDescriptorProc && p->closeReadDescriptorProc && p->getKeyProc &&
           p->getTextProc;
}

// The length of a parameter text in a locked handle of `size` bytes (-1: the host cannot tell),
// or -1 for no text. The text ends at its terminator or at the handle's end. Without a size the
// handle's end is unknown: the read stops at the longest blob taken, and a text with no
// terminator before that is none.
std::ptrdiff_t parameterTextLength(const char* data, int32_t size) {
    if (size >= 0) return std::ptrdiff_t(strnlen(data, std::size_t(size)));
    const std::size_t length = strnlen(data, cFilterPlugin::kLongestParameterText);
    return length < cFilterPlugin::kLongestParameterText ? std::ptrdiff_t(length) : -1;
}

bool writeProcsUsable(const hostapi::WriteDescriptorProcs* p) {
    return p && p->openWriteDescriptorProc && p->closeWriteDescriptorProc && p->putTextProc;
}

} // namespace

GUI::cWindow* makeHostWindow(void* hostWindow) {
    auto* window = new GUI::cWindow(nullptr, nullptr);
    window->parent = nullptr;
    window->hwnd = static_cast<platform::WindowHandle>(hostWindow);
    return window;
}

// The rectangle is taken from the call in progress, so the call context must be set before an
// instance is made. Without a record the tiler starts with an empty rectangle.
cFilterPlugin::cFilterPlugin() : tiler_(recordFilterRect(), 200, 200, 50) {}

cFilterPlugin::~cFilterPlugin() {
    delete parentWindow_;
    // Left over only when a run ended early.
    delete input_;
    delete output_;
    // The caches keep their tables in the host's buffers, so the registry goes while host_ still
    // exists.
    delete registry_;
    // The kept buffers go back through the adapter before it goes; the run's scratch memory
    // with them.
    reserve_.release();
    scratch::release();
    delete host_;
}

// The instance lives inside a block of a host handle. When null is returned, the new expression
// skips the constructor and yields null itself.
void* cFilterPlugin::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return newInstanceHandle(size);
}

// Called by the language only when the constructor throws after the operator new above.
void cFilterPlugin::operator delete(void*, const std::nothrow_t&) noexcept {
    disposeInstanceHandle();
}

// Runs after the destructor. It also sets the host's data word to 0, so the next call finds no
// instance.
void cFilterPlugin::operator delete(void*) noexcept {
    disposeInstanceHandle();
}

void cFilterPlugin::setHost(cHost* host) {
    // The adapter is owned here; passing the current one again must not delete it.
    if (host == host_) return;
    delete host_;
    host_ = host;
}

GUI::cWindow* cFilterPlugin::parentWindow() {
    // Made at the first request and kept until destruction, so the host's window handle is read
    // once.
    if (parentWindow_ == nullptr) {
        hostapi::FilterRecord* record = callRecord();
        void* hostWindow =
            record && record->platformData ? record->platformData->hostWindow : nullptr;
        parentWindow_ = makeHostWindow(hostWindow);
    }
    return parentWindow_;
}

cColorCacheRegistry* cFilterPlugin::createConversionRegistry() {
    return new cColorCacheRegistry;
}

void cFilterPlugin::prepare() {
    hostapi::FilterRecord* record = callRecord();
    // The host may present another rectangle than at construction (a new selection).
    tiler_.setFilterRect(record->filterRect);
    request_.reset();
    delete registry_;
    registry_ = createConversionRegistry();
    if (host_) host_->setColorCacheRegistry(registry_);
    delete input_;
    // Cleared before new blocks are made: should making one throw, the destructor finds null and
    // not a deleted block.
    input_ = nullptr;
    delete output_;
    output_ = nullptr;
    input_ = createPixelBlock(record->imageMode);
    output_ = createPixelBlock(record->imageMode);
    setBlockGeometry(input_, true);
    setBlockGeometry(output_, false);
    // This also loads the recorded parameters into the graph. A host without descriptor support
    // yields 1 and so gets the dialog.
    showDialog_ = readDescriptor() == 1;
    phase_ = cPhase::Prepared;
}

void cFilterPlugin::start() {
    processAll();
    if (showDialog_ && !confirmedInDialog()) {
        clearRects();
        setCallResult(hostapi::kUserCanceled);
        // The phase is still Prepared here, so finish records nothing and just drops the blocks.
        // After the deletion no member may be touched, which is why the function returns at once.
        finish();
        delete this;
        return;
    }
    beginTiles();
    setCallResult(hostapi::kNoError);
}

bool cFilterPlugin::confirmedInDialog() {
    // Only 0 means confirmed. Starting at 1 makes a dialog that closes without setting the value
    // count as cancelled.
    int ok = 1;
    std::unique_ptr<GUI::cWindow> window;
    try {
        window.reset(dialog(&ok));
        if (!window) return true;
        window->open();
    } catch (...) {
        window.reset();
        clearRects();
        throw;
    }
    return ok == 0;
}

void cFilterPlugin::proceed() {
    const hostapi::FilterRecord& record = *callRecord();
    // Checked before any pixel is touched: the blocks still have the rectangles of the tile asked
    // for, and the host's buffers must match them.
    requireFit(request_ && request_->answeredIn(record));
    // The pixel pointers and strides are read again for each tile, since the host may supply other
    // buffers at every call.
    setBlockGeometry(input_, true);
    setBlockGeometry(output_, false);
    cComponentAction* action = renderAction();
    if (action && input_ && output_) action->render(input_, output_);
    if (!nextTile()) clearRects();
    // Stored once the rectangles are final, including the empty ones after the last tile. expects
    // consults this request before it lets another continue through.
    request_.emplace(record);
    reportProgress();
    setCallResult(hostapi::kNoError);
}

void cFilterPlugin::finish() {
    // Parameters are recorded only for a run that filtered: one the host ended before start
    // records nothing, and the host's descriptor stays its own.
    if (phase_ == cPhase::Filtering && callResultCode() == hostapi::kNoError) writeDescriptor();
    delete input_;
    // Cleared because the destructor deletes both blocks as well.
    input_ = nullptr;
    delete output_;
    output_ = nullptr;
}

// The buffer must hold the text, 4 bytes of ID and the terminator. The text is written at the
// front first and then moved up to make room for the ID.
void cFilterPlugin::saveParameters(char* buffer) {
    cComponentAction* action = renderAction();
    if (action == nullptr) return;
    char* position = buffer;
    action->serialize(buffer, position, true);
    prependFilterId(buffer);
}

// Works in place and so changes the caller's blob. Text without this filter's ID is ignored, which
// leaves the graph's parameters as they were.
void cFilterPlugin::loadParameters(char* blob) {
    if (!hasFilterId(blob)) return;
    stripFilterId(blob);
    if (cComponentAction* action = renderAction()) {
        const char* position = blob;
        action->parse(blob, position, true);
    }
}

// Renders every tile before the dialog and the real run. The results go into clones that are
// deleted at once, so the output block is not written. The action comes from processor(), whereas
// proceed uses renderAction().
void cFilterPlugin::processAll() {
    cComponentAction* action = processor();
    if (action == nullptr) return;
    hostapi::FilterRecord* record = callRecord();
    setPlanes();
    record->inputRate = hostapi::kFixedOne;
    record->maskRate = 0;
    action->notify();
    tiler_.first();
    do {
        placeTile();
        // Copied before the host is called, so that the record it leaves behind can be compared
        // with what was asked.
        const cHostRequest asked(*record);
        int16_t answer = record->advanceState ? record->advanceState() : hostapi::kNoError;
        if (answer == hostapi::kNoError && !asked.answeredIn(*record))
            answer = hostapi::kParameterError;
        setCallResult(answer);
        if (answer == hostapi::kNoError) {
            setBlockGeometry(input_, true);
            setBlockGeometry(output_, false);
            cPixelBlock* clone = input_->clone();
            try {
                action->render(input_, clone);
            } catch (...) {
                delete clone;
                throw;
            }
            delete clone;
        }
    } while (tiler_.next());
}

// The ID is stored lowest byte first on any machine: an ID of 0x44434241 appears in the text as
// ABCD.
bool cFilterPlugin::hasFilterId(const char* blob) const {
    if (blob == nullptr) return false;
    // Byte by byte: an ID has no zero byte, so a shorter text stops at its terminator.
    for (int i = 0; i < 4; ++i)
        if (uint8_t(blob[i]) != uint8_t(filterId_ >> (8 * i))) return false;
    return true;
}

void cFilterPlugin::prependFilterId(char* buffer) const {
    // The ranges overlap, hence memmove. The terminator moves too: for "xy" 3 bytes are shifted,
    // and the buffer then reads "ABCDxy".
    std::memmove(buffer + 4, buffer, std::strlen(buffer) + 1);
    for (int i = 0; i < 4; ++i) buffer[i] = char(uint8_t(filterId_ >> (8 * i)));
}

// Needs at least 4 characters before the terminator, which hasFilterId has established for its
// caller. A blob of the ID alone becomes an empty text.
void cFilterPlugin::stripFilterId(char* blob) {
    std::memmove(blob, blob + 4, std::strlen(blob + 4) + 1);
}

// The blocks were made for the image mode seen in prepare, so a record that now shows another mode
// does not fit them.
bool cFilterPlugin::preparedFor(const hostapi::FilterRecord& record) const {
    return recordImageFits(record) && (input_ == nullptr || input_->mode == record.imageMode);
}

bool cFilterPlugin::needsPrepare(int16_t selector) {
    return selector == hostapi::kSelectorStart || selector == hostapi::kSelectorContinue ||
           selector == hostapi::kSelectorFinish;
}

bool cFilterPlugin::expects(int16_t selector) const {
    // A host whose user cancels before start still ends the instance with finish.
    if (selector == hostapi::kSelectorFinish) return true;
    // A new instance takes parameters or prepare, but not start or continue.
    if (phase_ == cPhase::Made) return !needsPrepare(selector);
    switch (selector) {
    case hostapi::kSelectorParameters:
        return false;
    case hostapi::kSelectorPrepare:
    // prepare may be repeated until start has begun the tiles; after that neither is accepted
    // again.
    case hostapi::kSelectorStart:
        return phase_ == cPhase::Prepared;
    case hostapi::kSelectorContinue:
        return phase_ == cPhase::Filtering && request_ && request_->asksForPixels();
    default:
        return true;
    }
}

// Takes over the pixel pointer, strides, mode and scale from the record. The rectangles are not
// set here but in placeTile, so both are needed before a block can be rendered.
void cFilterPlugin::setBlockGeometry(cPixelBlock* block, bool input) {
    hostapi::FilterRecord* record = callRecord();
    if (block == nullptr || record == nullptr) return;
    const cHostPixelLayout layout = hostPixelLayout(*record, input);
    block->mode = record->imageMode;
    block->data = static_cast<uint8_t*>(input ? record->inData : record->outData);
    block->rowBytes = input ? record->inRowBytes : record->outRowBytes;
    block->planeBytes = layout.planeBytes;
    block->columnBytes = layout.columnBytes;
    block->scale = record->inputRate / hostapi::kFixedOne;
}

void cFilterPlugin::setPlanes() {
    hostapi::FilterRecord* record = callRecord();
    record->outLoPlane = record->inLoPlane = 0;
    // Planes count from 0 and the high one is included: 3 planes give 0 to 2.
    record->outHiPlane = int16_t(record->planes - 1);
    record->inHiPlane = record->outHiPlane;
    record->inputPadding = record->outputPadding = record->maskPadding = 255;
}

void cFilterPlugin::placeTile() {
    hostapi::FilterRecord* record = callRecord();
    cRect overlap, tile;
    tiler_.overlapRect(overlap);
    tiler_.tileRect(tile);
    // The host is asked for the tile with its overlap, while only the tile itself becomes active.
    // The margin gives the filter context to read at the tile's edges.
    record->outRect = record->inRect = toHostRect(overlap);
    for (cPixelBlock* block : {output_, input_}) {
        if (block == nullptr) continue;
        block->dataRect = overlap;
        block->activeRect = tile;
    }
}

void cFilterPlugin::reportProgress() {
    hostapi::FilterRecord* record = callRecord();
    const cRect tile = input_ ? input_->activeRect : cRect();
    const cRect filter = fromHostRect(record->filterRect);
    // Counts full rows above the tile plus the current row up to its right edge. For a 400 by 400
    // filter area at the origin, a tile from (200, 0) to (400, 200) gives 200 * 400 = 80000 of
    // 160000, or half.
    progress(tile.height() * tile.right + tile.top * filter.right, filter.bottom * filter.right);
}

void cFilterPlugin::beginTiles() {
    // The working blocks of the largest tile: 16-bit RGB, rows of packed pixels.
    const int64_t bytes = int64_t(tiler_.largestOverlapWidth()) * tiler_.largestOverlapHeight() *
                          bytesPerPixel(ImageMode::kRGB16);
    // The product is formed in 64 bits and capped, as 50000 by 50000 pixels alone exceed
    // INT32_MAX.
    reserve_.expect(int32_t(std::min<int64_t>(cPixelBlock::memoryBytes(bytes), INT32_MAX)));
    if (cComponentAction* action = renderAction()) action->notify();
    progress(1, 100);
    setPlanes();
    tiler_.first();
    placeTile();
    setBlockGeometry(input_, true);
    setBlockGeometry(output_, false);
    hostapi::FilterRecord* record = callRecord();
    record->maskRect = hostapi::HostRect{};
    record->inputRate = hostapi::kFixedOne;
    record->maskRate = 0;
    // Taken after the rectangles, planes and rates are set, because the next proceed compares the
    // host's answer with this copy.
    request_.emplace(*record);
    phase_ = cPhase::Filtering;
    reportProgress();
}

// The tile is placed even when none is left, so on false the caller must clear the rectangles.
bool cFilterPlugin::nextTile() {
    const bool more = tiler_.next();
    placeTile();
    setPlanes();
    return more;
}

// Empty rectangles are the sign to the host that the filter wants no more tiles.
void cFilterPlugin::clearRects() {
    hostapi::FilterRecord* record = callRecord();
    record->inRect = record->outRect = record->maskRect = hostapi::HostRect{};
    record->inLoPlane = record->inHiPlane = record->outLoPlane = record->outHiPlane = 0;
}

// Returns the host's playInfo, or 1 without descriptor parameters. When the text cannot be read
// the current parameters simply stay.
int cFilterPlugin::readDescriptor() {
    hostapi::FilterRecord* record = callRecord();
    hostapi::DescriptorParameters* parameters = record ? record->descriptorParameters : nullptr;
    if (parameters == nullptr) return 1;
    const hostapi::ReadDescriptorProcs* procs = parameters->readDescriptorProcs;
    if (!readProcsUsable(procs)) return parameters->playInfo;
    // The 0 ends the list of wanted keys.
    const uint32_t keys[] = {kParameterKey, 0};
    hostapi::ReadToken token = procs->openReadDescriptorProc(parameters->descriptor, keys);
    if (token == nullptr) return parameters->playInfo;
    const hostapi::HandleProcs* suite = record->handleProcs;
    uint32_t key = 0, type = 0;
    int32_t flags = 0;
    while (procs->getKeyProc(token, &key, &type, &flags)) {
        if (key != kParameterKey) continue;
        hostapi::HostHandle text = nullptr;
        procs->getTextProc(token, &text);
        if (text == nullptr) continue;
        const char* data = static_cast<const char*>(hostLockHandle(suite, text, 1));
        const std::ptrdiff_t length =
            data ? parameterTextLength(data, hostHandleSize(suite, text)) : -1;
        // A shorter text cannot hold the 4 bytes of the ID.
        if (length >= 4) {
            // Copied because loading edits the text in place and needs a terminator, which the
            // handle may lack.
            std::vector<char> blob(data, data + length);
            blob.push_back('\0');
            loadParameters(blob.data());
        }
        hostUnlockHandle(suite, text);
        hostDisposeHandle(suite, text);
    }
    procs->closeReadDescriptorProc(token);
    return parameters->playInfo;
}

void cFilterPlugin::writeDescriptor() {
    cComponentAction* action = renderAction();
    if (action == nullptr) return;
    // Room for 4 bytes of ID and a terminator: a text size of 20 makes 25 bytes.
    std::vector<char> buffer(std::size_t(action->textSize()) + 5, '\0');
    saveParameters(buffer.data());

    hostapi::FilterRecord* record = callRecord();
    hostapi::DescriptorParameters* parameters = record ? record->descriptorParameters : nullptr;
    if (parameters == nullptr || !writeProcsUsable(parameters->writeDescriptorProcs)) return;
    const hostapi::WriteDescriptorProcs* procs = parameters->writeDescriptorProcs;
    hostapi::WriteToken token = procs->openWriteDescriptorProc();
    if (token == nullptr) return;
    // textSize is only an upper bound, so the handle is sized by the text actually written, with
    // its terminator.
    const std::size_t length = std::strlen(buffer.data());
    const hostapi::HandleProcs* suite = record->handleProcs;
    hostapi::HostHandle text = hostNewHandle(suite, int32_t(length + 1));
    if (void* data = text ? hostLockHandle(suite, text, 1) : nullptr) {
        std::memcpy(data, buffer.data(), length + 1);
        hostUnlockHandle(suite, text);
        // The host takes the text handle over, unless it refuses it (a host cannot take over a
        // fallback handle): then it is still ours to dispose.
        if (procs->putTextProc(token, kParameterKey, text) != hostapi::kNoError)
            hostDisposeHandle(suite, text);
    } else if (text) {
        hostDisposeHandle(suite, text);
    }
    // Closed on every path once opened, even when no text could be stored. Closing delivers the
    // new descriptor into the record's parameters.
    procs->closeWriteDescriptorProc(token, &parameters->descriptor);
}
