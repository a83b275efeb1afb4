// The filter record: everything the host tells a filter plug-in and the plug-in's requests back,
// and the plug-in's one exported entry point.
#pragma once

#include "hostapi/ColorServices.h"
#include "hostapi/Descriptor.h"
#include "hostapi/PixelMap.h"
#include "hostapi/Suites.h"
#include "hostapi/Types.h"

namespace hostapi {

using ProgressProc = void (*)(int32_t done, int32_t total);
// Delivers the buffers for the rectangles, planes and rates the plug-in has just set.
using AdvanceStateProc = int16_t (*)();
using DisplayPixelsProc = int16_t (*)(const PixelMap* source, const PixelRect* sourceRect,
                                      int32_t destinationRow, int32_t destinationColumn,
                                      void* platformContext);
using ColorServicesProc = int16_t (*)(ColorServicesInfo* info);

struct PlatformData {
    void* hostWindow; // the window that owns the plug-in's dialogs, or null
};

// Padding bytes keep the offsets of the 32-bit layout; elsewhere the layout is natural.
struct FilterRecord {
    // The hex number in a reserved field's name is its offset in the 32-bit layout, so a
    // neighbour's size can be checked by subtraction: progressProc takes four bytes at 0x08, which
    // puts this record's next gap at 0x0C.
    uint8_t reservedAt00[8];
    ProgressProc progressProc;
    uint8_t reservedAt0C[4];
    HostPoint imageSize; // v = height, h = width
    int16_t planes;
    // Sits at 0x16, which is not a multiple of four. That works without hidden padding because
    // HostRect holds only 16-bit members and so needs two-byte alignment; its eight bytes end at
    // 0x1E.
    HostRect filterRect;
    uint8_t reservedAt1E[22];
    // From here to outHiPlane are the plug-in's requests. They have to be set before advanceState
    // is called, since that call takes no arguments and reads the request from the record.
    HostRect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    HostRect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    // A single byte, which leaves haveMask on the odd offset 0x5D; the two bytes after haveMask
    // bring maskRect to 0x60.
    uint8_t reservedAt5C;
    uint8_t haveMask;
    uint8_t reservedAt5E[2];
    HostRect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t reservedAt70[16];
    // One of the kMode constants. It also decides the sample range: the 16-bit modes run to 32768,
    // not 65535.
    int16_t imageMode;
    uint8_t reservedAt82[2];
    // Fixed point 16.16, so a resolution of 300 is stored as 300 * 65536 = 19660800.
    Fixed imageHRes;
    Fixed imageVRes;
    uint8_t reservedAt8C[48];
    PlatformData* platformData;
    BufferProcs* bufferProcs;
    uint8_t reservedAtC4[8];
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    uint8_t reservedAtD4[12];
    AdvanceStateProc advanceState;
    // Ten bytes reach 0xEE; the three 16-bit paddings then end at 0xF4, and four more reserved
    // bytes put inputRate at 0xF8.
    uint8_t reservedAtE4[10];
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    uint8_t reservedAtF4[4];
    // Fixed point like the resolutions: kFixedOne is a rate of 1, and 0x20000 is 2.
    Fixed inputRate;
    Fixed maskRate;
    ColorServicesProc colorServices;
    uint8_t reservedAt104[44];
    int32_t inPlaneBytes;
    uint8_t reservedAt134[4];
    int32_t outPlaneBytes;
    uint8_t reservedAt13C[40];
    // Carries data both ways: the recorded descriptor goes in, and the one the plug-in wrote is
    // found in the same structure at finish.
    DescriptorParameters* descriptorParameters;
};

// The plug-in's export: selector, record, the host's data word (kept for the plug-in between
// calls) and the result, which the host sets to 0 before each call.
using EntryPoint = void (*)(int16_t selector, FilterRecord* record, intptr_t* data,
                            int16_t* result);
constexpr const char* kEntryPointName = "ENTRYPOINT";

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
// The offsets hold only with four-byte pointers. With eight-byte ones progressProc would already
// end at 0x10 and push imageSize to 0x14, hence the guard. Reserved fields need no check of their
// own, as a wrong size shows in the next named field: shrinking reservedAt1E from 22 to 20 bytes
// would move inRect from 0x34 to 0x32.
static_assert(__builtin_offsetof(FilterRecord, progressProc) == 0x08, "layout");
static_assert(__builtin_offsetof(FilterRecord, imageSize) == 0x10, "layout");
static_assert(__builtin_offsetof(FilterRecord, planes) == 0x14, "layout");
static_assert(__builtin_offsetof(FilterRecord, filterRect) == 0x16, "layout");
static_assert(__builtin_offsetof(FilterRecord, inRect) == 0x34, "layout");
static_assert(__builtin_offsetof(FilterRecord, inLoPlane) == 0x3C, "layout");
static_assert(__builtin_offsetof(FilterRecord, inHiPlane) == 0x3E, "layout");
static_assert(__builtin_offsetof(FilterRecord, outRect) == 0x40, "layout");
static_assert(__builtin_offsetof(FilterRecord, outLoPlane) == 0x48, "layout");
static_assert(__builtin_offsetof(FilterRecord, outHiPlane) == 0x4A, "layout");
static_assert(__builtin_offsetof(FilterRecord, inData) == 0x4C, "layout");
static_assert(__builtin_offsetof(FilterRecord, inRowBytes) == 0x50, "layout");
static_assert(__builtin_offsetof(FilterRecord, outData) == 0x54, "layout");
static_assert(__builtin_offsetof(FilterRecord, outRowBytes) == 0x58, "layout");
static_assert(__builtin_offsetof(FilterRecord, haveMask) == 0x5D, "layout");
static_assert(__builtin_offsetof(FilterRecord, maskRect) == 0x60, "layout");
static_assert(__builtin_offsetof(FilterRecord, maskData) == 0x68, "layout");
static_assert(__builtin_offsetof(FilterRecord, maskRowBytes) == 0x6C, "layout");
static_assert(__builtin_offsetof(FilterRecord, imageMode) == 0x80, "layout");
static_assert(__builtin_offsetof(FilterRecord, imageHRes) == 0x84, "layout");
static_assert(__builtin_offsetof(FilterRecord, imageVRes) == 0x88, "layout");
static_assert(__builtin_offsetof(FilterRecord, platformData) == 0xBC, "layout");
static_assert(__builtin_offsetof(FilterRecord, bufferProcs) == 0xC0, "layout");
static_assert(__builtin_offsetof(FilterRecord, displayPixels) == 0xCC, "layout");
static_assert(__builtin_offsetof(FilterRecord, handleProcs) == 0xD0, "layout");
static_assert(__builtin_offsetof(FilterRecord, advanceState) == 0xE0, "layout");
static_assert(__builtin_offsetof(FilterRecord, inputPadding) == 0xEE, "layout");
static_assert(__builtin_offsetof(FilterRecord, outputPadding) == 0xF0, "layout");
static_assert(__builtin_offsetof(FilterRecord, maskPadding) == 0xF2, "layout");
static_assert(__builtin_offsetof(FilterRecord, inputRate) == 0xF8, "layout");
static_assert(__builtin_offsetof(FilterRecord, maskRate) == 0xFC, "layout");
static_assert(__builtin_offsetof(FilterRecord, colorServices) == 0x100, "layout");
static_assert(__builtin_offsetof(FilterRecord, inPlaneBytes) == 0x130, "layout");
static_assert(__builtin_offsetof(FilterRecord, outPlaneBytes) == 0x138, "layout");
static_assert(__builtin_offsetof(FilterRecord, descriptorParameters) == 0x164, "layout");
// Four-byte pointers give 12 bytes up to reservedFlags, 8 for two pointers, 8 for the components
// and 8 for the last two pointers: 36.
static_assert(sizeof(ColorServicesInfo) == kColorServicesInfoSize, "layout");
#endif

} // namespace hostapi
