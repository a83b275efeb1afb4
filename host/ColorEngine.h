// Colour conversion among RGB, CMYK, Lab and gray, for colour services and for the host's own
// image conversions: one lcms2 engine so both give the same colours.
#pragma once

#include "host/Image.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace host {

class ColorEngine {
public:
    ColorEngine();
    ~ColorEngine();
    ColorEngine(const ColorEngine&) = delete;
    ColorEngine& operator=(const ColorEngine&) = delete;

    // The engine of the process (transforms are made on first use and kept).
    static ColorEngine& shared();

    // Converts four components 0..255 in place between two colour-services spaces (Lab: L
    // 0..255, a and b neutral at 128). False, components unchanged, for a space it cannot convert.
    bool convertColor(int16_t sourceSpace, int16_t resultSpace, int16_t components[4]);

    // A copy of source in mode, extra planes carried over unchanged.
    bool convertImage(const Image& source, int mode, Image& result, std::string& error);

private:
    struct Profiles;
    void* transform(int16_t sourceSpace, int16_t resultSpace);

    Profiles* profiles_;
    std::map<std::pair<int16_t, int16_t>, void*> transforms_;
};

} // namespace host
