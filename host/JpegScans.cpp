#include "host/JpegScans.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace {

// The bytes of [offset, offset + length) of a file, read ahead in blocks.
class FileBytes {
public:
    FileBytes(int fd, uint64_t offset, uint64_t length)
        : fd_(fd), start_(offset), next_(offset),
          end_(length > UINT64_MAX - offset ? UINT64_MAX : offset + length), buffer_(64 * 1024) {}

    // The bytes passed over so far.
    uint64_t passed() const { return next_ - uint64_t(size_ - at_) - start_; }
    // Whether a read or a skip wanted more than the bytes given.
    bool cut() const { return cut_; }

    // The next byte, or -1 at the end (or where the file cannot be read).
    int next() {
        if (at_ == size_ && !fill()) return -1;
        return buffer_[at_++];
    }
    // The next two bytes, big-endian, or -1.
    int next16() {
        const int high = next(), low = next();
        return high < 0 || low < 0 ? -1 : high << 8 | low;
    }
    bool skip(uint64_t count) {
        if (count <= uint64_t(size_ - at_)) {
            at_ += std::size_t(count);
            return true;
        }
        count -= uint64_t(size_ - at_);
        at_ = size_ = 0;
        if (count > end_ - next_) {
            cut_ = true;
            return false;
        }
        next_ += count;
        return true;
    }
    // The code of the next marker, the bytes before it passed over as the decoder passes over
    // them (with a warning that is damage of its own), fill bytes and stuffed zeros too; -1 at
    // the end.
    int nextMarker() {
        int byte;
        do {
            while ((byte = next()) >= 0 && byte != 0xff) {
            }
            while (byte == 0xff) byte = next();
        } while (byte == 0); // a stuffed 0xff is no marker
        return byte;
    }
    // The code of the marker that ends a scan's coded data, passing over the data, its stuffed
    // 0xff bytes and its restart markers; -1 at the end.
    int markerAfterCodedData() {
        for (;;) {
            if (at_ == size_ && !fill()) return -1;
            const auto* ff =
                static_cast<const uint8_t*>(std::memchr(buffer_.data() + at_, 0xff, size_ - at_));
            if (!ff) {
                at_ = size_;
                continue;
            }
            at_ = std::size_t(ff - buffer_.data()) + 1;
            int code;
            while ((code = next()) == 0xff) {
            }
            if (code != 0 && !(code >= 0xd0 && code <= 0xd7)) return code;
        }
    }

private:
    bool fill() {
        if (next_ >= end_) {
            cut_ = true;
            return false;
        }
        const std::size_t want = std::size_t(std::min<uint64_t>(buffer_.size(), end_ - next_));
        ssize_t got;
        while ((got = ::pread(fd_, buffer_.data(), want, off_t(next_))) < 0 && errno == EINTR) {
        }
        if (got <= 0) return false;
        next_ += uint64_t(got);
        size_ = std::size_t(got);
        at_ = 0;
        return true;
    }

    int fd_;
    uint64_t start_, next_, end_; // the file's offsets of the data, the next block and the end
    std::vector<uint8_t> buffer_;
    std::size_t at_ = 0, size_ = 0;
    bool cut_ = false;
};

bool isFrame(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// A frame header (after its marker and length); false for one the decoder refuses itself.
bool readFrame(FileBytes& in, int marker, int length, JpegFrame& frame) {
    const int precision = in.next();
    const int height = in.next16(), width = in.next16(), components = in.next();
    if (precision < 0 || height < 0 || width < 0 || components <= 0 ||
        components > kMaxJpegComponents || length != 8 + 3 * components)
        return false;
    for (int c = 0; c < components; ++c) {
        frame.id[c] = in.next();
        const int sampling = in.next();
        if (in.next() < 0 || sampling < 0) return false;
        frame.h[c] = sampling >> 4;
        frame.v[c] = sampling & 15;
        if (frame.h[c] < 1 || frame.h[c] > 4 || frame.v[c] < 1 || frame.v[c] > 4) return false;
    }
    frame.found = true;
    frame.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
    frame.width = uint32_t(width);
    frame.height = uint32_t(height);
    frame.components = components;
    return true;
}

// A scan header (after its marker and length), its components named by their indexes in the
// frame; false for one the decoder refuses itself.
bool readScan(FileBytes& in, int length, const JpegFrame& frame, JpegScan& scan) {
    scan.count = in.next();
    if (scan.count < 1 || scan.count > 4 || length != 6 + 2 * scan.count) return false;
    // Each ID names the first of the frame's first four components that has it and that the
    // scan has not named yet, as the decoder takes them: some writers give every component
    // one ID.
    const int named = std::min(frame.components, 4);
    bool taken[4] = {};
    for (int i = 0; i < scan.count; ++i) {
        const int id = in.next();
        if (in.next() < 0) return false;
        int c = 0;
        while (c < named && (frame.id[c] != id || taken[c])) ++c;
        if (c == named) return false;
        taken[c] = true;
        scan.components[i] = c;
    }
    scan.first = in.next();
    scan.last = in.next();
    const int bits = in.next();
    if (scan.first < 0 || scan.last < 0 || bits < 0) return false;
    scan.high = bits >> 4;
    scan.low = bits & 15;
    return true;
}

} // namespace

JpegScanSequence::JpegScanSequence(bool progressive) : progressive_(progressive) {
    for (auto& component : lastBit_)
        for (int& bit : component) bit = -1;
}

bool JpegScanSequence::add(const JpegScan& scan) {
    if (!problem_.empty()) return false;
    if (++scans_ > kMaxJpegScans) {
        problem_ = "has more than " + std::to_string(kMaxJpegScans) + " scans (at most " +
                   std::to_string(kMaxJpegScans) + " are read)";
        return false;
    }
    const auto refuse = [this](const std::string& where) {
        problem_ = "is damaged: its scans do not form a valid progression (" + where + ")";
        return false;
    };
    // A sequential frame's scan covers every coefficient of its components at full precision.
    const int first = progressive_ ? scan.first : 0, last = progressive_ ? scan.last : 63;
    const int high = progressive_ ? scan.high : 0, low = progressive_ ? scan.low : 0;
    // What the decoder itself refuses, or warns of, when the scan begins.
    const bool dc = first == 0;
    if (progressive_ && ((dc ? last != 0 : first > last || last > 63 || scan.count != 1) ||
                         (high != 0 && low != high - 1) || low > 13))
        return refuse("scan " + std::to_string(scans_) + ": Ss=" + std::to_string(first) +
                      ", Se=" + std::to_string(last) + ", Ah=" + std::to_string(high) +
                      ", Al=" + std::to_string(low));
    for (int i = 0; i < scan.count; ++i) {
        const int c = scan.components[i];
        if (c < 0 || c >= kMaxJpegComponents) return refuse("scan " + std::to_string(scans_));
        const auto where = [c](int k) {
            return "component " + std::to_string(c + 1) + ", coefficient " + std::to_string(k);
        };
        if (!dc && lastBit_[c][0] < 0) return refuse(where(0));
        for (int k = first; k <= last; ++k) {
            int& bit = lastBit_[c][k];
            if (high == 0 ? bit >= 0 : bit != high) return refuse(where(k));
            bit = low;
        }
    }
    return true;
}

std::string JpegScanSequence::refusal(const std::string& data) const {
    return data + " " + problem_;
}

uint64_t JpegMarkers::coefficientBytes(uint32_t width, uint32_t height) const {
    if (!frame.found || (!frame.progressive && interleaved)) return 0;
    const int hMax = *std::max_element(frame.h, frame.h + frame.components);
    const int vMax = *std::max_element(frame.v, frame.v + frame.components);
    const auto blocks = [](uint64_t pixels, int factor, int most) {
        // The component's blocks across the image, rounded up to whole groups of its factor.
        const uint64_t count =
            (pixels * uint64_t(factor) + uint64_t(most) * 8 - 1) / (uint64_t(most) * 8);
        return (count + uint64_t(factor) - 1) / uint64_t(factor) * uint64_t(factor);
    };
    const uint32_t across = std::min(frame.width, width), down = std::min(frame.height, height);
    uint64_t bytes = 0;
    for (int c = 0; c < frame.components; ++c)
        bytes += blocks(across, frame.h[c], hMax) * blocks(down, frame.v[c], vMax) * 64 * 2;
    return bytes;
}

namespace {

void walkMarkers(FileBytes& in, JpegMarkers& markers) {
    if (in.next() != 0xff || in.next() != 0xd8) return;
    bool first = true;
    for (int marker = in.nextMarker();;) {
        if (marker < 0 || marker == 0xd9 || marker == 0xd8) return;
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) { // no length
            marker = in.nextMarker();
            continue;
        }
        const int length = in.next16();
        if (length < 0) return;
        if (isFrame(marker)) {
            if (markers.frame.found || !readFrame(in, marker, length, markers.frame)) return;
            markers.sequence = JpegScanSequence(markers.frame.progressive);
        } else if (marker == 0xda) {
            JpegScan scan;
            if (!markers.frame.found || !readScan(in, length, markers.frame, scan)) return;
            if (first) markers.interleaved = scan.count == markers.frame.components;
            first = false;
            if (!markers.sequence.add(scan)) return;
            marker = in.markerAfterCodedData();
            continue;
        } else {
            // A length below 2 gives a segment of nothing: the decoder reads on at the next
            // marker after it.
            if (!in.skip(uint64_t(std::max(length - 2, 0)))) return;
        }
        marker = in.nextMarker();
    }
}

} // namespace

JpegMarkers readJpegMarkers(int fd, uint64_t offset, uint64_t length) {
    JpegMarkers markers;
    FileBytes in(fd, offset, length);
    walkMarkers(in, markers);
    markers.passed = in.passed();
    markers.cut = in.cut();
    return markers;
}

} // namespace host
