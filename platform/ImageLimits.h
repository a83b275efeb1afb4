// The checks an image reader makes on what a file declares before it allocates anything for it:
// a damaged or hostile header must not make the reader take more memory or time than the file
// could really fill.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Most pixels an image file is read with unless the user says otherwise.
constexpr uint64_t kDefaultMaxPixels = 1000000000;

// False with one line in error ("PATH: ...") when width x height is above maxPixels.
bool checkPixelCount(const std::string& path, uint64_t width, uint64_t height, uint64_t maxPixels,
                     std::string& error);

// False with one line in error when `what` (an image, a tile, a strip), declared to decode to
// decodedBytes, is more than fileBytes of data can give at the format's best compression of
// `ratio` bytes for each byte stored.
bool checkFileCanHold(const std::string& path, const std::string& what, uint64_t decodedBytes,
                      uint64_t fileBytes, uint64_t ratio, std::string& error);

} // namespace platform
