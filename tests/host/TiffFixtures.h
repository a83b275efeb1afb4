// TIFF files for what the host's TIFF reader must refuse or read as the file means it: codecs
// that cannot run, damaged JPEG data, extra samples of each kind, colour maps of either range.
#pragma once

#include "ImageFixtures.h"

#include <cstdint>
#include <string>

namespace hosttest {

// Where the first strip or tile of a TIFF file lies, as libtiff reads it.
struct FirstPiece {
    uint64_t offset = 0, bytes = 0;
};
FirstPiece firstPiece(const std::string& path);

// The file at path written by `tiff`, then changed to declare width x height pixels in strips
// of `rowsPerStrip` rows (or one tile), and grown with zeros to at least `fileBytes` bytes: a
// small file that declares a large image whose data the file could hold.
std::string tiffDeclaring(const RawTiff& tiff, const std::string& path, uint32_t width,
                          uint32_t height, uint32_t rowsPerStrip, std::size_t fileBytes);

// A JPEG TIFF of one strip around a JPEG file's bytes, declaring width x height pixels of
// `samples` samples: old-style (COMPRESSION_OJPEG) or new (COMPRESSION_JPEG).
std::string jpegStripTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                          uint16_t samples, uint16_t photometric, uint16_t compression);

// A gray JPEG TIFF declaring width x height pixels in tiles of tileSide x tileSide, every tile
// given the one JPEG file's bytes.
std::string sharedJpegTilesTiff(const std::string& jpeg, uint32_t width, uint32_t height,
                                uint32_t tileSide);

// The extra samples' kinds written with a RawTiff (its extraTags).
std::function<void(TIFF*)> extraSampleKinds(std::vector<uint16_t> kinds);

} // namespace hosttest
