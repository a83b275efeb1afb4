/*
 * Works out how many bytes an image would take from its header alone, and compares that with the
 * host's limit. checkHostCanHold builds its refusal from the upright size and the readable byte
 * count.
 */
#include "host/ImageHeader.h"

#include "host/Image.h"

#include <cstdio>

namespace host {

// An unsupported mode has a sample size of 0, so the result is 0.
uint64_t ImageHeader::bytesIn(int imageMode) const {
    return uint64_t(width) * uint64_t(height) * uint64_t(modeChannels(imageMode) + extraPlanes) *
           uint64_t(modeSampleBytes(imageMode));
}

std::string ImageHeader::sizeText() const {
    return std::to_string(uprightWidth()) + " x " + std::to_string(uprightHeight());
}

bool checkHostCanHold(const ImageHeader& header, int mode, std::string& error) {
    const uint64_t bytes = header.bytesIn(mode);
    if (bytes <= kMaxImageBytes) return true;
    error = (header.path.empty() ? "" : header.path + ": ") + "the " + header.sizeText() +
            " image takes " + byteText(bytes) + " in " + modeName(mode) +
            ", more than the 4 GiB one image may take here";
    return false;
}

std::string byteText(uint64_t bytes) {
    static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    int unit = 0;
    // Stops at EB, the last unit, which keeps the index inside the table.
    while (value >= 1000 && unit < 6) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // 1500 gives "1.5 kB" and 640000000 gives "640 MB".
    if (unit == 0 || value >= 100)
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

} // namespace host
