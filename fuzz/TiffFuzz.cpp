// TIFF files as the host reads them.
#include "FuzzSupport.h"
#include "host/TiffFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::readAsFile(data, size, [](const std::string& path, std::string& error) {
        host::Image image;
        host::readTiff(path, image, error, fuzzsupport::kMaxPixels);
    });
}
