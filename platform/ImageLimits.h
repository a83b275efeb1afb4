// The checks an image reader makes on what a file declares before it allocates anything for it:
// a damaged or hostile header must not make the reader take more memory or time than the file
// could really fill.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Most pixels an image file is read with unless the user says otherwise.
constexpr uint64_t kDefaultMaxPixels = 1000000000;

// The sizes a reader's caller can take: the longest side and the most pixels.
struct SizeLimits {
    uint64_t maxSide = UINT32_MAX;
    uint64_t maxPixels = kDefaultMaxPixels;
};

// False with one line in error ("PATH: ...") naming the limit the declared size breaks: no
// pixels, a side above limits.maxSide, or more pixels than limits.maxPixels.
bool checkImageSize(const std::string& path, uint64_t width, uint64_t height,
                    const SizeLimits& limits, std::string& error);

// False with one line in error when `what` (an image, a tile, a strip), declared to decode to
// decodedBytes, is more than fileBytes of data can give at the format's best compression of
// `ratio` bytes for each byte stored; `of` says what the bytes counted are (" of image data"),
// when they are not the whole file.
bool checkFileCanHold(const std::string& path, const std::string& what, uint64_t decodedBytes,
                      uint64_t fileBytes, uint64_t ratio, std::string& error,
                      const std::string& of = "");

} // namespace platform
