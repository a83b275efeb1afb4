// The host call in progress: its filter record, the host's data word and the result code.
// Rewritten at the start of every call other than about; valid only during a call.
#pragma once

#include "hostapi/FilterRecord.h"

#include <cstdint>

void setCallContext(int16_t* result, intptr_t* data, hostapi::FilterRecord* record);
hostapi::FilterRecord* callRecord();
intptr_t* callDataWord();
int16_t* callResult();
// Writes the result code of the call in progress (nothing outside a call).
void setCallResult(int16_t code);
// The call's result code, or 0 outside a call.
int16_t callResultCode();

// The record through which the host adapter reads and writes.
void setHostFilterRecord(hostapi::FilterRecord* record);
hostapi::FilterRecord* hostFilterRecord();
