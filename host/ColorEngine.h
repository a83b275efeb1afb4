// Colour conversion among RGB, CMYK, Lab and gray, for colour services and for the host's own
// image conversions: one lcms2 engine (sRGB, D50 Lab, gray with the sRGB curve, and CMYK as a
// device space over sRGB) so both give the same colours.
#pragma once

#include "host/Image.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // An engine transform between two of the spaces it has profiles for (all but CMYK).
    void* transform(int16_t sourceSpace, int16_t resultSpace);
    // Converts count pixels in the engine's 16-bit encoding.
    bool convertRow(int16_t from, int16_t to, const uint16_t* in, uint16_t* out, std::size_t count);

    Profiles* profiles_;
    std::map<std::pair<int16_t, int16_t>, void*> transforms_;
    std::vector<uint16_t> cmykRgb_, rgbCmyk_; // CMYK goes through RGB
};

} // namespace host
