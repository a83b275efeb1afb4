// JPEG files through libjpeg: 8-bit gray, RGB and CMYK in; 8-bit gray and RGB out.
#pragma once

#include "host/Image.h"

#include <string>

namespace host {

bool readJpeg(const std::string& path, Image& image, std::string& error);
// The image must be 8-bit gray or RGB without extra planes.
bool writeJpeg(const std::string& path, const Image& image, std::string& error, int quality = 92);

} // namespace host
