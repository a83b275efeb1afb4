// Image files in and out: PNG, TIFF and JPEG, read by their content and written by their name.
#pragma once

#include "host/Image.h"
#include "host/ImageHeader.h"
#include "platform/ImageLimits.h"
#include "platform/TemporaryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

constexpr uint64_t kDefaultMaxPixels = platform::kDefaultMaxPixels;
// The most pixel bytes a TIFF file is written with: 4 GiB less room for its own data.
constexpr std::size_t kMaxTiffPixelBytes = (std::size_t(1) << 32) - (std::size_t(1) << 20);

enum class FileFormat { Unknown, Png, Tiff, Jpeg };

// The format a file name asks for (.png, .tif/.tiff, .jpg/.jpeg, any case).
FileFormat formatOfName(const std::string& path);

// Reads a PNG, TIFF or JPEG file in its own mode, turned upright as the file's orientation
// says (a TIFF's Orientation tag, a JPEG's EXIF). False with one line in error otherwise, also
// for an image beyond kMaxImageSide pixels a side or maxPixels pixels, larger than the file can
// hold, or larger than the host holds (kMaxImageBytes), or one that check refuses: each is
// refused from its header, before anything is allocated for its pixels.
bool readImage(const std::string& path, Image& image, std::string& error,
               uint64_t maxPixels = kDefaultMaxPixels, const HeaderCheck& check = {});

// Whether the format of the name can hold the image as writeImage would write it (its size,
// after the conversion the format needs); false with one line in error otherwise.
bool canWrite(const std::string& path, const Image& image, std::string& error);
// The same for the image a header shows, upright, once it is in mode.
bool canWrite(const std::string& path, const ImageHeader& header, int mode, std::string& error);

// What writeImage holds beside the image while it writes the image a header shows, once it is
// in mode, in the format of the name: the conversion the format needs and the encoder's copy.
uint64_t writingBytes(const std::string& path, const ImageHeader& header, int mode);

// Writes the image in the format of the file's name into its new content, for the caller to
// commit, converting it when the format cannot hold its mode (PNG: gray and RGB with one alpha
// plane; JPEG: 8-bit gray and RGB).
bool writeImage(platform::PendingFile& file, const Image& image, std::string& error);
// The same, written over the file at path; the old file stays when writing fails.
bool writeImage(const std::string& path, const Image& image, std::string& error);

} // namespace host
