// Host handles through the record's handle suite, with a fallback of our own when the suite is
// unusable. A fallback handle is the address of a master block {data pointer, "OTOF"}; its data
// block stays at one address for the handle's life.
#pragma once

#include "hostapi/Suites.h"

#include <cstdint>

// True only for a suite of version exactly 1 with at least 7 routines, whose six routines the
// plug-in calls (new, dispose, getSize, setSize, lock, unlock) are all there. A newer version
// sets *newer when given.
bool hostHandlesAvailable(const hostapi::HandleProcs* suite, bool* newer = nullptr);

// A new handle from the suite when it is usable, otherwise a fallback handle; null on failure.
hostapi::HostHandle hostNewHandle(const hostapi::HandleProcs* suite, int32_t size);
// Fallback handles are recognised by their master block and handled here whatever the suite;
// every other handle is the host's and goes to the suite's own routine, or is left alone when
// the suite lacks it (freeing a host block ourselves would corrupt the host's heap).
void hostDisposeHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle);
void* hostLockHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle,
                     uint8_t moveHigh);
void hostUnlockHandle(const hostapi::HandleProcs* suite, hostapi::HostHandle handle);

// The size the handle was made with; -1 when it cannot be told.
int32_t hostHandleSize(const hostapi::HandleProcs* suite, hostapi::HostHandle handle);

hostapi::HostHandle fallbackNewHandle(int32_t size);
void fallbackDisposeHandle(hostapi::HostHandle handle);
bool isFallbackHandle(hostapi::HostHandle handle);
