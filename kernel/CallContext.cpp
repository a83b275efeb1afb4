/*
 * Holds the current host call's pointers in file-level variables, so code anywhere in the kernel
 * can reach them without passing them along. The pointers are borrowed and nothing here frees
 * them.
 */
#include "kernel/CallContext.h"

namespace {
hostapi::FilterRecord* currentRecord = nullptr;
intptr_t* currentData = nullptr;
int16_t* currentResult = nullptr;
// Set on its own: setCallContext leaves this record as it was.
hostapi::FilterRecord* adapterRecord = nullptr;
} // namespace

void setCallContext(int16_t* result, intptr_t* data, hostapi::FilterRecord* record) {
    currentResult = result;
    currentData = data;
    currentRecord = record;
}

hostapi::FilterRecord* callRecord() {
    return currentRecord;
}
intptr_t* callDataWord() {
    return currentData;
}
int16_t* callResult() {
    return currentResult;
}

void setCallResult(int16_t code) {
    if (currentResult) *currentResult = code;
}

int16_t callResultCode() {
    return currentResult ? *currentResult : int16_t(0);
}

void setHostFilterRecord(hostapi::FilterRecord* record) {
    adapterRecord = record;
}
hostapi::FilterRecord* hostFilterRecord() {
    return adapterRecord;
}
