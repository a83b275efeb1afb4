/*
 * Reads and writes PNG images through libpng, as packed rows of 8- or 16-bit samples with one to
 * four channels. Reading goes in stages on one libpng struct: the header, the size limits and the
 * caller's check, the transformations, the pixel buffer, and last the rows, so no pixels are
 * allocated before the size has passed. Writing goes into a PendingFile, which the overload taking
 * a path also creates and commits. A PngContext carries the stream, the row pointers and the error
 * text between these functions and libpng's callbacks.
 */
#include "platform/Png.h"

#include "platform/File.h"
#include "platform/TemporaryFile.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// libpng reports errors by longjmp. Every call that may jump runs inside protectedCall, and the
// functions it runs keep only trivially destructible locals, so a jump skips no destructor.
struct PngContext {
    // A fixed buffer, so that onError can fill it just before the jump without allocating.
    char message[256] = {};
    PngImage* image = nullptr;
    const PngImage* source = nullptr;
    FILE* file = nullptr;
    // Pointers into the pixels of an image, which must not be resized while libpng uses them. They
    // are filled outside protectedCall, because resizing the vector may allocate and throw.
    std::vector<png_bytep> rows;
    uint32_t width = 0, height = 0;
    int colorType = 0, bitDepth = 0, interlace = 0, channels = 0;
    // The rows' bytes as the file stores them, before any expansion: what the compressed data
    // decompresses to (at least).
    uint64_t storedBytes = 0;
};

// A file that ends early is said so in the reader's own words, not as a bare read error.
void readData(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, ctx->file) != length)
        png_error(png, "the file ends before the image does (it is cut short or damaged)");
}

// A write that fails says why in the system's words (a full disk, the file size limit).
void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, ctx->file) != length) png_error(png, std::strerror(errno));
}

void flushData(png_structp png) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (std::fflush(ctx->file) != 0) png_error(png, std::strerror(errno));
}

// libpng does not expect its error handler to return. The text is copied first, as the message may
// not outlive the jump back to protectedCall.
void onError(png_structp png, png_const_charp message) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Given to libpng so that warnings are dropped; its default handler prints them on standard error.
void onWarning(png_structp, png_const_charp) {}

// The jump target is good only while the function that called setjmp is still active, so the body
// is called from here rather than after a return. On false, ctx->message says why.
bool protectedCall(png_structp png, void (*body)(png_structp, png_infop, PngContext*),
                   png_infop info, PngContext* ctx) {
    if (setjmp(png_jmpbuf(png))) return false;
    body(png, info, ctx);
    return true;
}

// PNG stores 16-bit samples with the high byte first, while PngImage keeps them in the machine's
// order; where the two differ, reading and writing swap the bytes.
bool littleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::string failure(const std::string& path, const char* what) {
    return path + ": " + what;
}

// The header, and the image as reading will give it (palettes and low depths widened, a
// transparency chunk as alpha), before anything is allocated for its rows.
void readHeader(png_structp png, png_infop info, PngContext* ctx) {
    png_read_info(png, info);
    ctx->colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    ctx->width = png_get_image_width(png, info);
    ctx->height = png_get_image_height(png, info);
    // Bits rounded up to whole bytes, and one filter byte more for each row: 10 pixels of 1 bit
    // take (10 + 7) / 8 = 2 bytes, so 4 such rows store 4 * (1 + 2) = 12.
    const uint64_t storedRow = (uint64_t(ctx->width) * png_get_channels(png, info) * depth + 7) / 8;
    ctx->storedBytes = uint64_t(ctx->height) * (1 + storedRow);
    const bool alpha = (ctx->colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A palette type has the colour bit set and so counts as 3 channels, or 4 with a transparency
    // chunk, just as prepareRows will expand it.
    ctx->channels = ((ctx->colorType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1) + (alpha ? 1 : 0);
    ctx->bitDepth = depth == 16 ? 16 : 8;
}

// Sets the transformations that give the image as readHeader describes it.
void prepareRows(png_structp png, png_infop info, PngContext* ctx) {
    // Taken before png_read_update_info, after which the getters describe the transformed rows
    // instead of the stored ones.
    const int depth = png_get_bit_depth(png, info);
    if (ctx->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (ctx->colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16 && littleEndian()) png_set_swap(png);
    ctx->interlace = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The pixel buffer is sized from what readHeader worked out. Were libpng to deliver wider
    // rows, it would write past their ends, so a difference is an error here.
    if (png_get_channels(png, info) != ctx->channels ||
        png_get_bit_depth(png, info) != ctx->bitDepth ||
        png_get_image_width(png, info) != ctx->width ||
        png_get_image_height(png, info) != ctx->height)
        png_error(png, "unsupported PNG layout");
}

// The bytes of the file's IDAT chunks, counted from the chunks' lengths without reading their
// data, each no further than the file goes: what the compressed image can be inflated from.
uint64_t imageDataBytes(int fd) {
    struct stat st;
    const uint64_t fileBytes = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    uint8_t buffer[1 << 16];
    uint64_t start = 0, filled = 0, total = 0;
    // Starts behind the 8-byte signature. pread leaves the file position alone, so the stream that
    // libpng reads from the same descriptor is not disturbed.
    for (uint64_t at = 8;;) {
        // The buffer is filled again only when the next 8-byte chunk head is not wholly in it;
        // many small chunks are walked with one read.
        if (at < start || at + 8 > start + filled) {
            ssize_t n;
            while ((n = ::pread(fd, buffer, sizeof buffer, off_t(at))) < 0 && errno == EINTR) {
            }
            // The end of the file, a failed read and a rest too short for a chunk head all end the
            // count with what was found so far.
            if (n < 8) return total;
            start = at;
            filled = uint64_t(n);
        }
        const uint8_t* head = buffer + (at - start);
        const uint64_t length = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 |
                                uint64_t(head[2]) << 8 | uint64_t(head[3]);
        if (std::memcmp(head + 4, "IEND", 4) == 0 || length > PNG_UINT_31_MAX) return total;
        // In a file of 541 bytes, an IDAT head at 41 that claims 1000 bytes counts for 541 - 49 =
        // 492.
        if (std::memcmp(head + 4, "IDAT", 4) == 0)
            total += std::min(length, fileBytes > at + 8 ? fileBytes - (at + 8) : 0);
        // The 12 are the length, the type and the checksum, 4 bytes each: an IHDR at 8 with 13
        // bytes of data puts the next chunk at 33.
        at += 12 + length;
    }
}

void readRows(png_structp png, png_infop info, PngContext* ctx) {
    png_read_image(png, ctx->rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel still fails.
    png_read_end(png, info);
}

void writeAll(png_structp png, png_infop info, PngContext* ctx) {
    static const int colorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                     PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    // The channel count picks the colour type by index; writePng has checked that it lies in 1 to
    // 4.
    const PngImage& image = *ctx->source;
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth,
                 colorTypes[image.channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (image.bitDepth == 16 && littleEndian()) png_set_swap(png);
    png_write_image(png, ctx->rows.data());
    png_write_end(png, info);
}

} // namespace

bool PngImage::allocate(uint32_t w, uint32_t h, int channelCount, int depth) {
    if (w == 0 || h == 0 || channelCount < 1 || channelCount > 4 || (depth != 8 && depth != 16))
        return false;
    std::size_t row = std::size_t(w) * channelCount * (depth == 16 ? 2 : 1);
    // Dividing instead of multiplying keeps the test from overflowing. A refused size leaves the
    // image as it was.
    if (h > kPngMaxBytes / row) return false;
    width = w;
    height = h;
    channels = channelCount;
    bitDepth = depth;
    pixels.assign(row * h, 0);
    return true;
}

// The index counts samples, not bytes: with width 10 and 3 channels, x 2, y 1, c 1 gives (10 + 2)
// * 3 + 1 = 37, which is byte 74 at 16 bits. Coordinates are not checked, and an 8-bit sample
// comes back as 0 to 255, not widened to the 16-bit range.
uint16_t PngImage::sample(uint32_t x, uint32_t y, int c) const {
    std::size_t i = (std::size_t(y) * width + x) * channels + c;
    if (bitDepth == 8) return pixels[i];
    uint16_t v;
    std::memcpy(&v, &pixels[2 * i], 2);
    return v;
}

void PngImage::setSample(uint32_t x, uint32_t y, int c, uint16_t value) {
    std::size_t i = (std::size_t(y) * width + x) * channels + c;
    // The value is not scaled to the depth: an 8-bit image keeps its low byte, so 300 is stored as
    // 44.
    if (bitDepth == 8)
        pixels[i] = static_cast<uint8_t>(value);
    else
        std::memcpy(&pixels[2 * i], &value, 2);
}

bool readPng(const std::string& path, PngImage& image, std::string& error, const SizeLimits& limits,
             const PngShapeCheck& check) {
    std::string why;
    const int fd = openRegularFile(path, why);
    FilePtr file(fd >= 0 ? fdopen(fd, "rb") : nullptr);
    if (!file) {
        // fdopen takes over the descriptor only when it succeeds; otherwise it is closed here.
        if (fd >= 0) ::close(fd);
        error = failure(path, fd >= 0 ? std::strerror(errno) : why.c_str());
        return false;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = failure(path, "not a PNG file");
        return false;
    }
    PngContext ctx;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Frees the libpng structs on every return below. Declared after ctx and file, it is destroyed
    // before them, so both outlive the struct that points to them.
    struct ReadGuard {
        png_structp* png;
        png_infop* info;
        ~ReadGuard() {
            if (*png) png_destroy_read_struct(png, info, nullptr);
        }
    } destroy{&png, &info};
    if (!png || !info) {
        error = failure(path, "out of memory");
        return false;
    }
    ctx.file = file.get();
    png_set_read_fn(png, &ctx, readData);
    // The signature was already read from the stream above, so libpng is told not to expect it
    // again.
    png_set_sig_bytes(png, 8);
    // Text, profiles and the like say nothing the host presents, and a compressed one may
    // inflate to megabytes from a few bytes of file: they are passed over unread.
    static const png_byte passedOver[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    // The count must match the list, in which each name takes five bytes with its zero.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, passedOver, 6);
    // Every size the format allows passes the header, for the limits here to name the one
    // it breaks.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    if (!protectedCall(png, readHeader, info, &ctx)) {
        error = failure(path, ctx.message);
        return false;
    }
    // Deflate gives back at most 1032 bytes for each byte it keeps.
    PngImage shape;
    // Geometry without pixels, enough for the caller's check and for rowBytes in the message
    // below.
    shape.width = ctx.width;
    shape.height = ctx.height;
    shape.channels = ctx.channels;
    shape.bitDepth = ctx.bitDepth;
    if (!checkImageSize(path, ctx.width, ctx.height, limits, error) ||
        !checkFileCanHold(path, "an image", ctx.storedBytes, imageDataBytes(fd), 1032, error,
                          " of image data") ||
        (check && !check(shape, error)))
        return false;
    if (!protectedCall(png, prepareRows, info, &ctx)) {
        error = failure(path, ctx.message);
        return false;
    }
    // Decoded into a local image and moved out at the end, so the caller's image is unchanged when
    // anything fails.
    PngImage decoded;
    if (!decoded.allocate(ctx.width, ctx.height, ctx.channels, ctx.bitDepth)) {
        error = path + ": the image takes " + std::to_string(shape.rowBytes() * shape.height) +
                " bytes decoded, more than the 2 GiB a PNG file is read with";
        return false;
    }
    ctx.rows.resize(decoded.height);
    for (uint32_t y = 0; y < decoded.height; ++y)
        ctx.rows[y] = decoded.pixels.data() + std::size_t(y) * decoded.rowBytes();
    if (!protectedCall(png, readRows, info, &ctx)) {
        error = failure(path, ctx.message);
        return false;
    }
    image = std::move(decoded);
    return true;
}

bool writePng(PendingFile& file, const PngImage& image, std::string& error) {
    const std::string& path = file.path();
    // writeAll reads rows by this geometry, so a pixel buffer of another size would be read past
    // its end or written in part.
    if (image.width == 0 || image.height == 0 || image.channels < 1 || image.channels > 4 ||
        (image.bitDepth != 8 && image.bitDepth != 16) ||
        image.pixels.size() != image.rowBytes() * image.height) {
        error = failure(path, "image has no valid geometry");
        return false;
    }
    FilePtr stream(file.openStream(error));
    if (!stream) return false;
    PngContext ctx;
    ctx.source = &image;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct WriteGuard {
        png_structp* png;
        png_infop* info;
        ~WriteGuard() {
            if (*png) png_destroy_write_struct(png, info);
        }
    } destroy{&png, &info};
    bool ok = png && info;
    if (ok) {
        ctx.rows.resize(image.height);
        // libpng's row type is not const, but writing only reads the rows, so the const image
        // stays unchanged.
        for (uint32_t y = 0; y < image.height; ++y)
            ctx.rows[y] =
                const_cast<png_bytep>(image.pixels.data()) + std::size_t(y) * image.rowBytes();
        ctx.file = stream.get();
        png_set_write_fn(png, &ctx, writeData, flushData);
        ok = protectedCall(png, writeAll, info, &ctx);
        if (!ok) error = failure(path, ctx.message);
    } else {
        error = failure(path, "out of memory");
    }
    // Bytes still in the stream's buffer may fail to reach the disk only now, for instance when it
    // is full.
    if (ok && (std::fflush(stream.get()) != 0 || std::ferror(stream.get()))) {
        error = failure(path, std::strerror(errno));
        ok = false;
    }
    // Released from the pointer because FileCloser would ignore the result of fclose, which can
    // report a late write error. An earlier error is kept over this one.
    FILE* raw = stream.release();
    if (std::fclose(raw) != 0 && ok) {
        error = failure(path, std::strerror(errno));
        ok = false;
    }
    // Success means written, not yet in place: the caller still has to commit the file.
    return ok;
}

bool writePng(const std::string& path, const PngImage& image, std::string& error) {
    PendingFile file;
    // Each step runs only if the one before it succeeded, so a failed write never reaches commit.
    return file.create(path, error) && writePng(file, image, error) && file.commit(error);
}

} // namespace platform
