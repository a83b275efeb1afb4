// Colour services: the colour picker and single-colour conversion between colour spaces.
#pragma once

#include "hostapi/Types.h"

namespace hostapi {

// Selectors: run the colour picker; convert colorComponents from sourceSpace to resultSpace in
// place.
constexpr int16_t kColorChoose = 0;
constexpr int16_t kColorConvert = 1;

// Colour spaces; components are 0..255 (Lab: L 0..255, a and b neutral at 128).
constexpr int16_t kSpaceChosen = -1; // whatever space the user chose in the picker
constexpr int16_t kSpaceRGB = 0;
constexpr int16_t kSpaceHSB = 1;
constexpr int16_t kSpaceCMYK = 2;
constexpr int16_t kSpaceLab = 3;
constexpr int16_t kSpaceGray = 4;
constexpr int16_t kSpaceHSL = 5;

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
