// The orientation an EXIF block gives its picture: the one value an editor applies on opening
// a photograph, read from the block's first directory and nothing else of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The Orientation entry (1..8) of an APP1 segment's payload ("Exif\0\0", then a TIFF header and
// directory): its first value, of any unsigned integer type (BYTE, SHORT or LONG) and count; 1
// when the payload is no EXIF block, has no such entry, or gives a first value outside 1..8. Reads
// nothing beyond size bytes, whatever the offsets in the block say.
int exifOrientation(const uint8_t* data, std::size_t size);

} // namespace host
