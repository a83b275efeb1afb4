// A filter record with small in-process suites, for driving the plug-in side without a host
// program. One record at a time (the suites' routines reach it through a static pointer).
#pragma once

#include "hostapi/FilterRecord.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct FakeRecord {
    hostapi::FilterRecord record{};
    hostapi::BufferProcs buffers{};
    hostapi::HandleProcs handles{};
    hostapi::DescriptorParameters descriptor{};
    hostapi::ReadDescriptorProcs readProcs{};
    hostapi::WriteDescriptorProcs writeProcs{};

    // What the routines saw.
    int colorCalls = 0;
    std::vector<hostapi::ColorServicesInfo> colorRequests;
    int advanceCalls = 0;
    int16_t advanceAnswer = 0; // what advanceState answers
    int displayCalls = 0;
    hostapi::PixelMap lastMap{};
    bool lastMapHadMask = false;
    int32_t displayRow = 0, displayColumn = 0;
    std::vector<std::pair<int32_t, int32_t>> progress;
    int liveBuffers = 0;
    int liveHandles = 0;
    int handleLocks = 0;
    int handleUnlocks = 0;
    // 'par1' text the read procs offer (none when empty) and what putText received.
    std::string recordedText;
    bool offerText = false;
    std::string writtenText;
    hostapi::HostHandle refusedText = nullptr; // a text handle putText did not take
    int textsDisposed = 0;

    FakeRecord();
    ~FakeRecord();
    FakeRecord(const FakeRecord&) = delete;
    FakeRecord& operator=(const FakeRecord&) = delete;

    // The image the record describes; the filter rectangle is all of it.
    void setImage(int mode, int width, int height, int planes) {
        record.imageMode = int16_t(mode);
        record.imageSize = hostapi::HostPoint{int16_t(height), int16_t(width)};
        record.planes = int16_t(planes);
        record.filterRect = hostapi::HostRect{0, 0, int16_t(height), int16_t(width)};
    }
    void withDescriptor(int16_t playInfo) {
        descriptor.playInfo = playInfo;
        record.descriptorParameters = &descriptor;
    }

    static FakeRecord* current;
};
