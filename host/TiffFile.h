// TIFF files through libtiff: gray, RGB, CMYK and CIELab at 8 and 16 bits, with extra planes.
#pragma once

#include "host/Image.h"
#include "host/ImageHeader.h"
#include "platform/TemporaryFile.h"

#include <cstdint>
#include <string>

namespace host {

// Also reads 1-bit gray, 8-bit palette images (as RGB, colour maps of 8- or 16-bit values),
// ICC-encoded Lab, tiles and separate planes; only unsigned integer samples. The first extra sample
// of an alpha kind is the one extra plane, straight (associated alpha is divided out); other extra
// samples are left out. An image beyond 32767 pixels a side or maxPixels, a tile larger than the
// image needs, a strip, tile or image that the file's data cannot hold, a compression or predictor
// that cannot decode the samples, or one that check refuses, is refused from the header, before
// anything is allocated for it, and so are JPEG strips or tiles whose scans a JPEG file would be
// refused for. Damaged JPEG data inside is an error, as in a JPEG file, and so is JPEG data after
// whose first warning libjpeg tells no more, and a warning of libtiff's that says a tag the
// picture is read by was ignored or assumed (a colour map cut off with the end of the file). The
// header given to check carries the Orientation tag; the image is read as stored.
bool readTiff(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
              const HeaderCheck& check = {});
// Uncompressed, interleaved; Lab as CIELab with signed a and b; the first extra plane as
// unassociated alpha, the others unspecified. Written into the file's new content, for the
// caller to commit.
bool writeTiff(platform::PendingFile& file, const Image& image, std::string& error);

} // namespace host
