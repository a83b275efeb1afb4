// Scripting descriptors: the keyed values a host records for a filter step and plays back.
#pragma once

#include "hostapi/Types.h"

namespace hostapi {

struct ReadTokenRecord;
using ReadToken = ReadTokenRecord*;
struct WriteTokenRecord;
using WriteToken = WriteTokenRecord*;

// Value type of a text entry.
constexpr uint32_t kTypeText = fourCharCode("TEXT");

struct ReadDescriptorProcs {
    int16_t version;
    uint16_t procCount;
    // Opens the descriptor for reading the keys of the zero-terminated list; null when empty.
    ReadToken (*openReadDescriptorProc)(HostHandle descriptor, const uint32_t* keys);
    int16_t (*closeReadDescriptorProc)(ReadToken token);
    // Steps to the next key; answers 0 when there is none.
    uint8_t (*getKeyProc)(ReadToken token, uint32_t* key, uint32_t* type, int32_t* flags);
    // A new handle holding the current key's text, which the caller disposes.
    int16_t (*getTextProc)(ReadToken token, HostHandle* text);
};

struct WriteDescriptorProcs {
    int16_t version;
    uint16_t procCount;
    WriteToken (*openWriteDescriptorProc)();
    // Ends the token and hands out the descriptor it built.
    int16_t (*closeWriteDescriptorProc)(WriteToken token, HostHandle* descriptor);
    // Stores the text under key; the host takes the handle over.
    int16_t (*putTextProc)(WriteToken token, uint32_t key, HostHandle text);
};

constexpr int16_t kReadDescriptorProcsVersion = 0;
constexpr uint16_t kReadDescriptorProcsCount = 4;
constexpr int16_t kWriteDescriptorProcsVersion = 0;
constexpr uint16_t kWriteDescriptorProcsCount = 3;

// How a recorded step is played back: with the recorded values and no dialog unless they are
// missing; with the dialog; never with a dialog.
constexpr int16_t kPlayDontDisplay = 0;
constexpr int16_t kPlayDisplay = 1;
constexpr int16_t kPlaySilent = 2;

struct DescriptorParameters {
    int16_t playInfo;
    // In: the recorded descriptor (or null); out: the descriptor the plug-in wrote at finish.
    HostHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

} // namespace hostapi
