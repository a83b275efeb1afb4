// Files whose headers say what the host must act on before any pixel is read: JPEG made with
// libjpeg and then edited segment by segment (EXIF orientation, densities, scan sequences,
// processes this build cannot decode), PNG written chunk by chunk, and large TIFF made of one
// small compressed tile repeated.
#pragma once

#include "host/Image.h"
#include "hostapi/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// One scan of a progressive script: the components (indexes), the coefficients Ss..Se, and the
// successive approximation bits Ah, Al.
struct Scan {
    std::vector<int> components;
    int first = 0, last = 0, high = 0, low = 0;
};

struct JpegSpec {
    int orientation = 0; // an EXIF segment that gives it; 0: none
    // The orientation entry's type (1 BYTE, 3 SHORT, 4 LONG) and count: the orientation, then
    // values of 1.
    int exifType = 3;
    uint32_t exifCount = 1;
    uint16_t density = 0;    // dots per unit in the JFIF header; 0: libjpeg's default
    uint8_t densityUnit = 1; // 1 inches, 2 centimetres
    bool progressive = false;
    std::vector<Scan> scans; // the progression; empty: libjpeg's own
    bool arithmetic = false;
    int quality = 100;
};

// The image (8-bit gray, RGB or, with two planes, two components of their own) as a JPEG.
std::string jpegOf(const host::Image& image, const JpegSpec& spec = {});

// The same JPEG with its `scan`th scan (from 0: the SOS segment and its coded data) given
// `times` times in a row.
std::string repeatScan(const std::string& jpeg, int scan, int times);
// Where the frame header (SOF) begins: its marker's 0xff.
std::size_t frameAt(const std::string& jpeg);
// Where the `scan`th scan header (SOS, from 0) begins: its marker's 0xff.
std::size_t scanAt(const std::string& jpeg, int scan);
// The same JPEG declaring width x height pixels: its data left as it is.
std::string declaring(std::string jpeg, uint16_t width, uint16_t height);
// The same JPEG with a comment right after its start whose length says 0, which the decoder
// passes over as a segment of nothing.
std::string withEmptyComment(std::string jpeg);
// The same JPEG with `count` fill bytes (0xff) before its end marker, which the decoder passes
// over one by one.
std::string withFillBeforeEnd(std::string jpeg, std::size_t count);

// A progression in which every coefficient of every component has a scan of its own after the
// DC scan: 1 + 63 x components scans, each valid. Refined: each AC coefficient's first scan
// leaves out its last bit, and a second scan gives it: 1 + 126 x components scans.
std::vector<Scan> scanPerCoefficient(int components, bool refined = false);

// A PNG chunk: length, type, data and CRC.
std::string pngChunk(const std::string& type, const std::string& data);
// A PNG that declares width x height 8-bit pixels of the colour type, with `before` (whole
// chunks) between its header and its image data, and an empty compressed stream for data.
std::string pngDeclaring(uint32_t width, uint32_t height, int colorType = 2,
                         const std::string& before = "");

// A tiled TIFF of width x height pixels of one value, `samples` samples of `bits` each,
// compressed with `compression`: one tile written once and repeated, a few kilobytes for
// gigabytes of pixels.
void writeUniformTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t samples,
                      uint16_t bits, uint16_t compression);

// A picture of 16 x 16 blocks of one colour each, all told apart: JPEG keeps it all but exactly.
host::Image blockPicture(int32_t width, int32_t height, int mode = hostapi::kModeRGB8);

// The picture upright seen as a file with TIFF or EXIF orientation 1..8 stores it: its 0th row
// along one side of the picture, its 0th column along another.
host::Image storedAs(const host::Image& upright, int orientation);

} // namespace hosttest
