#include "host/JpegFile.h"

#include "host/ExifOrientation.h"
#include "host/JpegScans.h"
#include "platform/File.h"
#include "platform/ImageLimits.h"
#include "platform/TemporaryFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>
// After jpeglib.h, which it depends on.
#include <jerror.h>

namespace host {

namespace {

// libjpeg reports errors by longjmp. Every call that may jump runs inside protectedCall, and the
// functions it runs keep only trivially destructible locals, so a jump skips no destructor.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
    bool explained; // the message says the whole cause, in the host's words
};

// What the file asks of the decoder that this build cannot do, or memory that ran out, said
// plainly; false for damage.
bool explainUnsupported(j_common_ptr info, char* text, std::size_t size) {
    const int code = info->err->msg_code, value = info->err->msg_parm.i[0];
    switch (code) {
    case JERR_BAD_PRECISION:
        std::snprintf(text, size, "%d-bit JPEG samples are not supported (only 8-bit ones)", value);
        return true;
    case JERR_SOF_UNSUPPORTED: {
        // Frame markers 0xc3, 0xc7, 0xcb and 0xcf are lossless; 0xc5..0xc7 and 0xcd..0xcf are
        // the hierarchical processes.
        const bool lossless = (value & 3) == 3, hierarchical = (value & 7) >= 5;
        std::snprintf(text, size, "%sJPEG (frame marker 0x%02x) is not supported",
                      hierarchical ? (lossless ? "hierarchical lossless " : "hierarchical ")
                                   : (lossless ? "lossless " : "this kind of "),
                      unsigned(value));
        return true;
    }
    case JERR_OUT_OF_MEMORY: // no damage: the decoder's own buffers did not fit
        std::snprintf(text, size, "out of memory while decoding the JPEG data");
        return true;
    case JERR_EMPTY_IMAGE:
        std::snprintf(text, size,
                      "a JPEG whose height is given after its data (a DNL marker) is not "
                      "supported");
        return true;
    default:
        return false;
    }
}

void onError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    // A failed write says why in the system's words (a full disk, the file size limit).
    if (info->err->msg_code == JERR_FILE_WRITE && errno != 0)
        std::snprintf(error->message, sizeof error->message, "%s", std::strerror(errno));
    else if (!(error->explained = explainUnsupported(info, error->message, sizeof error->message)))
        (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings about markers that change nothing in the pixels.
constexpr int kHarmlessWarnings[] = {JWRN_ADOBE_XFORM, JWRN_JFIF_MAJOR, JWRN_BOGUS_ICC};

// A warning about the data (corrupt, cut short, out of order) ends the reading: the decoder
// would go on and fill the rest with gray, and the host takes no half image for a whole one.
// Only the harmless warnings pass.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    const int code = info->err->msg_code;
    for (int harmless : kHarmlessWarnings)
        if (code == harmless) return;
    onError(info);
}

std::string scanRefusal(const JpegScanSequence& sequence) {
    return sequence.refusal(sequence.tooMany() ? "the JPEG file" : "the JPEG data");
}

// Watches each scan as the decoder starts it, as the walk of the markers judged them before.
struct ScanWatch {
    jpeg_progress_mgr manager;
    JpegScanSequence* sequence; // made anew when the first scan starts
    int scans;
};

void onProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* watch = reinterpret_cast<ScanWatch*>(info->progress);
    if (info->input_scan_number <= watch->scans || info->comps_in_scan <= 0) return;
    watch->scans = info->input_scan_number;
    JpegScan scan;
    scan.count = std::min(info->comps_in_scan, MAX_COMPS_IN_SCAN);
    for (int i = 0; i < scan.count; ++i)
        scan.components[i] = info->cur_comp_info[i]->component_index;
    scan.first = info->Ss, scan.last = info->Se, scan.high = info->Ah, scan.low = info->Al;
    if (watch->sequence->scans() == 0) *watch->sequence = JpegScanSequence(info->progressive_mode);
    if (watch->sequence->add(scan)) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(error->message, sizeof error->message, "%s",
                  scanRefusal(*watch->sequence).c_str());
    error->explained = true;
    std::longjmp(error->jump, 1);
}

template <class Info>
bool protectedCall(JpegError& error, void (*body)(Info*, Image*), Info* info, Image* image) {
    if (setjmp(error.jump)) return false;
    body(info, image);
    return true;
}

void readHeader(jpeg_decompress_struct* info, Image*) {
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xffff); // EXIF, for its orientation
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        info->out_color_space = JCS_CMYK;
    else if (info->jpeg_color_space == JCS_GRAYSCALE)
        info->out_color_space = JCS_GRAYSCALE;
    else
        info->out_color_space = JCS_RGB;
}

// The EXIF orientation of the file's first EXIF segment; 1 without one.
int orientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return exifOrientation(m->data, m->data_length);
    return 1;
}

// Allocates the decoder's buffers (for a progressive file, a whole image of coefficients).
void startDecoding(jpeg_decompress_struct* info, Image*) {
    jpeg_start_decompress(info);
}

void readRows(jpeg_decompress_struct* info, Image* image) {
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->pixel(0, int32_t(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
}

void writeRows(jpeg_compress_struct* info, Image* image) {
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = image->pixel(0, int32_t(info->next_scanline));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
}

struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

} // namespace

bool jpegWarningIsDamage(const std::string& text) {
    jpeg_error_mgr manager;
    jpeg_std_error(&manager);
    for (int harmless : kHarmlessWarnings) {
        // The message's words before its first number.
        const std::string format = manager.jpeg_message_table[harmless];
        if (text.compare(0, format.find('%'), format, 0, format.find('%')) == 0) return false;
    }
    return true;
}

bool readJpeg(const std::string& path, Image& image, std::string& error, uint64_t maxPixels,
              const HeaderCheck& check) {
    std::string why;
    const int fd = platform::openRegularFile(path, why);
    FileCloser file{fd >= 0 ? fdopen(fd, "rb") : nullptr};
    if (!file.file) {
        if (fd >= 0) ::close(fd);
        error = path + ": " + (fd >= 0 ? std::strerror(errno) : why);
        return false;
    }
    struct stat st;
    const uint64_t fileBytes = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    JpegError failure{};
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    failure.manager.emit_message = onMessage;
    jpeg_create_decompress(&info);
    struct Destroy {
        jpeg_decompress_struct* info;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&info};
    JpegScanSequence watched(false);
    ScanWatch watch{};
    watch.manager.progress_monitor = onProgress;
    watch.sequence = &watched;
    info.progress = &watch.manager;
    jpeg_stdio_src(&info, file.file);
    auto damaged = [&] {
        error = path + ": " +
                (failure.explained ? std::string(failure.message)
                                   : "the JPEG data is damaged or cut short (" +
                                         std::string(failure.message) + ")");
        return false;
    };
    if (!protectedCall<jpeg_decompress_struct>(failure, readHeader, &info, nullptr))
        return damaged();
    // Huffman coding spends at least one bit on each 8 x 8 block of the component that the
    // first scan covers, and that component may be sampled at a quarter of the image's
    // resolution each way: at most 8192 pixels a byte of what follows the header, the first
    // scan's data on. Arithmetic coding has no such floor.
    const uint64_t components = uint64_t(std::max(info.num_components, 1));
    const long headerEnd = std::ftell(file.file);
    const uint64_t headerBytes =
        headerEnd < 0 ? 0 : uint64_t(headerEnd) - uint64_t(info.src->bytes_in_buffer);
    const uint64_t dataBytes = fileBytes > headerBytes ? fileBytes - headerBytes : 0;
    ImageHeader header;
    header.path = path;
    header.width = int32_t(std::min<JDIMENSION>(info.image_width, INT32_MAX));
    header.height = int32_t(std::min<JDIMENSION>(info.image_height, INT32_MAX));
    header.orientation = orientationOf(info);
    if (!platform::checkImageSize(path, uint64_t(header.uprightWidth()),
                                  uint64_t(header.uprightHeight()),
                                  {uint64_t(kMaxImageSide), maxPixels}, error) ||
        (!info.arith_code &&
         !platform::checkFileCanHold(path, "an image",
                                     uint64_t(info.image_width) * info.image_height * components,
                                     dataBytes, 8192 * components, error, " of image data")))
        return false;
    if (info.num_components != 1 && info.num_components != 3 && info.num_components != 4) {
        error = path + ": a JPEG of " + std::to_string(info.num_components) +
                " components is not supported (only gray, colour and CMYK ones)";
        return false;
    }
    // The scans are judged from their markers before the decoder passes over any of them.
    const JpegMarkers markers = readJpegMarkers(fd, 0, fileBytes);
    if (!markers.sequence.valid()) {
        error = path + ": " + scanRefusal(markers.sequence);
        return false;
    }
    const int mode = info.out_color_space == JCS_CMYK        ? hostapi::kModeCMYK8
                     : info.out_color_space == JCS_GRAYSCALE ? hostapi::kModeGray8
                                                             : hostapi::kModeRGB8;
    header.mode = mode;
    header.readerBytes = markers.coefficientBytes();
    if (check && !check(header, error)) return false;
    if (!protectedCall<jpeg_decompress_struct>(failure, startDecoding, &info, nullptr))
        return damaged();
    Image result;
    if (!result.allocate(int32_t(info.output_width), int32_t(info.output_height), mode, 0) ||
        info.output_components != result.planes) {
        error = path + ": unsupported JPEG layout";
        return false;
    }
    // JFIF densities in dots per inch (1) or per centimetre (2); 0 gives a shape only.
    if ((info.density_unit == 1 || info.density_unit == 2) && info.X_density > 0 &&
        info.Y_density > 0) {
        const double perInch = info.density_unit == 2 ? 2.54 : 1;
        result.hRes = densityField(info.X_density * perInch);
        result.vRes = densityField(info.Y_density * perInch);
    }
    if (!protectedCall(failure, readRows, &info, &result)) return damaged();
    // CMYK JPEG files from common editors store the inks inverted.
    if (mode == hostapi::kModeCMYK8 && info.saw_Adobe_marker)
        for (uint8_t& v : result.pixels) v = uint8_t(255 - v);
    image = std::move(result);
    return true;
}

bool writeJpeg(platform::PendingFile& out, const Image& image, std::string& error, int quality) {
    const std::string& path = out.path();
    if ((image.mode != hostapi::kModeRGB8 && image.mode != hostapi::kModeGray8) ||
        image.extraPlanes() != 0) {
        error = path + ": JPEG holds 8-bit gray or RGB only";
        return false;
    }
    FileCloser file{out.openStream(error)};
    if (!file.file) return false;
    JpegError failure{};
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onError;
    failure.manager.emit_message = onMessage;
    jpeg_create_compress(&info);
    struct Destroy {
        jpeg_compress_struct* info;
        ~Destroy() { jpeg_destroy_compress(info); }
    } destroy{&info};
    jpeg_stdio_dest(&info, file.file);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = image.planes;
    info.in_color_space = image.mode == hostapi::kModeRGB8 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 1;
    // JFIF holds whole dots: the nearest (299.72 dpi from 118 dots per centimetre is 300).
    info.X_density = UINT16(std::min<uint32_t>((image.hRes + 0x8000) >> 16, 65535));
    info.Y_density = UINT16(std::min<uint32_t>((image.vRes + 0x8000) >> 16, 65535));
    Image* rows = const_cast<Image*>(&image); // read only: libjpeg takes non-const rows
    errno = 0;
    bool ok = protectedCall(failure, writeRows, &info, rows);
    if (!ok) error = path + ": " + failure.message;
    FILE* raw = file.file;
    file.file = nullptr;
    const bool flushed = std::fflush(raw) == 0;
    if ((std::fclose(raw) != 0 || !flushed) && ok) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

} // namespace host
