// What an image file's header shows before any pixel is read, and the check a reader hands it
// to before it allocates anything for the pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

struct ImageHeader {
    std::string path;
    int32_t width = 0, height = 0; // as stored, within the sides the host presents
    int mode = -1;                 // the mode the reader gives the image in
    int extraPlanes = 0;
    // 1..8 as TIFF and EXIF count them: how the stored rows are turned to stand upright.
    int orientation = 1;
    // What the reader holds beside the image while it decodes (a whole decoded copy, a
    // progressive file's coefficients, a row of tiles).
    uint64_t readerBytes = 0;

    bool turned() const { return orientation >= 5 && orientation <= 8; }
    int32_t uprightWidth() const { return turned() ? height : width; }
    int32_t uprightHeight() const { return turned() ? width : height; }
    // The image's bytes in a mode, its extra planes carried over.
    uint64_t bytesIn(int imageMode) const;
    // "W x H", upright.
    std::string sizeText() const;
};

// Sees a header that passed the reader's own checks; false with one line in error refuses the
// file before any pixel memory is taken.
using HeaderCheck = std::function<bool(const ImageHeader&, std::string& error)>;

// Whether one image of the header's size in the mode stays within what the host holds
// (kMaxImageBytes); false with one line in error that names the limit.
bool checkHostCanHold(const ImageHeader& header, int mode, std::string& error);

// A size in bytes as people read it: "12.3 GB", "640 MB" (powers of 1000).
std::string byteText(uint64_t bytes);

} // namespace host
