// What JPEG data's markers show before any of it is decoded: its frame, and whether its scans
// form a sequence worth decoding. A decoder given a progressive frame passes over every scan of
// the whole image before its first row: a sequence found wrong at its third scan has already
// cost two passes over the declared image, and one of thousands of scans costs time without end.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The most scans JPEG data is read with, in a JPEG file or a TIFF strip or tile. Encoders write
// a few (libjpeg's progression: 10 for colour, 6 for gray); every scan of a progressive frame is
// a pass over the whole image's coefficients, so that scans that carry next to nothing cost time
// without end.
constexpr int kMaxJpegScans = 100;
// The most components a frame has that the decoder reads.
constexpr int kMaxJpegComponents = 10;

// One scan's header: the frame's components it covers (their indexes in the frame), the
// coefficients first..last (Ss, Se) and the successive approximation bits high and low (Ah, Al).
struct JpegScan {
    int count = 0;
    int components[4] = {};
    int first = 0, last = 63, high = 0, low = 0;
};

// The scans of one frame in their order. Valid: at most kMaxJpegScans, each a scan the decoder
// takes (a DC scan of one band, an AC scan of one component, a refinement one bit finer than the
// scan before), and each coefficient of each component given one first scan and then
// refinements, each one bit finer than the last (the decoder lets a first scan come again
// unnoticed, and an AC scan before its component's DC one).
class JpegScanSequence {
public:
    explicit JpegScanSequence(bool progressive);
    // Takes the next scan; false once the sequence is not valid.
    bool add(const JpegScan& scan);
    int scans() const { return scans_; }
    bool valid() const { return problem_.empty(); }
    bool tooMany() const { return scans_ > kMaxJpegScans; }
    // Why the sequence is not valid, said of `data` ("the JPEG data of strip 3").
    std::string refusal(const std::string& data) const;

private:
    bool progressive_;
    int scans_ = 0;
    int lastBit_[kMaxJpegComponents][64]; // the last scan's low bit; -1 before the first
    std::string problem_;
};

// The first frame of JPEG data.
struct JpegFrame {
    bool found = false;
    bool progressive = false;
    uint32_t width = 0, height = 0;
    int components = 0;
    int id[kMaxJpegComponents] = {};
    int h[kMaxJpegComponents] = {}, v[kMaxJpegComponents] = {}; // sampling factors
};

// What the markers of JPEG data show, read up to its end (EOI) or up to what the decoder would
// itself refuse at once (a second frame, a scan header it cannot take): its frame, its scans
// (the sequence), and whether its first scan covers all of the frame's components.
struct JpegMarkers {
    JpegFrame frame;
    JpegScanSequence sequence{false};
    bool interleaved = true;
    uint64_t passed = 0; // the bytes the walk read or passed over
    bool cut = false;    // the walk wanted more than the bytes it was given

    // The decoder holds the whole image's coefficients when a frame has several scans
    // (progressive, or a first scan that leaves components to later ones): 64 of 2 bytes for
    // each block of each component, its rows and columns of blocks rounded up to the
    // component's sampling factors. 0 otherwise. Of a frame cut to width x height pixels at the
    // most, where a larger one is refused before it is decoded.
    uint64_t coefficientBytes(uint32_t width = UINT32_MAX, uint32_t height = UINT32_MAX) const;
};

// Reads the markers of the JPEG data that the file open as fd holds from offset on, length
// bytes of it, passing over the coded data of each scan. Stops at the first scan that makes the
// sequence invalid. Reads the file with pread: its offset stays where it was.
JpegMarkers readJpegMarkers(int fd, uint64_t offset, uint64_t length);

} // namespace host
