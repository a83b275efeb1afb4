// JPEG files through libjpeg: 8-bit gray, RGB and CMYK in; 8-bit gray and RGB out.
#pragma once

#include "host/Image.h"
#include "host/ImageHeader.h"
#include "host/JpegScans.h"
#include "platform/TemporaryFile.h"

#include <cstdint>
#include <string>

namespace host {

// Damaged data is an error, never a half image; so is a progressive file whose scans do not
// form a valid progression (a coefficient's first scan given twice, a refinement out of turn),
// and a file of more than kMaxJpegScans scans, both judged from the markers before any scan is
// decoded. A file whose declared size (said upright) is beyond 32767 pixels a side or
// maxPixels, or more than its data can hold, or that check refuses, is refused from its header,
// before anything is allocated or decoded. The header given to check carries the EXIF
// orientation and the coefficients a file of several scans is decoded through; the image is
// read as stored. Densities in dots per inch or per centimetre are carried.
bool readJpeg(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
              const HeaderCheck& check = {});
// Whether a warning of libjpeg, given as its text (as a library that drives libjpeg passes it
// on), tells of damaged data: every warning does but those about markers that change nothing
// in the pixels.
bool jpegWarningIsDamage(const std::string& text);
// The image must be 8-bit gray or RGB without extra planes. Written into the file's new
// content, for the caller to commit.
bool writeJpeg(platform::PendingFile& file, const Image& image, std::string& error,
               int quality = 92);

} // namespace host
