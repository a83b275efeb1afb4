// Drives one plug-in over an image: the filter record, the suites, the selector sequence, the
// delivery of the requested rectangles and the write-back of the delivered output.
#pragma once

#include "host/HostMemory.h"
#include "host/Image.h"
#include "hostapi/FilterRecord.h"
#include "platform/SurfaceView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// A rectangle in the command line's order; right and bottom exclusive.
struct Selection {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The part of the selection inside an image of that size (empty when none).
Selection clippedSelection(const Selection& selection, int32_t width, int32_t height);

// Pixels the plug-in asked the host to show, converted to 8-bit RGB.
struct DisplayedPixels {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgb; // width x height x 3
    void* context = nullptr;  // the drawing context the plug-in named
    bool masked = false;
};

// Draws the pixels with their top-left corner at (x, y) into the window surface that a
// plug-in's drawing context describes; nothing outside the view's clip rectangle and size.
void drawIntoSurface(const platform::SurfaceView& view, const DisplayedPixels& pixels);

struct RunOptions {
    bool offerDescriptor = true; // descriptor parameters in the record
    int16_t playInfo = hostapi::kPlaySilent;
    bool haveParameters = false;
    std::string parameters; // the 'par1' blob played back
    bool haveSelection = false;
    Selection selection;
    BufferSuite bufferSuite = BufferSuite::Standard;
    HandleSuite handleSuite = HandleSuite::Standard;
    bool refuseRegions = false; // advanceState delivers nothing and fails
    void* hostWindow = nullptr;

    std::function<void(int32_t done, int32_t total)> progress;
    // The colour picker: answers true with an RGB colour, false when cancelled.
    std::function<bool(int16_t rgb[3])> pickColor;
    // Sees what the plug-in shows; it is drawn into the plug-in's window surface as well when
    // the plug-in names one.
    std::function<void(const DisplayedPixels&)> display;
    // One line per call, delivery and write-back.
    std::function<void(const std::string&)> trace;
};

struct RunResult {
    int16_t result = 0;          // the first non-zero answer, or 0
    int16_t failedSelector = -1; // the selector that answered it; -1 when the host stopped
    std::string error;           // what went wrong, in one line, when the run failed
    bool recorded = false;       // the plug-in wrote 'par1' at finish
    std::string recordedBlob;    // its text up to the terminator
    int continueCalls = 0;
    double pluginSeconds = 0; // spent inside the plug-in's calls, its calls back included
};

class PluginHost {
public:
    explicit PluginHost(hostapi::EntryPoint entry);
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Runs prepare, start, continue and finish over image. The image changes only when every
    // call answers 0; otherwise the result tells why.
    RunResult run(Image& image, const RunOptions& options);
    // The about selector; no instance is involved.
    int16_t about(const RunOptions& options);

    // The plug-in's word, kept between calls and runs.
    intptr_t dataWord() const { return data_; }

private:
    struct Pending {
        bool active = false;
        bool inPlace = false; // outData was the image itself: nothing to copy back
        hostapi::HostRect rect{};
        int16_t lo = 0, hi = 0;
        hostapi::Fixed rate = hostapi::kFixedOne;
        int32_t rowBytes = 0;
    };

    void setUpRecord(const Image& image, const RunOptions& options);
    // Adds the time the call takes to pluginSeconds_.
    int16_t call(int16_t selector);
    // Fills the buffers for the record's current requests; 0 or the reason it cannot.
    int16_t deliver(bool forWriteBack);
    // The image's own pixels for a request that they serve as they are (whole pixels at the full
    // rate inside the image); null otherwise.
    uint8_t* inPlace(Image& image, const hostapi::HostRect& r, int lo, int hi) const;
    void writeBack();
    bool fail(RunResult& r, int16_t code, int16_t selector, const std::string& why);
    void trace(const std::string& line) const;

    static void progressProc(int32_t done, int32_t total);
    static int16_t advanceStateProc();
    static int16_t displayPixelsProc(const hostapi::PixelMap* source,
                                     const hostapi::PixelRect* sourceRect, int32_t row,
                                     int32_t column, void* context);
    static int16_t colorServicesProc(hostapi::ColorServicesInfo* info);

    hostapi::EntryPoint entry_;
    intptr_t data_ = 0;
    hostapi::FilterRecord record_{};
    hostapi::PlatformData platform_{};
    hostapi::DescriptorParameters descriptor_{};

    // State of the current run.
    const RunOptions* options_ = nullptr;
    Image source_;            // untouched copy: inData comes from here
    Image* target_ = nullptr; // the working destination: outData and the write-back
    hostapi::HostRect filter_{};
    std::vector<uint8_t> in_, out_, mask_;
    Pending pending_;
    std::string requestError_;
    double pluginSeconds_ = 0;

    static PluginHost* active_; // the host whose plug-in is being called
};

} // namespace host
