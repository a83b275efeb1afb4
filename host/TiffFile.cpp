#include "host/TiffFile.h"

#include "host/JpegFile.h"
#include "host/JpegScans.h"
#include "hostapi/ColorServices.h"
#include "platform/File.h"
#include "platform/ImageLimits.h"
#include "platform/TemporaryFile.h"

#include <strings.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

struct Messages {
    std::string path;   // some of libtiff's messages start with it, which the caller says once
    std::string first;  // the first error
    std::string damage; // why the pixel data is not taken, from the first warning that tells
};

std::string messageText(const Messages& messages, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    const std::string name = messages.path + ": ";
    if (line.compare(0, name.size(), name) == 0) line.erase(0, name.size());
    return line;
}

// libtiff's own bound on a JPEG strip's scans names a way round it: said in the reader's words.
// Scans are judged before any strip is decoded, so libtiff refuses only where its own bound is
// set below the reader's.
std::string scanBoundText(const std::string& text) {
    int scan = 0, most = 0;
    if (std::sscanf(text.c_str(), "Scan number %d exceeds maximum scans (%d)", &scan, &most) != 2)
        return text;
    const std::string read = std::to_string(std::max(most - 1, 0));
    return "the JPEG data has more than " + read + " scans (at most " + read + " are read)";
}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* messages = static_cast<Messages*>(user);
    if (messages->first.empty())
        messages->first = scanBoundText(messageText(*messages, format, args));
    return 1;
}

// The tags the picture is read by: one that libtiff ignored, or whose value it assumed, leaves
// a picture other than the file's (a palette's indexes read as gray, an alpha left out, rows
// not turned), or none with its cause unsaid (JPEG strips without the tables they were coded
// by). Where the strips and tiles lie is not among them: a piece without its place or size is
// an error when it is read.
constexpr const char* kPictureTags[] = {
    "ImageWidth",   "ImageLength",  "BitsPerSample", "SamplesPerPixel",  "Photometric",
    "ColorMap",     "ExtraSamples", "PlanarConfig",  "SampleFormat",     "Compression",
    "Predictor",    "InkSet",       "Orientation",   "YCbCrSubsampling", "Subsampling",
    "RowsPerStrip", "TileWidth",    "TileLength",    "FillOrder",        "JPEGTables"};

// libtiff's warnings that leave the picture as the file means it.
constexpr const char* kHarmlessTiffWarnings[] = {
    // A tag of the writer's own, or one libtiff has no reading for: nothing here reads it.
    "Unknown field with tag",
    "is TIFF_SETGET_UNDEFINED and thus tag is not read from file",
    // The inks are counted by the samples here, and told CMYK by InkSet.
    "NumberOfInks",
    // libtiff finds each tag wherever it stands.
    "Invalid TIFF directory; tags are not sorted in ascending order",
    // More values than the tag has: the first are taken, as they should be.
    "; tag trimmed",
    // TransferFunction and the sample value bounds, which the reader does not apply, dropped.
    " tag value is changing, but ",
    // Samples beyond the colour without kinds, labelled unspecified: left out here all the same.
    "Sum of Photometric type-related color channels and ExtraSamples",
    // Whole strips and tiles that other writers lay out so: decoded all the same.
    "Nonstandard tile width",
    "Nonstandard tile length",
    "Old-style LZW codes",
    // LZW data that ends without its end code: a strip short of rows is an error of its own.
    "not terminated with EOI code",
    // Progressive JPEG strips are decoded all the same; their scans are judged before.
    "The JPEG strip/tile is encoded with progressive mode",
    // A last strip whose JPEG data runs below the image: the rows beyond it are dropped.
    "JPEG strip size exceeds expected dimensions",
    // YCbCr JPEG data sampled otherwise than the subsampling tag's default, without the tag:
    // libjpeg decodes the data by its own sampling, which libtiff then takes.
    "Auto-corrected former TIFF subsampling values",
};

bool startsWithNoCase(const std::string& text, const char* start) {
    return strncasecmp(text.c_str(), start, std::strlen(start)) == 0;
}

// The tag a libtiff warning is about: the name in quotes, the one after "Ignoring ", or the
// one before " tag " ("Photometric tag is missing, assuming ..."); "" when it names none.
std::string tagOfWarning(const std::string& text) {
    const std::size_t quote = text.find('"'), end = text.find('"', quote + 1);
    if (quote != std::string::npos && end != std::string::npos)
        return text.substr(quote + 1, end - quote - 1);
    const std::size_t from = startsWithNoCase(text, "Ignoring ") ? 9 : 0;
    const std::size_t space = text.find(' ', from);
    if (space == std::string::npos || (from == 0 && text.compare(space, 5, " tag ") != 0))
        return "";
    return text.substr(from, space - from);
}

// Whether a warning of libtiff's own (not libjpeg's) leaves the picture as the file means it:
// one of the harmless ones, or one about a tag the picture is not read by (a date, a name, a
// density).
bool tiffWarningIsHarmless(const std::string& text) {
    for (const char* harmless : kHarmlessTiffWarnings)
        if (text.find(harmless) != std::string::npos) return true;
    const std::string tag = tagOfWarning(text);
    if (tag.empty()) return false;
    for (const char* needed : kPictureTags)
        if (startsWithNoCase(tag, needed)) return false;
    return true;
}

// libjpeg's warnings inside JPEG strips and tiles (corrupt or cut-short data, which it fills
// with gray) and a JPEG strip or tile smaller than the image's (the rest left black) are
// damage, as in a JPEG file. libjpeg tells only the first warning of a strip or tile: after
// one about a marker, which a JPEG file may pass, it would say nothing of damage further on.
// libtiff's own warnings are damage unless harmless: a tag the picture needs ignored (a colour
// map cut off with the end of the file, which leaves the indexes read as gray) or assumed.
int onWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* messages = static_cast<Messages*>(user);
    if (!messages->damage.empty() || module == nullptr) return 1;
    const std::string text = messageText(*messages, format, args);
    const bool jpeg = std::strcmp(module, "JPEGLib") == 0;
    if (jpeg && !jpegWarningIsDamage(text))
        messages->damage = "the JPEG data cannot be checked for damage: libjpeg tells nothing "
                           "more after its warning (" +
                           text + ")";
    else if (jpeg || (std::strcmp(module, "JPEGPreDecode") == 0 &&
                      text.compare(0, 29, "Improper JPEG strip/tile size") == 0))
        messages->damage = "the JPEG data is damaged or cut short (" + text + ")";
    else if (!tiffWarningIsHarmless(text))
        messages->damage = "the file is damaged or cut short (" + text + ")";
    return 1;
}

struct TiffFile {
    TIFF* tiff = nullptr;
    Messages messages;
    ~TiffFile() {
        if (tiff) TIFFClose(tiff);
    }
    // Takes the descriptor: the file closes it, also when it cannot be opened.
    bool open(int fd, const std::string& path, const char* mode) {
        messages.path = path;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options) {
            TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &messages);
            TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &messages);
            tiff = TIFFFdOpenExt(fd, path.c_str(), mode, options);
            TIFFOpenOptionsFree(options);
        }
        if (!tiff) ::close(fd);
        return tiff != nullptr;
    }
    std::string why(const char* fallback) const {
        return messages.first.empty() ? fallback : messages.first;
    }
};

struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 8, photometric = 0, planar = PLANARCONFIG_CONTIG;
    int color = 1;           // colour samples of a pixel (a palette index is one)
    int alpha = -1;          // the sample read as alpha, or -1
    bool associated = false; // the colour samples are premultiplied by the alpha
    const uint16_t* map[3] = {};
    int mapShift = 8; // from a colour map's entries to 8 bits: 0 for a map of 8-bit values

    bool palette() const { return photometric == PHOTOMETRIC_PALETTE; }
    // The image plane that sample k goes to, or -1 for a sample left out (extra samples other
    // than the alpha). A palette index gives the three colour planes.
    int planeOf(int k) const {
        if (k < color) return k;
        return k == alpha ? (palette() ? 3 : color) : -1;
    }
};

// Raw rows of one plane group (all samples when interleaved, one sample when separate), from
// strips or tiles alike.
class RowReader {
public:
    RowReader(TIFF* tiff, const Layout& layout) : tiff_(tiff), layout_(layout) {}

    bool start() {
        tiled_ = TIFFIsTiled(tiff_);
        const int group = layout_.planar == PLANARCONFIG_SEPARATE ? 1 : layout_.samples;
        rowBytes_ = (std::size_t(layout_.width) * group * layout_.bits + 7) / 8;
        if (!tiled_) {
            tmsize_t scan = TIFFScanlineSize(tiff_);
            if (scan <= 0 || std::size_t(scan) < rowBytes_) return false;
            band_.resize(std::size_t(scan));
            return true;
        }
        TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth_);
        TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileHeight_);
        tmsize_t tileRow = TIFFTileRowSize(tiff_), tileSize = TIFFTileSize(tiff_);
        if (tileWidth_ == 0 || tileHeight_ == 0 || tileRow <= 0 || tileSize <= 0) return false;
        tileRowBytes_ = std::size_t(tileRow);
        const std::size_t across = (layout_.width + tileWidth_ - 1) / tileWidth_;
        bandRowBytes_ = across * tileRowBytes_;
        if (bandRowBytes_ < rowBytes_) return false;
        // Tile rows below the image are decoded but never kept.
        band_.resize(bandRowBytes_ * std::min(tileHeight_, layout_.height));
        tile_.resize(std::size_t(tileSize));
        return true;
    }

    const uint8_t* row(uint32_t y, uint16_t plane) {
        if (!tiled_) {
            if (y == bandTop_ && plane == bandPlane_) return band_.data();
            if (TIFFReadScanline(tiff_, band_.data(), y, plane) < 0) return nullptr;
            bandTop_ = y;
            bandPlane_ = plane;
            return band_.data();
        }
        const uint32_t top = y / tileHeight_ * tileHeight_;
        if (top != bandTop_ || plane != bandPlane_) {
            const uint32_t rows = std::min(tileHeight_, layout_.height - top);
            for (uint32_t x = 0, i = 0; x < layout_.width; x += tileWidth_, ++i) {
                if (TIFFReadTile(tiff_, tile_.data(), x, top, 0, plane) < 0) return nullptr;
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(band_.data() + r * bandRowBytes_ + i * tileRowBytes_,
                                tile_.data() + r * tileRowBytes_, tileRowBytes_);
            }
            bandTop_ = top;
            bandPlane_ = plane;
        }
        return band_.data() + std::size_t(y - top) * bandRowBytes_;
    }

private:
    TIFF* tiff_;
    const Layout& layout_;
    bool tiled_ = false;
    std::size_t rowBytes_ = 0, tileRowBytes_ = 0, bandRowBytes_ = 0;
    uint32_t tileWidth_ = 0, tileHeight_ = 0;
    uint32_t bandTop_ = UINT32_MAX;
    uint16_t bandPlane_ = 0;
    std::vector<uint8_t> band_, tile_;
};

// Copies count samples, rescaling 16-bit ones with scale.
void convertRow(const uint8_t* from, uint8_t* to, std::size_t count, bool wide,
                uint16_t (*scale)(uint32_t)) {
    if (!wide) {
        std::memcpy(to, from, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, from + 2 * i, 2);
        v = scale(v);
        std::memcpy(to + 2 * i, &v, 2);
    }
}

uint32_t rawSample(const uint8_t* row, std::size_t index, uint16_t bits) {
    if (bits == 8) return row[index];
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return v;
    }
    return (row[index / 8] >> (7 - index % 8)) & 1;
}

// Whether sample k is a signed chroma sample (a or b of CIELab).
bool signedChroma(const Layout& l, int k) {
    return k > 0 && k < l.color && l.photometric == PHOTOMETRIC_CIELAB;
}

// Colour sample k of associated alpha divided by its alpha, on the file's scale: what it would
// hold with unassociated alpha.
uint32_t unpremultiply(const Layout& l, int k, uint32_t v, uint32_t alpha) {
    const int64_t most = (int64_t(1) << l.bits) - 1;
    if (alpha == 0) return 0;
    const int64_t half = alpha / 2;
    if (!signedChroma(l, k)) return uint32_t(std::min(most, (int64_t(v) * most + half) / alpha));
    const int64_t s = l.bits == 16 ? int64_t(int16_t(uint16_t(v))) : int64_t(int8_t(uint8_t(v)));
    const int64_t q = (s * most + (s < 0 ? -half : half)) / alpha;
    return uint32_t(std::clamp(q, -(most + 1) / 2, most / 2) & most);
}

// The host's value of sample k from the file's value.
uint32_t hostValue(const Layout& l, int k, uint32_t v) {
    const bool wide = l.bits == 16;
    if (l.bits == 1) v *= 255;
    if (signedChroma(l, k)) {
        if (!wide) return uint32_t(int8_t(uint8_t(v)) + 128);
        return uint32_t(std::clamp(int16_t(uint16_t(v)) / 2 + 16384, 0, 32768));
    }
    uint32_t h = wide ? fromFile16(v) : v;
    if (k < l.color && l.photometric == PHOTOMETRIC_MINISWHITE) h = (wide ? 32768 : 255) - h;
    return h;
}

// The file's value of sample k from the host's value.
uint32_t fileValue(int mode, int k, uint32_t v) {
    const bool wide = modeSampleBytes(mode) == 2;
    const bool chroma = (mode == hostapi::kModeLab8 || mode == hostapi::kModeLab16) && k > 0 &&
                        k < modeChannels(mode);
    if (!chroma) return wide ? toFile16(v) : v;
    if (!wide) return uint8_t(int8_t(int32_t(v) - 128));
    return uint16_t(int16_t(std::clamp((int32_t(v) - 16384) * 2, -32768, 32767)));
}

std::string sampleFormatName(uint16_t format) {
    switch (format) {
    case SAMPLEFORMAT_INT:
        return "signed integer";
    case SAMPLEFORMAT_IEEEFP:
        return "floating-point";
    case SAMPLEFORMAT_VOID:
        return "untyped";
    case SAMPLEFORMAT_COMPLEXINT:
        return "complex integer";
    case SAMPLEFORMAT_COMPLEXIEEEFP:
        return "complex floating-point";
    default:
        return std::to_string(format);
    }
}

std::string compressionName(uint16_t compression) {
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return codec ? std::string(codec->name) + " compression"
                 : "compression " + std::to_string(compression);
}

// "W x H" of a size stored width x height, said upright: turned with the picture where the file
// stores it turned.
std::string uprightSizeText(uint32_t width, uint32_t height, bool turned) {
    return std::to_string(turned ? height : width) + " x " +
           std::to_string(turned ? width : height);
}

// The most pixels a side of one WebP picture, a strip or tile here.
constexpr uint32_t kWebPMaxSide = 16383;

// Whether this build of libtiff decodes the compression, a row at a time, into samples read
// here. JBIG decodes a whole image at once, to the size its own header declares; old-style
// JPEG does not decode a row at a time; ThunderScan (4 bits), NeXT (2 bits) and SGILog
// (floating-point luminance) hold no samples read here.
bool checkCodec(uint16_t compression, std::string& why) {
    switch (compression) {
    case COMPRESSION_JBIG:
    case COMPRESSION_OJPEG:
    case COMPRESSION_THUNDERSCAN:
    case COMPRESSION_NEXT:
    case COMPRESSION_SGILOG:
    case COMPRESSION_SGILOG24:
        break;
    default:
        if (TIFFIsCODECConfigured(compression)) return true;
    }
    why = compressionName(compression) + " is not supported";
    return false;
}

// What the decoder of the compression needs of the samples, and what the predictor needs,
// checked before anything is allocated: the decoder would fail on the first strip or tile only
// after the whole image was. A piece's size is said upright, turned with the picture.
bool checkCodecNeeds(TIFF* tiff, const Layout& l, uint16_t compression, bool turned,
                     std::string& why) {
    const auto refuse = [&](const std::string& what) {
        why = compressionName(compression) + what;
        return false;
    };
    switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        if (l.bits != 1 || l.samples != 1)
            return refuse(" holds 1-bit images of one sample only; this one has " +
                          std::to_string(l.samples) + " of " + std::to_string(l.bits) + " bits");
        break;
    case COMPRESSION_JPEG:
        if (l.bits != 8) return refuse(" holds 8-bit samples only here");
        break;
    case COMPRESSION_WEBP: {
        if (l.bits != 8 || (l.samples != 3 && l.samples != 4) || l.planar != PLANARCONFIG_CONTIG)
            return refuse(" holds interleaved 8-bit RGB or RGBA samples only");
        uint32_t width = l.width, height = l.height, rows = UINT32_MAX;
        if (TIFFIsTiled(tiff)) {
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width);
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &height);
        } else if (TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows)) {
            height = std::min(height, rows);
        }
        if (width > kWebPMaxSide || height > kWebPMaxSide)
            return refuse(" holds at most " + std::to_string(kWebPMaxSide) + " x " +
                          std::to_string(kWebPMaxSide) +
                          " pixels a strip or tile; this file's are " +
                          uprightSizeText(width, height, turned));
        break;
    }
    case COMPRESSION_LERC:
    case COMPRESSION_PIXARLOG:
        if (l.bits == 1) return refuse(" holds no 1-bit samples");
        break;
    default:
        break;
    }
    // The codecs that undo a predictor: the Predictor tag is theirs, unknown to the others.
    switch (compression) {
    case COMPRESSION_LZW:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_PIXARLOG:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
        break;
    default:
        return true;
    }
    uint16_t predictor = PREDICTOR_NONE;
    TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
    const std::string samples = std::to_string(l.bits) + "-bit unsigned integer samples";
    switch (predictor) {
    case PREDICTOR_NONE:
        return true;
    case PREDICTOR_HORIZONTAL:
        if (l.bits == 8 || l.bits == 16) return true;
        why = "the horizontal predictor does not fit " + samples;
        return false;
    case PREDICTOR_FLOATINGPOINT:
        why = "the floating-point predictor does not fit " + samples;
        return false;
    default:
        why = "predictor " + std::to_string(predictor) + " is not supported";
        return false;
    }
}

bool describe(TIFF* tiff, Layout& l, int& mode, int& extra, std::string& why) {
    uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkset);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric)) {
        why = "no colour interpretation";
        return false;
    }
    if (format != SAMPLEFORMAT_UINT) {
        why = "the sample format is " + sampleFormatName(format) +
              "; only unsigned integer samples are supported";
        return false;
    }
    if (!checkCodec(compression, why)) return false;
    int16_t space;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        space = hostapi::kSpaceGray, l.color = 1;
        break;
    case PHOTOMETRIC_RGB:
        space = hostapi::kSpaceRGB, l.color = 3;
        break;
    case PHOTOMETRIC_PALETTE:
        space = hostapi::kSpaceRGB, l.color = 1;
        break;
    case PHOTOMETRIC_SEPARATED:
        space = hostapi::kSpaceCMYK, l.color = 4;
        break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        space = hostapi::kSpaceLab, l.color = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        if (compression == COMPRESSION_JPEG &&
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
            space = hostapi::kSpaceRGB, l.color = 3;
            l.photometric = PHOTOMETRIC_RGB;
            break;
        }
        [[fallthrough]];
    default:
        why = "unsupported colour interpretation " + std::to_string(l.photometric);
        return false;
    }
    if (l.photometric == PHOTOMETRIC_SEPARATED && inkset != INKSET_CMYK) {
        why = "only CMYK inks are supported";
        return false;
    }
    const bool gray = space == hostapi::kSpaceGray, palette = l.photometric == PHOTOMETRIC_PALETTE;
    if (!(l.bits == 8 || (l.bits == 16 && !palette) || (l.bits == 1 && gray))) {
        why = std::to_string(l.bits) + "-bit samples are not supported here";
        return false;
    }
    if (palette && !TIFFGetField(tiff, TIFFTAG_COLORMAP, &l.map[0], &l.map[1], &l.map[2])) {
        why = "palette image without a colour map";
        return false;
    }
    if (palette) {
        // Older writers filled the map with 8-bit values: a map with no entry above 255 is one
        // (as libtiff's own RGBA reader tells them apart).
        l.mapShift = 0;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                if (l.map[c][i] > 255) l.mapShift = 8;
    }
    const int extraSamples = int(l.samples) - l.color;
    if (extraSamples < 0 || extraSamples > 4) {
        why = std::to_string(l.samples) + " samples per pixel do not fit the colour interpretation";
        return false;
    }
    // The first extra sample of an alpha kind is the alpha; unspecified ones are left out.
    uint16_t kindCount = 0;
    const uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &kindCount, &kinds) && kinds)
        for (int e = 0; e < std::min<int>(kindCount, extraSamples) && l.alpha < 0; ++e)
            if (kinds[e] == EXTRASAMPLE_ASSOCALPHA || kinds[e] == EXTRASAMPLE_UNASSALPHA) {
                l.alpha = l.color + e;
                l.associated = kinds[e] == EXTRASAMPLE_ASSOCALPHA;
            }
    extra = l.alpha >= 0 ? 1 : 0;
    mode = modeOf(space, l.bits == 16 ? 2 : 1);
    return true;
}

// The most bytes one stored byte decodes to under a compression: 1 stored plainly, 128 from 2
// in a PackBits run, 1032 from deflate, a 4096-byte string from one LZW code, JPEG as the JPEG
// reader counts it (8192 pixels of up to 8 bytes), no bound for LERC (a tile of one value is
// its header alone: the sides and the pixel limit bound it), and a wide bound for the rest (fax
// codes, LZMA, Zstandard...), which compress a plain image further still.
uint64_t bestCompression(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_LERC:
        return UINT64_MAX;
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
        return 8192 * 8;
    default:
        return uint64_t(1) << 17;
    }
}

// a x b, or UINT64_MAX when that does not fit.
uint64_t times(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// a + b, or UINT64_MAX when that does not fit.
uint64_t plus(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The strips or tiles the pixels are stored in, as the file declares them: what the reader
// asks libtiff to decode.
struct Pieces {
    const char* kind = "a strip";
    uint32_t width = 0, height = 0; // a tile's size, in pixels
    uint64_t bytes = 0;             // one piece decoded
    uint64_t total = 0;             // every piece of the image decoded
};

Pieces piecesOf(TIFF* tiff, const Layout& l) {
    Pieces p;
    const uint64_t groups = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    if (!TIFFIsTiled(tiff)) {
        // libtiff cuts a strip at the image's last row, however many rows the file gives it.
        p.bytes = TIFFStripSize64(tiff);
        p.total = times(times(TIFFScanlineSize64(tiff), l.height), groups);
        return p;
    }
    p.kind = "a tile";
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &p.width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &p.height);
    p.bytes = TIFFTileSize64(tiff);
    if (p.width == 0 || p.height == 0) return p;
    const uint64_t across = (uint64_t(l.width) + p.width - 1) / p.width;
    const uint64_t down = (uint64_t(l.height) + p.height - 1) / p.height;
    p.total = times(times(times(across, down), p.bytes), groups);
    return p;
}

// A tile is decoded whole, also where it reaches beyond the image: it may be as large as the
// image rounded up to the format's tile multiple, or, for the writers that tile every image
// alike, as large as their common tiles (a few megabytes at the most).
constexpr uint64_t kTileMultiple = 16, kCommonTileSide = 512;

// Sizes are said upright, the tile's turned with the picture where the file stores it turned.
bool checkTileSize(const std::string& path, const Layout& l, const Pieces& p, bool turned,
                   std::string& error) {
    const auto fits = [](uint64_t tile, uint64_t side) {
        return tile <= (side + kTileMultiple - 1) / kTileMultiple * kTileMultiple;
    };
    const bool common = p.width <= kCommonTileSide && p.height <= kCommonTileSide;
    if (p.width == 0 || p.height == 0 ||
        (!(fits(p.width, l.width) && fits(p.height, l.height)) && !common)) {
        error = path + ": the tile size " + uprightSizeText(p.width, p.height, turned) +
                " is larger than the " + uprightSizeText(l.width, l.height, turned) +
                " image needs (at most the image rounded up to " + std::to_string(kTileMultiple) +
                " pixels a side, or " + std::to_string(kCommonTileSide) + " x " +
                std::to_string(kCommonTileSide) + ")";
        return false;
    }
    return true;
}

// A strip or tile that starts beyond the end of the file (libtiff's own message then counts the
// bytes it got as a wrapped-around number).
bool checkPiecesInFile(TIFF* tiff, const std::string& path, uint64_t fileBytes,
                       std::string& error) {
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, i);
        if (offset <= fileBytes || TIFFGetStrileByteCount(tiff, i) == 0) continue;
        error = path + ": the file is damaged: " + (tiled ? "tile " : "strip ") +
                std::to_string(i) + " starts at byte " + std::to_string(offset) + ", beyond its " +
                std::to_string(fileBytes) + " bytes";
        return false;
    }
    return true;
}

// What reading JPEG strips or tiles holds beside the pieces decoded: the largest piece's stored
// data, and the most coefficients a piece of several scans is decoded through.
struct JpegPieces {
    uint64_t stored = 0, coefficients = 0;
};

// The scans of every JPEG strip or tile, judged from their markers before any is decoded (as a
// JPEG file's are). Pieces may share their data, which is then walked, and decoded, once for
// each: the data read in all is bounded by the file's bytes (pieces that lie apart) and, for each
// piece, what libtiff itself gives the decoder of a piece over a megabyte (ten times its decoded
// bytes, and 4096 more).
bool checkJpegScans(TIFF* tiff, const Layout& l, const Pieces& p, uint64_t fileBytes,
                    JpegPieces& jpeg, std::string& why) {
    const bool tiled = TIFFIsTiled(tiff);
    const char* kind = tiled ? "tile" : "strip";
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const uint64_t budget = plus(fileBytes, times(count, plus(times(p.bytes, 10), 4096)));
    uint32_t rows = l.height;
    if (!tiled) TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::clamp<uint32_t>(rows, 1, l.height);
    const uint32_t stripsAPlane = (l.height + rows - 1) / rows;
    uint64_t read = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const uint64_t bytes =
            std::min(TIFFGetStrileByteCount(tiff, i), offset < fileBytes ? fileBytes - offset : 0);
        if (bytes == 0) continue;
        const uint64_t left = budget - read;
        const JpegMarkers markers =
            readJpegMarkers(TIFFFileno(tiff), offset, std::min(bytes, left));
        if (markers.cut && bytes > left) {
            why = std::string("the file is damaged: its ") + kind +
                  "s' JPEG data overlaps: more than " + std::to_string(budget) +
                  " bytes to read by " + kind + " " + std::to_string(i);
            return false;
        }
        read += markers.passed;
        if (!markers.sequence.valid()) {
            why = markers.sequence.refusal(std::string("the JPEG data of ") + kind + " " +
                                           std::to_string(i));
            return false;
        }
        // libtiff decodes no frame larger than its piece, but for a last strip's frame as wide
        // as the image and taller, which it decodes whole.
        uint32_t width = p.width, height = p.height;
        if (!tiled) {
            const uint32_t top = i % stripsAPlane * rows;
            const bool last = l.height - top <= rows;
            width = l.width;
            height = last && markers.frame.width == l.width ? UINT32_MAX : rows;
        }
        jpeg.stored = std::max(jpeg.stored, bytes);
        jpeg.coefficients = std::max(jpeg.coefficients, markers.coefficientBytes(width, height));
    }
    return true;
}

// Dots per inch in the image's unsigned 16.16.
uint32_t resolutionField(TIFF* tiff, ttag_t tag, uint16_t unit) {
    float value = 0;
    if (!TIFFGetField(tiff, tag, &value) || !(value > 0)) return 72u << 16;
    return densityField(unit == RESUNIT_CENTIMETER ? value * 2.54 : value);
}

} // namespace

bool readTiff(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
              const HeaderCheck& check) {
    std::string why;
    const int fd = platform::openRegularFile(path, why);
    if (fd < 0) {
        error = path + ": " + why;
        return false;
    }
    struct stat st;
    const uint64_t fileBytes = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    TiffFile file;
    if (!file.open(fd, path, "r")) {
        error = path + ": " + file.why("cannot open as TIFF");
        return false;
    }
    Layout l;
    int mode = -1, extra = 0;
    if (!describe(file.tiff, l, mode, extra, why)) {
        error = path + ": " + why;
        return false;
    }
    // What libtiff warned of while it read the directory.
    if (!file.messages.damage.empty()) {
        error = path + ": " + file.messages.damage;
        return false;
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file.tiff, TIFFTAG_ORIENTATION, &orientation);
    if (orientation < 1 || orientation > 8) orientation = ORIENTATION_TOPLEFT;
    const bool turned = orientation >= ORIENTATION_LEFTTOP;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file.tiff, TIFFTAG_COMPRESSION, &compression);
    const uint64_t ratio = bestCompression(compression);
    // Beside the image, reading holds one piece as libtiff decodes it and one row of tiles cut
    // to the image: with the image's size and the tile's checked, the header bounds it all.
    const Pieces pieces = piecesOf(file.tiff, l);
    const bool tiled = TIFFIsTiled(file.tiff);
    // The picture's size is said upright.
    if (!platform::checkImageSize(path, turned ? l.height : l.width, turned ? l.width : l.height,
                                  {uint64_t(kMaxImageSide), maxPixels}, error) ||
        (tiled && !checkTileSize(path, l, pieces, turned, error)) ||
        !platform::checkFileCanHold(path, pieces.kind, pieces.bytes, fileBytes, ratio, error) ||
        !platform::checkFileCanHold(path, "an image", pieces.total, fileBytes, ratio, error) ||
        !checkPiecesInFile(file.tiff, path, fileBytes, error))
        return false;
    JpegPieces jpeg;
    if (!checkCodecNeeds(file.tiff, l, compression, turned, why) ||
        (compression == COMPRESSION_JPEG &&
         !checkJpegScans(file.tiff, l, pieces, fileBytes, jpeg, why))) {
        error = path + ": " + why;
        return false;
    }

    ImageHeader header;
    header.path = path;
    header.width = int32_t(l.width);
    header.height = int32_t(l.height);
    header.mode = mode;
    header.extraPlanes = extra;
    header.orientation = orientation;
    // A piece as libtiff decodes it, and a row of tiles cut to the image. libjpeg decodes a strip
    // a row at a time from its stored data, which libtiff holds, and a progressive one through
    // its coefficients, which libjpeg holds.
    const uint64_t across = tiled ? (l.width + pieces.width - 1) / pieces.width : 0;
    const uint64_t piece = compression == COMPRESSION_JPEG && !tiled ? jpeg.stored : pieces.bytes;
    header.readerBytes = piece * (1 + across) + jpeg.coefficients;
    if (check && !check(header, error)) return false;

    RowReader rows(file.tiff, l);
    if (!rows.start()) {
        error = path + ": " + file.why("damaged strip or tile layout");
        return false;
    }
    const bool separate = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    // Separate planes are read one after the other, the alpha first where the colour is
    // divided by it; samples left out are not read at all.
    std::vector<int> groups;
    if (separate) {
        if (l.associated) groups.push_back(l.alpha);
        for (int k = 0; k < l.samples; ++k)
            if (l.planeOf(k) >= 0 && !(l.associated && k == l.alpha)) groups.push_back(k);
    } else {
        groups.push_back(0);
    }
    const auto readRow = [&](uint32_t y, int group) -> const uint8_t* {
        const uint8_t* row = rows.row(y, uint16_t(group));
        if (!file.messages.damage.empty()) {
            error = path + ": " + file.messages.damage;
            return nullptr;
        }
        if (!row) error = path + ": " + file.why("cannot read the pixels");
        return row;
    };
    // The first row is decoded before the image is allocated: data that its codec cannot
    // decode costs nothing more.
    if (!readRow(0, groups[0])) return false;
    Image result;
    if (!result.allocate(int32_t(l.width), int32_t(l.height), mode, extra)) {
        error = path + ": cannot hold the image";
        return false;
    }
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(file.tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    result.hRes = resolutionField(file.tiff, TIFFTAG_XRESOLUTION, unit);
    result.vRes = resolutionField(file.tiff, TIFFTAG_YRESOLUTION, unit);

    // Interleaved samples that only change scale, each to its own plane, are converted a row at
    // a time (6000 x 4000 16-bit RGB: 2.7 s sample by sample, 0.8 s by rows).
    const bool plain = !separate && l.bits != 1 && !l.associated && l.samples == result.planes &&
                       (l.photometric == PHOTOMETRIC_MINISBLACK ||
                        l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_SEPARATED);
    const int perGroup = separate ? 1 : l.samples;
    const int alphaPlane = l.alpha >= 0 ? l.planeOf(l.alpha) : -1;
    // Separate associated alpha is held on the file's scale until the colour is divided by it.
    const bool rawAlpha = separate && l.associated;
    for (int g : groups)
        for (uint32_t y = 0; y < l.height; ++y) {
            const uint8_t* row = readRow(y, g);
            if (!row) return false;
            if (plain) {
                convertRow(row, result.pixel(0, int32_t(y)), std::size_t(l.width) * l.samples,
                           l.bits == 16, fromFile16);
                continue;
            }
            for (uint32_t x = 0; x < l.width; ++x) {
                const std::size_t first = std::size_t(x) * perGroup;
                uint32_t alpha = 0;
                if (l.associated)
                    alpha = separate ? result.sample(int32_t(x), int32_t(y), alphaPlane)
                                     : rawSample(row, first + std::size_t(l.alpha), l.bits);
                for (int s = 0; s < perGroup; ++s) {
                    const int k = g + s; // sample index within the pixel
                    const int plane = l.planeOf(k);
                    if (plane < 0) continue;
                    uint32_t v = rawSample(row, first + s, l.bits);
                    if (l.palette() && k == 0) {
                        for (int c = 0; c < 3; ++c)
                            result.setSample(int32_t(x), int32_t(y), c, l.map[c][v] >> l.mapShift);
                        continue;
                    }
                    if (rawAlpha && k == l.alpha) {
                        result.setSample(int32_t(x), int32_t(y), plane, v);
                        continue;
                    }
                    if (l.associated && k < l.color) v = unpremultiply(l, k, v, alpha);
                    result.setSample(int32_t(x), int32_t(y), plane, hostValue(l, k, v));
                }
            }
        }
    if (rawAlpha)
        for (int32_t y = 0; y < result.height; ++y)
            for (int32_t x = 0; x < result.width; ++x)
                result.setSample(x, y, alphaPlane,
                                 hostValue(l, l.alpha, result.sample(x, y, alphaPlane)));
    image = std::move(result);
    return true;
}

bool writeTiff(platform::PendingFile& out, const Image& image, std::string& error) {
    const std::string& path = out.path();
    uint16_t photometric;
    switch (modeColorSpace(image.mode)) {
    case hostapi::kSpaceGray:
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case hostapi::kSpaceRGB:
        photometric = PHOTOMETRIC_RGB;
        break;
    case hostapi::kSpaceCMYK:
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    case hostapi::kSpaceLab:
        photometric = PHOTOMETRIC_CIELAB;
        break;
    default:
        error = path + ": the image has no mode TIFF can hold";
        return false;
    }
    const int fd = out.openDescriptor(error);
    if (fd < 0) return false;
    bool ok;
    {
        TiffFile file;
        if (!file.open(fd, path, "w")) {
            error = path + ": " + file.why("cannot create the file");
            return false;
        }
        TIFF* t = file.tiff;
        const uint16_t bits = uint16_t(image.sampleBytes() * 8);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(image.planes));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
        if (image.extraPlanes() > 0) {
            // The first extra plane is the alpha, straight (associated alpha is divided out on
            // reading); what the others hold is not known.
            std::vector<uint16_t> kinds(std::size_t(image.extraPlanes()), EXTRASAMPLE_UNSPECIFIED);
            kinds[0] = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(kinds.size()), kinds.data());
        }
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(image.hRes) / hostapi::kFixedOne);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(image.vRes) / hostapi::kFixedOne);
        std::vector<uint8_t> row(image.rowBytes());
        const bool wide = image.sampleBytes() == 2;
        ok = true;
        const bool lab = photometric == PHOTOMETRIC_CIELAB;
        for (int32_t y = 0; ok && y < image.height; ++y) {
            if (!lab) {
                convertRow(image.pixel(0, y), row.data(), std::size_t(image.width) * image.planes,
                           wide, toFile16);
            } else {
                for (int32_t x = 0; x < image.width; ++x)
                    for (int p = 0; p < image.planes; ++p) {
                        const std::size_t at = std::size_t(x) * image.planes + p;
                        uint32_t v = fileValue(image.mode, p, image.sample(x, y, p));
                        if (wide) {
                            uint16_t w = uint16_t(v);
                            std::memcpy(row.data() + 2 * at, &w, 2);
                        } else {
                            row[at] = uint8_t(v);
                        }
                    }
            }
            errno = 0;
            ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
        }
        if (ok) {
            errno = 0;
            ok = TIFFWriteDirectory(t) != 0;
        }
        // A failed write says why in the system's words (a full disk, the file size limit).
        if (!ok)
            error = path + ": " + (errno != 0 ? std::strerror(errno) : file.why("cannot write"));
        // The directory is written: closing the file writes nothing more.
    }
    return ok;
}

} // namespace host
