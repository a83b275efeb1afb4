/*
 * Judges declared image sizes by arithmetic alone: each check returns true and leaves the error
 * text untouched, or returns false with one line that starts with the path.
 */
#include "platform/ImageLimits.h"

namespace platform {

bool checkImageSize(const std::string& path, uint64_t width, uint64_t height,
                    const SizeLimits& limits, std::string& error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Zero needs its own test, since 0 x 500 would pass both limits below.
    if (width == 0 || height == 0) {
        error = path + ": the image is " + size + ": it has no pixels";
        return false;
    }
    if (width > limits.maxSide || height > limits.maxSide) {
        error = path + ": the image is " + size + ", more than " + std::to_string(limits.maxSide) +
                " pixels a side";
        return false;
    }
    // Sides are at most 32 bits in every format read, so the product cannot wrap.
    if (width * height > limits.maxPixels) {
        error = path + ": the image is " + size + ", more than the limit of " +
                std::to_string(limits.maxPixels) + " (see --max-pixels)";
        return false;
    }
    return true;
}

bool checkFileCanHold(const std::string& path, const std::string& what, uint64_t decodedBytes,
                      uint64_t fileBytes, uint64_t ratio, std::string& error,
                      const std::string& of) {
    // The division finds out beforehand whether the product would wrap, and caps it if so; ratio
    // must not be 0. With 100 bytes at ratio 8 the most is 800, and exactly 800 passes.
    const uint64_t most = fileBytes > UINT64_MAX / ratio ? UINT64_MAX : fileBytes * ratio;
    if (decodedBytes <= most) return true;
    error = path + ": the file is damaged: it declares " + what + " of " +
            std::to_string(decodedBytes) + " bytes, more than its " + std::to_string(fileBytes) +
            " bytes" + of + " can hold";
    return false;
}

} // namespace platform
