// A host of the tests' own, written against the plug-in interface alone and as strict as its
// rules allow: every buffer it hands over is exactly as large as the record says, its handles can
// move whenever they are unlocked, its rows may carry padding of any byte count, and its records
// can carry a host's mistakes. It drives built plug-ins in this process, one document per
// instance; its colour services convert as tintora's do.
#pragma once

#include "host/Image.h"
#include "hostapi/FilterRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stricthost {

// Still handles keep their place; moving ones go to a new block at each lock that finds them
// unlocked (the old block is freed). A lock is a flag: one unlock releases any number of locks.
enum class Handles { Still, Moving };

// Handles and buffers of every document that are not disposed or freed yet.
int liveHandles();
int liveBuffers();

using RecordChange = std::function<void(hostapi::FilterRecord&)>;

// One document: an image, its filter record and the data word of one plug-in instance. Runs are
// played back silently, with the parameter text when one is given.
class Document {
public:
    Document(hostapi::EntryPoint entry, host::Image& image, Handles handles,
             const std::string& parameters = std::string());
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A host's mistake: a change to the record before each call, and one to each answer, before
    // the buffers of the answer are made.
    RecordChange beforeCall, inAnswer;
    // Bytes after each row of the input and of the output buffers, beyond the row's pixels. The
    // last row has none: a buffer ends with its last pixel.
    int32_t inRowPadding = 0, outRowPadding = 0;

    // Calls the selector with the result set to 0 and answers the result. When start or continue
    // answers 0, the output delivered before is written back and the plug-in's next request is
    // answered.
    int16_t call(int16_t selector);
    // prepare, start, continue until the rectangles are empty, finish: the first non-zero answer
    // ends the run and is answered.
    int16_t run();
    // continue until the rectangles are empty: the first non-zero answer, or 0.
    int16_t filter();

    intptr_t dataWord() const { return data_; }
    // The selector whose answer ended the run; -1 while none did.
    int16_t failedSelector() const { return failed_; }
    // The output buffer of the last answer still holds what the host put there, or took back.
    bool outputUntouched() const { return out_ == outAsDelivered_; }
    // What the plug-in recorded at finish.
    const std::string& recorded() const { return recorded_; }
    // The regions the plug-in asked for through advanceState.
    int regionRequests() const { return regionRequests_; }

private:
    // What the host handed over for the plug-in to write, and writes back after its next call.
    struct Delivery {
        hostapi::HostRect rect;
        int lo, hi;
        int32_t sampleBytes, rowBytes;
        hostapi::Fixed rate;
    };

    static int16_t advanceStateProc();
    bool requested() const;
    void answer();
    void fill(const host::Image& image, const hostapi::HostRect& rect, int lo, int hi,
              int32_t sampleBytes, int32_t padding, std::vector<uint8_t>& buffer,
              int32_t& rowBytes) const;
    void writeBack();

    hostapi::EntryPoint entry_;
    host::Image& image_;
    const host::Image source_;
    hostapi::FilterRecord record_{};
    hostapi::PlatformData platform_{};
    hostapi::DescriptorParameters descriptor_{};
    hostapi::HostHandle played_ = nullptr;
    intptr_t data_ = 0;
    int16_t failed_ = -1;
    std::vector<uint8_t> in_, out_, outAsDelivered_;
    Delivery delivered_{};
    bool pending_ = false;
    std::string recorded_;
    int regionRequests_ = 0;
};

} // namespace stricthost
