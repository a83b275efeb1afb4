// PNG files as the host reads them.
#include "FuzzSupport.h"
#include "platform/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::readAsFile(data, size, [](const std::string& path, std::string& error) {
        platform::PngImage image;
        platform::readPng(path, image, error, {UINT32_MAX, fuzzsupport::kMaxPixels});
    });
}
