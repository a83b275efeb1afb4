// Pixel memory through the record's buffer suite. Without a usable suite nothing is allocated
// and nothing locks; the memory handles turn that into their exception.
#pragma once

#include "hostapi/Suites.h"

#include <cstdint>

// True only for a suite of version exactly 2 with more than 4 routines, all five of them there.
// A newer version sets *newer when given.
bool hostBuffersAvailable(const hostapi::BufferProcs* suite, bool* newer = nullptr);

// Sets *id to 0 first; the suite's answer, or -108 without a usable suite.
int16_t hostAllocateBuffer(const hostapi::BufferProcs* suite, int32_t size, hostapi::BufferID* id);
void hostFreeBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id);
void* hostLockBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id, uint8_t moveHigh);
void hostUnlockBuffer(const hostapi::BufferProcs* suite, hostapi::BufferID id);
