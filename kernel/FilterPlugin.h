// The base of every plug-in instance: turns the host's selector calls into one filtering run.
// Prepare makes the pixel blocks and reads the recorded parameters, start optionally runs the
// dialog and sets up the first tile, each proceed renders one tile and sets up the next, finish
// records the parameters for scripting.
//
// An instance lives in a block of the host's handle (the data word holds the handle between
// calls), locked for the instance's whole life: it is made only with `new (std::nothrow)`, which
// answers null when no handle can be had, and deleting it disposes the handle instead of freeing
// memory.
#pragma once

#include "kernel/HostRequest.h"
#include "kernel/MemoryHandle.h"
#include "kernel/TileIterator.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>

class cColorCacheRegistry;
class cComponentAction;
class cHost;
class cPixelBlock;
namespace GUI {
class cWindow;
}

// A window object with no root and no parent over a window of the host (or over none). It owns
// nothing of that window.
GUI::cWindow* makeHostWindow(void* hostWindow);

class cFilterPlugin {
public:
    // The scripting key of the parameter blob.
    static constexpr uint32_t kParameterKey = hostapi::fourCharCode("par1");
    // The longest parameter blob, terminator included, read from a host handle whose size the
    // host cannot tell; far beyond any blob a filter writes.
    static constexpr std::size_t kLongestParameterText = 10000;

    // Tiles of 200 by 200 with overlap 50 over the filter rectangle of the call's record.
    cFilterPlugin();
    virtual ~cFilterPlugin();
    cFilterPlugin(const cFilterPlugin&) = delete;
    cFilterPlugin& operator=(const cFilterPlugin&) = delete;

    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* instance, const std::nothrow_t&) noexcept;
    static void operator delete(void* instance) noexcept;
    static void* operator new(std::size_t size) = delete;

    // The selector operations.
    virtual void parameters() {}
    virtual void prepare();
    virtual void start();
    virtual void proceed();
    virtual void finish();

    // Writes the blob (ID, then the render graph's parameter text, then a NUL) into a buffer of
    // at least textSize() + 5 bytes; unchanged without a render action.
    virtual void saveParameters(char* buffer);
    // Applies a NUL-terminated blob; a blob of another filter is ignored. The ID is stripped in
    // place.
    virtual void loadParameters(char* blob);
    // The analysis pass before the dialog, when there is a processor.
    virtual void processAll();
    virtual cComponentAction* renderAction() = 0;
    virtual cComponentAction* processor() = 0;
    // The modal dialog window, or null for none. The window sets *ok to 0 when the user
    // confirms; any other value cancels.
    virtual GUI::cWindow* dialog(int* ok) = 0;
    virtual cColorCacheRegistry* createConversionRegistry();
    // Hands the host adapter to the preview views at every call; nothing without previews.
    virtual void setPreviewHost(cHost*) {}

    void setFilterId(uint32_t id) { filterId_ = id; }
    uint32_t filterId() const { return filterId_; }
    bool hasFilterId(const char* blob) const;
    void prependFilterId(char* buffer) const;
    static void stripFilterId(char* blob);

    // Takes ownership.
    void setHost(cHost* host);
    cHost* host() const { return host_; }
    cTileIterator& tiler() { return tiler_; }
    // Made on first use over the host window of the record: the owner of every dialog.
    GUI::cWindow* parentWindow();
    bool showsDialog() const { return showDialog_; }
    cPixelBlock* inputBlock() const { return input_; }
    // Keeps pixel memory from tile to tile; the entry point puts it in place for each call.
    cMemoryReserve& memoryReserve() { return reserve_; }
    cPixelBlock* outputBlock() const { return output_; }

    // The block over the host's input (or output) pixels as the record describes them now.
    void setBlockGeometry(cPixelBlock* block, bool input);
    // The record's image fits and, once the blocks are made, is the one they were made for.
    bool preparedFor(const hostapi::FilterRecord& record) const;
    // The selector may come now. A run is parameters (any number, before prepare), prepare (again
    // until start), start once, a continue for each tile asked for, and finish, which may also
    // end the instance before start; anything else finds blocks, tiles or parameters that are not
    // there yet, or no longer.
    bool expects(int16_t selector) const;
    // Start, continue and finish: with no instance there is nothing for them to work on, and
    // none is made for them.
    static bool needsPrepare(int16_t selector);
    // The host-rectangle protocol: the first tile, the next one (false when done), the end.
    void beginTiles();
    bool nextTile();
    void clearRects();
    // The playInfo of the descriptor parameters (1 without them), after applying 'par1'.
    int readDescriptor();
    void writeDescriptor();

protected:
    // Runs the filter's dialog, if it has one, modally; false when the user cancelled it.
    bool confirmedInDialog();
    // The input and output blocks on the iterator's current tile, and the host's rectangles.
    void placeTile();
    void setPlanes();
    void reportProgress();

    cColorCacheRegistry* registry_ = nullptr;
    cPixelBlock* input_ = nullptr;
    cPixelBlock* output_ = nullptr;
    cTileIterator tiler_;
    uint32_t filterId_ = hostapi::fourCharCode("zan ");
    cHost* host_ = nullptr;
    GUI::cWindow* parentWindow_ = nullptr;
    bool showDialog_ = false;
    cMemoryReserve reserve_;
    // What the last tile asked the host for; none before the first.
    std::optional<cHostRequest> request_;
    enum class cPhase { Made, Prepared, Filtering };
    cPhase phase_ = cPhase::Made;
};
