/*
 * Reads and writes image files by passing them to the reader or writer of their format. Reading
 * picks the format from the first bytes, passes a combined header check to that reader and turns
 * the result upright. Writing picks the format from the name, refuses what the format cannot hold,
 * converts the image if needed and then encodes it. canWrite and writingBytes predict sizes from a
 * header alone, so their plane and depth arithmetic has to stay in step with the conversions in
 * writeImage.
 */
#include "host/ImageFile.h"

#include "host/ColorEngine.h"
#include "host/JpegFile.h"
#include "host/TiffFile.h"
#include "hostapi/ColorServices.h"
#include "platform/Png.h"

#include "platform/File.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    // The length test comes first, so the pointer never lands before the start of a short name.
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Looks only at the leading bytes and closes the file again; the reader opens it anew by path.
// Unknown comes back with error filled in.
FileFormat sniff(const std::string& path, std::string& error) {
    std::string why;
    const int fd = platform::openRegularFile(path, why);
    if (fd < 0) {
        error =
            path + ": " + why + (errno == EISDIR || errno == EINVAL ? ", not an image file" : "");
        return FileFormat::Unknown;
    }
    unsigned char head[8] = {};
    ssize_t n;
    // A read interrupted by a signal is repeated. After a short or failed read, n keeps the tests
    // below from matching on bytes that were not read.
    while ((n = ::read(fd, head, sizeof head)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n == 8 && std::memcmp(head, png, 8) == 0) return FileFormat::Png;
    // "II" marks little-endian and "MM" big-endian files, so the version number's zero byte
    // changes sides. Version 43 is BigTIFF, which goes to the TIFF reader too.
    if (n >= 4 &&
        ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
        return FileFormat::Tiff;
    if (n >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return FileFormat::Jpeg;
    error = path + ": not a PNG, TIFF or JPEG file";
    return FileFormat::Unknown;
}

bool readPngImage(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
                  const HeaderCheck& check) {
    // One or two channels count as gray, three or more as RGB; the channels beyond the mode's own
    // become extra planes. A 2-channel, 16-bit file is gray16 with one extra plane.
    const auto modeOfPng = [](const platform::PngImage& png) {
        const bool color = png.channels >= 3, wide = png.bitDepth == 16;
        return color ? (wide ? hostapi::kModeRGB16 : hostapi::kModeRGB8)
                     : (wide ? hostapi::kModeGray16 : hostapi::kModeGray8);
    };
    // The decoded file is held whole beside the image.
    const auto checkShape = [&](const platform::PngImage& shape, std::string& why) {
        ImageHeader header;
        header.path = path;
        header.width = int32_t(shape.width);
        header.height = int32_t(shape.height);
        header.mode = modeOfPng(shape);
        header.extraPlanes = shape.channels - modeChannels(header.mode);
        header.readerBytes = uint64_t(shape.rowBytes()) * shape.height;
        return !check || check(header, why);
    };
    platform::PngImage png;
    if (!platform::readPng(path, png, error, {uint64_t(kMaxImageSide), maxPixels}, checkShape))
        return false;
    const bool wide = png.bitDepth == 16;
    const int mode = modeOfPng(png);
    // Decoding fills a local image that is moved out at the end, so a failure leaves the caller's
    // image as it was.
    Image result;
    if (!result.allocate(int32_t(png.width), int32_t(png.height), mode,
                         png.channels - modeChannels(mode))) {
        error = path + ": cannot hold the image";
        return false;
    }
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
            for (int c = 0; c < png.channels; ++c) {
                uint32_t v = png.sample(x, y, c);
                // 16-bit file samples are rescaled to the host's range, 65535 becoming 32768;
                // 8-bit samples go over unchanged.
                result.setSample(int32_t(x), int32_t(y), c, wide ? fromFile16(v) : v);
            }
    image = std::move(result);
    return true;
}

// Expects a gray or RGB image; writeImage converts the other modes first.
bool writePngImage(platform::PendingFile& file, const Image& image, std::string& error) {
    const int colorPlanes = image.colorPlanes();
    const int alpha = image.extraPlanes() > 0 ? 1 : 0; // the format holds one alpha plane
    platform::PngImage png;
    if (!png.allocate(uint32_t(image.width), uint32_t(image.height), colorPlanes + alpha,
                      image.sampleBytes() * 8)) {
        error = file.path() + ": cannot hold the image";
        return false;
    }
    const bool wide = image.sampleBytes() == 2;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < colorPlanes + alpha; ++c) {
                // Extra planes follow the colour planes, so index colorPlanes is the first extra
                // plane, written as alpha. Further ones are left out.
                uint32_t v = image.sample(x, y, c);
                png.setSample(uint32_t(x), uint32_t(y), c, uint16_t(wide ? toFile16(v) : v));
            }
    return platform::writePng(file, png, error);
}

// Whether the format of the name writes the mode and extra planes as they are; otherwise the
// image is converted first (PNG: to gray or RGB at its depth; JPEG: to 8-bit gray or RGB, and
// then its colour planes alone).
bool writesAsIs(FileFormat format, int mode, int extraPlanes) {
    const int16_t space = modeColorSpace(mode);
    const bool grayOrRgb = space == hostapi::kSpaceGray || space == hostapi::kSpaceRGB;
    switch (format) {
    case FileFormat::Png:
        return grayOrRgb;
    case FileFormat::Jpeg:
        return grayOrRgb && modeSampleBytes(mode) == 1 && extraPlanes == 0;
    // TIFF takes every mode. Unknown lands here too, but writeImage has already refused it through
    // canWrite.
    default:
        return true;
    }
}

// The image in a mode the format can hold: same depth or 8 bits, the space or RGB.
bool convertFor(const Image& image, bool keepDepth, Image& result, std::string& error) {
    int16_t space = modeColorSpace(image.mode);
    // Gray stays gray, while CMYK and Lab become RGB. A cmyk16 image thus goes to rgb16 when the
    // depth is kept and to rgb8 when it is not.
    if (space != hostapi::kSpaceGray) space = hostapi::kSpaceRGB;
    int mode = modeOf(space, keepDepth ? image.sampleBytes() : 1);
    return ColorEngine::shared().convertImage(image, mode, result, error);
}

} // namespace

FileFormat formatOfName(const std::string& path) {
    if (endsWith(path, ".png")) return FileFormat::Png;
    if (endsWith(path, ".tif") || endsWith(path, ".tiff")) return FileFormat::Tiff;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return FileFormat::Jpeg;
    return FileFormat::Unknown;
}

bool readImage(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
               const HeaderCheck& check) {
    // Every reader hands its header here before it allocates: what the host holds, then the
    // caller's check.
    ImageHeader seen;
    // Remembers the header in seen, because its orientation is needed once the pixels are in. The
    // caller's check runs only on headers that pass the host's own limit.
    const HeaderCheck gate = [&](const ImageHeader& header, std::string& why) {
        seen = header;
        return checkHostCanHold(header, header.mode, why) && (!check || check(header, why));
    };
    bool read = false;
    switch (sniff(path, error)) {
    case FileFormat::Png:
        read = readPngImage(path, image, error, maxPixels, gate);
        break;
    case FileFormat::Tiff:
        read = readTiff(path, image, error, maxPixels, gate);
        break;
    case FileFormat::Jpeg:
        read = readJpeg(path, image, error, maxPixels, gate);
        break;
    default:
        // sniff has already set error.
        return false;
    }
    // The readers deliver the rows as stored, so turning comes last. While it runs, the stored and
    // the upright copy are both in memory.
    if (read && seen.orientation != 1) image = uprightImage(image, seen.orientation);
    return read;
}

// Only the size and the name are judged, so a caller can ask before any pixels exist.
bool canWrite(const std::string& path, const ImageHeader& header, int mode, std::string& error) {
    const FileFormat format = formatOfName(path);
    if (format == FileFormat::Unknown) {
        error = path + ": unknown image format (use .png, .tif or .jpg)";
        return false;
    }
    const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
    const uint64_t sampleBytes = uint64_t(modeSampleBytes(mode));
    if (format == FileFormat::Png) {
        // As written: gray or RGB at the image's depth, with one alpha plane at most.
        const uint64_t planes = (modeChannels(mode) == 1 ? 1 : 3) + (header.extraPlanes > 0);
        // CMYK and Lab count as 3 planes because they are written as RGB. A 30000 x 20000 cmyk16
        // image with extra planes counts 4 planes of 2 bytes, 4.8 billion bytes, and is refused.
        if (pixels * planes * sampleBytes > platform::kPngMaxBytes) {
            error = path + ": a PNG file of this program holds at most 2 GiB of pixels; the " +
                    header.sizeText() + " image is larger (write a .tif instead)";
            return false;
        }
    }
    // Offsets in a TIFF file are 32 bits: the pixels and the file's own data must stay below
    // 4 GiB.
    if (format == FileFormat::Tiff && header.bytesIn(mode) > kMaxTiffPixelBytes) {
        error = path + ": a TIFF file holds less than 4 GiB of pixels; the " + header.sizeText() +
                " image is larger";
        return false;
    }
    return true;
}

bool canWrite(const std::string& path, const Image& image, std::string& error) {
    // An Image in memory has no orientation of its own, so the header's default of 1 makes the
    // message show its sides as they are.
    ImageHeader shape;
    shape.width = image.width;
    shape.height = image.height;
    shape.extraPlanes = image.extraPlanes();
    return canWrite(path, shape, image.mode, error);
}

uint64_t writingBytes(const std::string& path, const ImageHeader& header, int mode) {
    const FileFormat format = formatOfName(path);
    // The colour planes after conversion: gray keeps 1, and the rest have 3.
    const int colorPlanes = modeColorSpace(mode) == hostapi::kSpaceGray ? 1 : 3;
    const bool asIs = writesAsIs(format, mode, header.extraPlanes);
    const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
    const uint64_t sampleBytes = uint64_t(modeSampleBytes(mode));
    if (format == FileFormat::Png) {
        // The PNG's own copy, after a conversion to gray or RGB when the mode is neither.
        const uint64_t png = pixels * (colorPlanes + (header.extraPlanes > 0)) * sampleBytes;
        // The converted image is counted with all its extra planes, the PNG copy with one at most.
        // For 1000 x 1000 pixels of lab16 with 2 extra planes that is 8 MB for the PNG plus 10 MB
        // for the conversion.
        return png + (asIs ? 0 : pixels * (colorPlanes + header.extraPlanes) * sampleBytes);
    }
    if (format == FileFormat::Jpeg && !asIs)
        // Converted to 8 bits, and then its colour planes alone.
        return pixels * (colorPlanes + header.extraPlanes) + pixels * colorPlanes;
    // Reached for TIFF, for a JPEG that needs no conversion, and for a name of unknown format.
    return 0; // written a row at a time
}

bool writeImage(platform::PendingFile& file, const Image& image, std::string& error) {
    const std::string& path = file.path();
    // This has to come first: it rejects unknown names, so whatever is neither TIFF nor PNG below
    // is JPEG.
    if (!canWrite(path, image, error)) return false;
    const FileFormat format = formatOfName(path);
    if (format == FileFormat::Tiff) return writeTiff(file, image, error);
    const bool asIs = writesAsIs(format, image.mode, image.extraPlanes());
    if (format == FileFormat::Png) {
        if (asIs) return writePngImage(file, image, error);
        Image converted;
        return convertFor(image, true, converted, error) && writePngImage(file, converted, error);
    }
    if (asIs) return writeJpeg(file, image, error);
    Image converted;
    if (!convertFor(image, false, converted, error)) return false;
    Image flat; // the format has no alpha: the colour planes only
    // writeJpeg refuses extra planes, so the colour planes are copied into an image without them.
    // allocate leaves the densities alone, hence the two assignments after it.
    flat.allocate(converted.width, converted.height, converted.mode, 0);
    flat.hRes = converted.hRes;
    flat.vRes = converted.vRes;
    for (int32_t y = 0; y < flat.height; ++y)
        for (int32_t x = 0; x < flat.width; ++x)
            std::memcpy(flat.pixel(x, y), converted.pixel(x, y), flat.pixelBytes());
    return writeJpeg(file, flat, error);
}

bool writeImage(const std::string& path, const Image& image, std::string& error) {
    platform::PendingFile file;
    // The chain stops at the first failure, so commit is reached only after the whole image was
    // written.
    return file.create(path, error) && writeImage(file, image, error) && file.commit(error);
}

} // namespace host
