// Image files in and out: PNG, TIFF and JPEG, read by their content and written by their name.
#pragma once

#include "host/Image.h"

#include <string>

namespace host {

enum class FileFormat { Unknown, Png, Tiff, Jpeg };

// The format a file name asks for (.png, .tif/.tiff, .jpg/.jpeg, any case).
FileFormat formatOfName(const std::string& path);

// Reads a PNG, TIFF or JPEG file in its own mode. False with one line in error otherwise.
bool readImage(const std::string& path, Image& image, std::string& error);

// Writes the image in the format of the name, converting it when the format cannot hold its
// mode (PNG: gray and RGB with one alpha plane; JPEG: 8-bit gray and RGB). The old file stays
// when writing fails.
bool writeImage(const std::string& path, const Image& image, std::string& error);

} // namespace host
