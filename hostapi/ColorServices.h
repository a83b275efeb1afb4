// Colour services: the colour picker and single-colour conversion between colour spaces.
#pragma once

#include "hostapi/Types.h"

namespace hostapi {

enum : int16_t {
    kColorChoose = 0,  // run the colour picker
    kColorConvert = 1, // convert colorComponents from sourceSpace to resultSpace in place
};

// Colour spaces; components are 0..255 (Lab: L 0..255, a and b neutral at 128).
enum : int16_t {
    kSpaceChosen = -1, // whatever space the user chose in the picker
    kSpaceRGB = 0,
    kSpaceHSB = 1,
    kSpaceCMYK = 2,
    kSpaceLab = 3,
    kSpaceGray = 4,
    kSpaceHSL = 5,
};

struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    uint8_t reservedFlags[2];
    void* reservedSourceInfo;
    void* reservedResultInfo;
    int16_t colorComponents[4];
    void* reserved;
    // Pascal string shown by the picker, or null.
    const uint8_t* pickerPrompt;
};

// The size a plug-in states in infoSize: the record's size in the 32-bit layout.
constexpr int32_t kColorServicesInfoSize = 36;

} // namespace hostapi
