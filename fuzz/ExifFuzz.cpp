// EXIF blocks as the JPEG reader hands them over for their orientation.
#include "host/ExifOrientation.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int orientation = host::exifOrientation(data, size);
    if (orientation < 1 || orientation > 8) std::abort();
    return 0;
}
