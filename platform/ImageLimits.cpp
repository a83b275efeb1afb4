#include "platform/ImageLimits.h"

namespace platform {

bool checkPixelCount(const std::string& path, uint64_t width, uint64_t height, uint64_t maxPixels,
                     std::string& error) {
    // Sides are at most 32 bits in every format read, so the product cannot wrap.
    if (width * height <= maxPixels) return true;
    error = path + ": the image is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, more than the limit of " + std::to_string(maxPixels) + " (see --max-pixels)";
    return false;
}

bool checkFileCanHold(const std::string& path, const std::string& what, uint64_t decodedBytes,
                      uint64_t fileBytes, uint64_t ratio, std::string& error) {
    const uint64_t most = fileBytes > UINT64_MAX / ratio ? UINT64_MAX : fileBytes * ratio;
    if (decodedBytes <= most) return true;
    error = path + ": the file is damaged: it declares " + what + " of " +
            std::to_string(decodedBytes) + " bytes, more than its " + std::to_string(fileBytes) +
            " bytes can hold";
    return false;
}

} // namespace platform
