/*
 * Takes an image through one plug-in by calling its entry point with a sequence of selectors and
 * serving, between calls, the rectangles the plug-in leaves in the shared filter record. run
 * copies the image, fills the record and makes the opening calls; then deliver points inData and
 * outData at pixels, the continue call works on them and writeBack stores the output, until the
 * request rectangles are empty. The plug-in's calls back are static functions without a host
 * argument, so they reach the host through active_, set by run and about. A pending output must be
 * written back before the next deliver, which reuses out_. A failed run gives the image its copy
 * back.
 */
#include "host/PluginHost.h"

#include "host/ColorEngine.h"
#include "host/Descriptors.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace host {

// Null while neither run nor about is under way; the calls back check for that before they use it.
PluginHost* PluginHost::active_ = nullptr;

namespace {

using hostapi::Fixed;
using hostapi::HostRect;

// Limits one filled buffer to 1 GiB. It also bounds a row of a non-empty rectangle, so the row
// size fits the int32_t that fill returns it in.
constexpr std::size_t kMaxDeliveryBytes = std::size_t(1) << 30;
// A plug-in that never ends its tiles is stopped after this many continue calls.
constexpr int kMaxContinueCalls = 10000000;
// The key under which run hands the parameter text to the plug-in and looks for it again after
// finish.
constexpr uint32_t kParametersKey = hostapi::fourCharCode("par1");

// A rectangle with swapped edges counts as empty too, so width and height are positive wherever
// this answers false.
bool isEmpty(const HostRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Prints left, top, right, bottom, the order of Selection; HostRect itself is initialised as top,
// left, bottom, right.
std::string rectText(const HostRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// The table is indexed by the selector's value, so its order must follow the selector numbers 0 to
// 5. Other values are printed as numbers.
std::string selectorName(int16_t selector) {
    static const char* names[] = {"about", "parameters", "prepare", "start", "continue", "finish"};
    if (selector >= 0 && selector <= 5) return names[selector];
    return "selector " + std::to_string(selector);
}

// What an answer means for the user; -108 is the plug-in's answer both when memory runs out
// and when the host offers it none to work in.
std::string resultText(int16_t code, const RunOptions& options) {
    switch (code) {
    case hostapi::kOutOfMemory:
        // The code alone cannot tell the two cases apart, so the run's options decide: with a
        // suite other than Standard the message names the suite, even if memory did run out.
        if (options.bufferSuite != BufferSuite::Standard)
            return "the plug-in needs the host's buffer suite (version 2) for its pixel memory, "
                   "and this host offers " +
                   std::string(options.bufferSuite == BufferSuite::None ? "none" : "version 3") +
                   " (-108)";
        return "the plug-in ran out of memory (-108)";
    case hostapi::kUserCanceled:
        return "the plug-in was cancelled (-128)";
    default:
        return "the plug-in failed with code " + std::to_string(code);
    }
}

// The image pixel of stored pixel i at a sampling rate: point sampling, rounding down.
int64_t imageCoordinate(int32_t i, Fixed rate) {
    // The product is taken in 64 bits because a coordinate times a 16.16 rate can exceed 32. At
    // rate 1.5 (98304), pixel 3 gives 294912 >> 16 = 4, and pixel -1 gives -2, not -1, so
    // positions left of the image stay outside it.
    return (int64_t(i) * rate) >> 16;
}

// Rounds a row up to a multiple of 16 bytes: 5 pixels of 3 one-byte planes take 15 bytes and get
// 16; with two-byte samples they take 30 and get 32. Widening the first factor keeps the product
// in size_t.
std::size_t paddedRowBytes(int32_t width, int planes, int sampleBytes) {
    return (std::size_t(width) * planes * sampleBytes + 15) & ~std::size_t(15);
}

// Fills buf with the rectangle r of image at rate, planes lo..hi interleaved. Pixels outside the
// image take the padding value (0..255 on the 8-bit scale); any other padding repeats the edge.
int16_t fill(const Image& image, const HostRect& r, int lo, int hi, Fixed rate, int16_t padding,
             std::vector<uint8_t>& buf, int32_t& rowBytes) {
    // The rectangle must not be empty, which deliver checks first; a negative side would turn into
    // a huge size below.
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    const int planes = hi - lo + 1, sb = image.sampleBytes();
    const std::size_t row = paddedRowBytes(width, planes, sb);
    // Checked before the buffer grows, so an oversized request is answered with a code instead of
    // an attempted allocation.
    if (row * std::size_t(height) > kMaxDeliveryBytes) return hostapi::kOutOfMemory;
    // Grown only: every tile but the last has the same size, and every byte is written below.
    if (buf.size() < row * std::size_t(height)) buf.resize(row * std::size_t(height));
    rowBytes = static_cast<int32_t>(row);
    // A value such as -1 selects edge repetition. The pad built below then holds only its low byte
    // and is not used.
    const bool repeatEdge = padding < 0 || padding > 255;
    // One pixel of up to eight planes with two-byte samples.
    uint8_t pad[2 * 8];
    for (int p = 0; p < planes; ++p) {
        if (sb == 1) {
            pad[p] = uint8_t(padding & 0xff);
        } else {
            // Widened to the 16-bit scale and copied as two bytes, since pad has no alignment for
            // a uint16_t.
            uint16_t v = from8To16(uint32_t(padding & 0xff));
            std::memcpy(pad + 2 * p, &v, 2);
        }
    }
    const std::size_t pixelBytes = std::size_t(planes) * sb;
    // With all planes requested, the stored pixels already have the requested layout and a row can
    // be copied in one piece.
    const bool wholePixels = lo == 0 && planes == image.planes;
    for (int32_t j = 0; j < height; ++j) {
        uint8_t* dst = buf.data() + std::size_t(j) * row;
        const int64_t y = imageCoordinate(r.top + j, rate);
        const bool rowInside = y >= 0 && y < image.height;
        // The shortcut needs the full rate, where stored column i is image column r.left + i. A
        // row that leaves the image on either side takes the pixel loop, which pads it.
        if (rate == hostapi::kFixedOne && rowInside && wholePixels && r.left >= 0 &&
            r.right <= image.width) {
            std::memcpy(dst, image.pixel(r.left, int32_t(y)), std::size_t(width) * pixelBytes);
            continue;
        }
        // Row -3 reads row 0 and a row past the end reads the last one. This matters only for edge
        // repetition; inside the image the clamp changes nothing.
        const int32_t cy = int32_t(std::clamp<int64_t>(y, 0, image.height - 1));
        for (int32_t i = 0; i < width; ++i, dst += pixelBytes) {
            const int64_t x = imageCoordinate(r.left + i, rate);
            // A pixel outside in either direction is padded as a whole, so a row above the image
            // is padding from end to end.
            if (!(rowInside && x >= 0 && x < image.width) && !repeatEdge) {
                std::memcpy(dst, pad, pixelBytes);
                continue;
            }
            const int32_t cx = int32_t(std::clamp<int64_t>(x, 0, image.width - 1));
            // Skips the planes below lo: for lo = 1 and two-byte samples the copy starts 2 bytes
            // into the pixel.
            std::memcpy(dst, image.pixel(cx, cy) + std::size_t(lo) * sb, pixelBytes);
        }
    }
    return hostapi::kNoError;
}

// Puts the former host back when the scope ends, by return or by exception, so a run started
// inside another host's call back leaves the outer host active again.
struct ActiveGuard {
    PluginHost** slot;
    PluginHost* previous;
    ~ActiveGuard() { *slot = previous; }
};

} // namespace

// Only stores the entry point; the code it points to must stay loaded for as long as run or about
// is called.
PluginHost::PluginHost(hostapi::EntryPoint entry) : entry_(entry) {}

// Silent when no run or about call is under way, because options_ is null then.
void PluginHost::trace(const std::string& line) const {
    if (options_ && options_->trace) options_->trace(line);
}

int16_t PluginHost::call(int16_t selector) {
    int16_t result = 0; // the plug-in answers 0 unless it sets otherwise
    trace("call " + selectorName(selector));
    const auto start = std::chrono::steady_clock::now();
    try {
        // The plug-in receives the host's own record and data word by address: the requests it
        // writes there are what deliver reads next, and data_ carries its state to later calls.
        entry_(selector, &record_, &data_, &result);
    } catch (...) {
        // Nothing may cross the boundary; a host cannot trust the instance afterwards.
        trace("the plug-in raised an exception");
        // A failing answer makes step end the run, which then restores the image.
        result = hostapi::kParameterError;
    }
    // Reached after an exception as well, so the time of a failed call is counted too.
    pluginSeconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    trace("answer " + std::to_string(result));
    return result;
}

// Needs filter_ to be set already. run adds the descriptor handle afterwards, because descriptor_
// is reset here.
void PluginHost::setUpRecord(const Image& image, const RunOptions& options) {
    // Starts from a fresh record so that no request or pointer of an earlier run is taken for one
    // of this run.
    record_ = hostapi::FilterRecord{};
    record_.progressProc = progressProc;
    record_.imageSize = {int16_t(image.height), int16_t(image.width)};
    record_.planes = int16_t(image.planes);
    record_.filterRect = filter_;
    record_.imageMode = int16_t(image.mode);
    // The record's signed 16.16 reaches 32767 dots per inch.
    record_.imageHRes = Fixed(std::min<uint32_t>(image.hRes, INT32_MAX));
    record_.imageVRes = Fixed(std::min<uint32_t>(image.vRes, INT32_MAX));
    record_.haveMask = 0;
    // platform_ and descriptor_ are members because the record holds their addresses through the
    // whole run.
    platform_.hostWindow = options.hostWindow;
    record_.platformData = &platform_;
    record_.bufferProcs = HostMemory::bufferProcs(options.bufferSuite);
    record_.displayPixels = displayPixelsProc;
    record_.handleProcs = HostMemory::handleProcs(options.handleSuite);
    record_.advanceState = advanceStateProc;
    record_.inputRate = hostapi::kFixedOne;
    record_.colorServices = colorServicesProc;
    record_.inPlaneBytes = record_.outPlaneBytes = image.sampleBytes();
    descriptor_ = hostapi::DescriptorParameters{};
    descriptor_.playInfo = options.playInfo;
    descriptor_.readDescriptorProcs = Descriptors::readProcs();
    descriptor_.writeDescriptorProcs = Descriptors::writeProcs();
    // A null pointer tells the plug-in that no descriptor is offered; run then calls the
    // parameters selector.
    record_.descriptorParameters = options.offerDescriptor ? &descriptor_ : nullptr;
}

// Checks the request, then serves input and output separately, each either from an image's own
// pixels or from a filled buffer. When anything is refused, both data pointers end up null. With
// forWriteBack the output is also noted in pending_ for writeBack.
int16_t PluginHost::deliver(bool forWriteBack) {
    requestError_.clear();
    const HostRect inRect = record_.inRect, outRect = record_.outRect;
    const bool wantIn = !isEmpty(inRect), wantOut = !isEmpty(outRect);
    // Both bounds are inclusive: for three planes, 0 to 2 passes and 0 to 3 is refused. Planes are
    // checked only for a rectangle that is not empty, as the others are not read.
    auto badPlanes = [&](int lo, int hi) { return lo < 0 || hi < lo || hi >= source_.planes; };
    int16_t code = hostapi::kNoError;
    if ((wantIn && badPlanes(record_.inLoPlane, record_.inHiPlane)) ||
        (wantOut && badPlanes(record_.outLoPlane, record_.outHiPlane))) {
        requestError_ = "the plug-in asked for planes the image does not have";
        code = hostapi::kParameterError;
    } else if ((wantIn || wantOut) && record_.inputRate <= 0) {
        // A rate of 0 would map each stored pixel to row and column 0, and a negative one would
        // step backwards through the image.
        requestError_ =
            "the plug-in asked for a sampling rate of " + std::to_string(record_.inputRate);
        code = hostapi::kParameterError;
    }
    // The input comes from the untouched copy; the output of a tile is the image itself when
    // the tile lies inside the filter rectangle, so that nothing needs copying either way. A
    // region request (previews) gets a copy of its output, which is never written back.
    uint8_t* directIn = nullptr;
    uint8_t* directOut = nullptr;
    if (code == hostapi::kNoError && wantIn) {
        directIn = inPlace(source_, inRect, record_.inLoPlane, record_.inHiPlane);
        if (directIn)
            record_.inRowBytes = int32_t(source_.rowBytes());
        else
            code = fill(source_, inRect, record_.inLoPlane, record_.inHiPlane, record_.inputRate,
                        record_.inputPadding, in_, record_.inRowBytes);
    }
    if (code == hostapi::kNoError && wantOut) {
        // Output handed out in place cannot be clipped afterwards, so a tile that crosses the
        // filter rectangle goes through out_, and writeBack drops the part outside.
        const bool inFilter = outRect.left >= filter_.left && outRect.top >= filter_.top &&
                              outRect.right <= filter_.right && outRect.bottom <= filter_.bottom;
        if (forWriteBack && inFilter)
            directOut = inPlace(*target_, outRect, record_.outLoPlane, record_.outHiPlane);
        // The buffer is filled from the target as it stands now, so output pixels the plug-in
        // leaves alone are written back unchanged.
        if (directOut)
            record_.outRowBytes = int32_t(target_->rowBytes());
        else
            code = fill(*target_, outRect, record_.outLoPlane, record_.outHiPlane,
                        record_.inputRate, record_.outputPadding, out_, record_.outRowBytes);
    }
    // fill answers with a code only; the text for run's error is supplied here.
    if (code == hostapi::kOutOfMemory && requestError_.empty())
        requestError_ = "the plug-in asked for a rectangle too large to deliver";
    const bool ok = code == hostapi::kNoError;
    // Taken after both fills, since growing a buffer can move its bytes.
    record_.inData = ok && wantIn ? (directIn ? directIn : in_.data()) : nullptr;
    record_.outData = ok && wantOut ? (directOut ? directOut : out_.data()) : nullptr;
    // Input may have been served before the output was refused; its row size must not outlive its
    // pointer.
    if (!record_.inData) record_.inRowBytes = 0;
    if (!record_.outData) record_.outRowBytes = 0;
    record_.inPlaneBytes = record_.outPlaneBytes = source_.sampleBytes();
    // No mask is offered (haveMask is 0).
    record_.maskData = nullptr;
    record_.maskRowBytes = 0;
    // Copied out of the record because the plug-in overwrites the rectangles, planes and rate with
    // its next request during the very call whose output writeBack has to store.
    if (ok && forWriteBack && wantOut) {
        pending_.active = true;
        pending_.inPlace = directOut != nullptr;
        pending_.rect = outRect;
        pending_.lo = record_.outLoPlane;
        pending_.hi = record_.outHiPlane;
        pending_.rate = record_.inputRate;
        pending_.rowBytes = record_.outRowBytes;
    }
    trace("deliver in " + rectText(inRect) + " out " + rectText(outRect) + " mask " +
          rectText(record_.maskRect) + " planes " + std::to_string(record_.inLoPlane) + "-" +
          std::to_string(record_.inHiPlane) + " rate " + std::to_string(record_.inputRate) +
          (ok ? "" : " refused"));
    return code;
}

// The pointer goes with the image's own rowBytes as stride, not the padded row of fill. In an
// image 100 wide, columns 90 to 110 give null, because the last ten need padding.
uint8_t* PluginHost::inPlace(Image& image, const HostRect& r, int lo, int hi) const {
    const bool whole = lo == 0 && hi == image.planes - 1 && record_.inputRate == hostapi::kFixedOne;
    const bool inside =
        r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height;
    return whole && inside ? image.pixel(r.left, r.top) : nullptr;
}

// Stores the output of the last delivery made for write-back. It runs after each selector and at
// the start of advanceState, so it often finds nothing pending.
void PluginHost::writeBack() {
    if (!pending_.active) return;
    // Cleared first, so one delivery is stored at most once, even when advanceState and the end of
    // the call both come here.
    pending_.active = false;
    const HostRect r = pending_.rect;
    if (pending_.inPlace) {
        trace("write back " + rectText(r));
        return;
    }
    Image& image = *target_;
    const int planes = pending_.hi - pending_.lo + 1, sb = image.sampleBytes();
    const std::size_t pixelBytes = std::size_t(planes) * sb;
    // Only the filter rectangle is the plug-in's to change.
    const int32_t left = std::max<int32_t>(filter_.left, 0);
    // The bounds are the filter rectangle cut to the image; the loops below leave out whatever the
    // plug-in drew beyond them.
    const int32_t right = std::min<int32_t>(filter_.right, image.width);
    const int32_t top = std::max<int32_t>(filter_.top, 0);
    const int32_t bottom = std::min<int32_t>(filter_.bottom, image.height);
    for (int32_t j = 0; j < r.bottom - r.top; ++j) {
        // Uses the same mapping as fill. At rate 2.0 stored rows 10 and 11 land on image rows 20
        // and 22, and row 21 keeps its content.
        const int64_t y = imageCoordinate(r.top + j, pending_.rate);
        if (y < top || y >= bottom) continue;
        const uint8_t* src = out_.data() + std::size_t(j) * pending_.rowBytes;
        // As the planes were checked at delivery, an equal count means lo is 0, so the pixels
        // match the image's layout and the row needs only its ends cut.
        if (pending_.rate == hostapi::kFixedOne && planes == image.planes) {
            // For r.left = -4 and left = 0 the copy starts at column 0 and skips four pixels of
            // the source row.
            const int32_t from = std::max<int32_t>(r.left, left),
                          to = std::min<int32_t>(r.right, right);
            if (to > from)
                std::memcpy(image.pixel(from, int32_t(y)),
                            src + std::size_t(from - r.left) * pixelBytes,
                            std::size_t(to - from) * pixelBytes);
            continue;
        }
        for (int32_t i = 0; i < r.right - r.left; ++i) {
            const int64_t x = imageCoordinate(r.left + i, pending_.rate);
            if (x < left || x >= right) continue;
            std::memcpy(image.pixel(int32_t(x), int32_t(y)) + std::size_t(pending_.lo) * sb,
                        src + std::size_t(i) * pixelBytes, pixelBytes);
        }
    }
    trace("write back " + rectText(r));
}

// Returns false so that callers can fail and clear their ok flag in one expression. A negative
// selector means the host stopped the run, and the text gets no selector name in front.
bool PluginHost::fail(RunResult& r, int16_t code, int16_t selector, const std::string& why) {
    r.result = code;
    r.failedSelector = selector;
    r.error = selector >= 0 ? selectorName(selector) + ": " + why : why;
    return false;
}

// With no overlap the result has crossed edges: left 200 in an image 100 wide gives left 200,
// right 100, which run recognises as empty.
Selection clippedSelection(const Selection& selection, int32_t width, int32_t height) {
    Selection s = selection;
    s.left = std::max(s.left, 0);
    s.top = std::max(s.top, 0);
    s.right = std::min(s.right, width);
    s.bottom = std::min(s.bottom, height);
    return s;
}

RunResult PluginHost::run(Image& image, const RunOptions& options) {
    RunResult r;
    // The pixel count must match exactly, since later pointers into the image are computed from
    // width, height and rowBytes.
    if (modeChannels(image.mode) == 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != image.rowBytes() * std::size_t(image.height)) {
        fail(r, hostapi::kParameterError, -1, "the image cannot be filtered");
        return r;
    }
    const Selection s = clippedSelection(
        options.haveSelection ? options.selection : Selection{0, 0, image.width, image.height},
        image.width, image.height);
    if (s.right <= s.left || s.bottom <= s.top) {
        fail(r, hostapi::kParameterError, -1, "the selection does not cover any of the image");
        return r;
    }
    // Set before setUpRecord, which copies it into the record. The order is top, left, bottom,
    // right.
    filter_ = {int16_t(s.top), int16_t(s.left), int16_t(s.bottom), int16_t(s.right)};

    options_ = &options;
    pluginSeconds_ = 0;
    // The run works on the image itself; the untouched copy feeds inData and, when the run
    // fails, becomes the image again.
    source_ = image;
    target_ = &image;
    pending_ = Pending{};
    setUpRecord(image, options);
    hostapi::HostHandle played = nullptr;
    if (options.haveParameters) played = Descriptors::makeText(kParametersKey, options.parameters);
    // Assigned after setUpRecord, which clears descriptor_. The handle stays the host's and is
    // disposed of at the end of the run.
    descriptor_.descriptor = played;

    // Must come before the assignment below, because it saves the host that was active until now.
    ActiveGuard guard{&active_, active_};
    active_ = this;
    // Makes one call, stores any pending output and turns a non-zero answer into a failure. The
    // write-back happens even for a failing answer; restoring the copy at the end undoes it.
    auto step = [&](int16_t selector) {
        int16_t answer = call(selector);
        writeBack();
        return answer == hostapi::kNoError ||
               fail(r, answer, selector, resultText(answer, options));
    };
    // The parameters selector runs when no descriptor is offered, or when display is asked for and
    // there are no parameters to play. With a descriptor and kPlaySilent the run starts at
    // prepare.
    const bool menuRun = !options.offerDescriptor ||
                         (options.playInfo == hostapi::kPlayDisplay && !options.haveParameters);
    // The chain stops at the first failure, so start is not called after a refused prepare.
    bool ok = (!menuRun || step(hostapi::kSelectorParameters)) && step(hostapi::kSelectorPrepare) &&
              step(hostapi::kSelectorStart);
    // The plug-in ends the loop by emptying its three rectangles. A mask rectangle alone keeps it
    // going, although no mask pixels are delivered.
    while (ok &&
           !(isEmpty(record_.inRect) && isEmpty(record_.outRect) && isEmpty(record_.maskRect))) {
        int16_t code = deliver(true);
        if (code != hostapi::kNoError) {
            // Reported with selector -1, as it is the host that refuses; the plug-in gets no
            // further call in this run.
            ok = fail(r, code, -1, requestError_);
        } else if (++r.continueCalls > kMaxContinueCalls) {
            ok = fail(r, hostapi::kParameterError, -1, "the plug-in never finished its tiles");
        } else {
            ok = step(hostapi::kSelectorContinue);
        }
    }
    ok = ok && step(hostapi::kSelectorFinish);

    // The plug-in may have put its own handle in place of the played one. Only a different handle
    // counts as recorded, and comparing the two keeps the same handle from being disposed of
    // twice.
    hostapi::HostHandle written = descriptor_.descriptor;
    if (ok && written && written != played)
        r.recorded = Descriptors::findText(written, kParametersKey, r.recordedBlob);
    HostMemory& memory = HostMemory::shared();
    if (written != played) memory.disposeHandle(written);
    memory.disposeHandle(played);
    descriptor_.descriptor = nullptr;
    // Done while options_ is still set, as trace needs it to report the count.
    if (std::size_t left = memory.releaseTransient())
        trace("took back " + std::to_string(left) + " text handles the plug-in kept");

    r.pluginSeconds = pluginSeconds_;
    in_ = {};
    out_ = {};
    // A failed step may come after many tiles have been written into the image, so the whole copy
    // goes back.
    if (!ok) image = std::move(source_);
    source_ = Image{};
    // Cleared so that advanceState is refused outside a run and no pointer to the caller's image
    // or options remains.
    target_ = nullptr;
    options_ = nullptr;
    return r;
}

// Sets only the platform data in a fresh record, as no image is involved. The plug-in's raw answer
// is returned without an error text.
int16_t PluginHost::about(const RunOptions& options) {
    options_ = &options;
    record_ = hostapi::FilterRecord{};
    platform_.hostWindow = options.hostWindow;
    record_.platformData = &platform_;
    ActiveGuard guard{&active_, active_};
    active_ = this;
    int16_t answer = call(hostapi::kSelectorAbout);
    options_ = nullptr;
    return answer;
}

// Dropped without a word when no host is active or the caller gave no progress function.
void PluginHost::progressProc(int32_t done, int32_t total) {
    if (active_ && active_->options_ && active_->options_->progress)
        active_->options_->progress(done, total);
}

// Called by the plug-in in the middle of a selector. The current tile is stored first because the
// new delivery may overwrite out_, so its output must be complete by then. The new output is not
// marked pending, so what is drawn there does not reach the image.
int16_t PluginHost::advanceStateProc() {
    PluginHost* host = active_;
    if (!host || !host->target_) return hostapi::kParameterError;
    host->writeBack();
    // The earlier tile has been stored by now; only the new request is refused, with its pointers
    // cleared.
    if (host->options_->refuseRegions) {
        host->record_.inData = host->record_.outData = host->record_.maskData = nullptr;
        host->trace("refuse " + rectText(host->record_.inRect));
        return hostapi::kOutOfMemory;
    }
    return host->deliver(false);
}

// Converts the components in place, or lets the user choose a colour and returns it in the space
// asked for.
int16_t PluginHost::colorServicesProc(hostapi::ColorServicesInfo* info) {
    if (!info) return hostapi::kParameterError;
    ColorEngine& engine = ColorEngine::shared();
    if (info->selector == hostapi::kColorConvert)
        return engine.convertColor(info->sourceSpace, info->resultSpace, info->colorComponents)
                   ? hostapi::kNoError
                   : hostapi::kParameterError;
    if (info->selector != hostapi::kColorChoose) return hostapi::kParameterError;
    const RunOptions* options = active_ ? active_->options_ : nullptr;
    // Works on a copy, so a cancelled choice or a failed conversion leaves the plug-in's
    // components as they were. The fourth slot is there because a result may have four components.
    int16_t rgb[4] = {info->colorComponents[0], info->colorComponents[1], info->colorComponents[2],
                      0};
    if (!options || !options->pickColor || !options->pickColor(rgb)) return hostapi::kUserCanceled;
    // kSpaceChosen leaves the space to the picker, which answers in RGB.
    int16_t space =
        info->resultSpace == hostapi::kSpaceChosen ? hostapi::kSpaceRGB : info->resultSpace;
    if (!engine.convertColor(hostapi::kSpaceRGB, space, rgb)) return hostapi::kParameterError;
    std::memcpy(info->colorComponents, rgb, sizeof rgb);
    return hostapi::kNoError;
}

void drawIntoSurface(const platform::SurfaceView& view, const DisplayedPixels& shown) {
    if (!view.pixels || view.width <= 0 || view.height <= 0 || view.rowPixels < view.width ||
        shown.rgb.size() != std::size_t(shown.width) * std::size_t(shown.height) * 3)
        return;
    // The area drawn is the overlap of clip rectangle, surface and pixel block, in 64 bits because
    // x + width can pass the int32_t range. A block 20 wide at x = -5 with the clip starting at 0
    // covers columns 0 to 14.
    const int64_t left = std::max<int64_t>({view.clipLeft, 0, shown.x});
    const int64_t top = std::max<int64_t>({view.clipTop, 0, shown.y});
    const int64_t right =
        std::min<int64_t>({view.clipRight, view.width, int64_t(shown.x) + shown.width});
    const int64_t bottom =
        std::min<int64_t>({view.clipBottom, view.height, int64_t(shown.y) + shown.height});
    for (int64_t y = top; y < bottom; ++y) {
        // rowPixels counts pixels, not bytes, so it is added to the uint32_t pointer directly.
        uint32_t* dst = view.pixels + y * view.rowPixels;
        // Skips what was cut off at the top and left; in the example above the first source pixel
        // read is the sixth of its row.
        const uint8_t* src =
            shown.rgb.data() + ((y - shown.y) * shown.width + (left - shown.x)) * 3;
        // Packs red, green and blue from high to low with the top byte 0: 255, 128, 0 becomes
        // 0x00FF8000.
        for (int64_t x = left; x < right; ++x, src += 3)
            dst[x] = uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
    }
}

// Shows a part of the plug-in's pixel map, converted to 8-bit RGB, in the named surface, through
// the caller's display function, or both. Drawing into a surface works without an active host too.
int16_t PluginHost::displayPixelsProc(const hostapi::PixelMap* map, const hostapi::PixelRect* area,
                                      int32_t row, int32_t column, void* context) {
    const RunOptions* options = active_ ? active_->options_ : nullptr;
    if (!map || !area || map->version < 1 || !map->baseAddr) return hostapi::kParameterError;
    const int mode = map->imageMode, channels = modeChannels(mode), sb = modeSampleBytes(mode);
    const hostapi::PixelRect b = map->bounds;
    const int32_t left = std::max(area->left, b.left), right = std::min(area->right, b.right);
    const int32_t top = std::max(area->top, b.top), bottom = std::min(area->bottom, b.bottom);
    // A pixel's step must hold its interleaved channels, since these are read one sample after
    // another. The side limit bounds the RGB buffer allocated below.
    if (channels == 0 || map->planeBytes != sb || map->colBytes < channels * sb ||
        map->rowBytes <= 0 || right - left > kMaxImageSide || bottom - top > kMaxImageSide)
        return hostapi::kParameterError;
    // Our plug-ins name their window's surface as the drawing context.
    const auto* view = static_cast<const platform::SurfaceView*>(context);
    const bool toCaller = options && options->display;
    // Having nowhere to show the pixels, or none to show, counts as success.
    if ((!view && !toCaller) || right <= left || bottom <= top) return hostapi::kNoError;
    DisplayedPixels shown;
    // A source rectangle reaching outside the map keeps its place: the part inside moves along.
    const auto shifted = [](int32_t at, int32_t inside, int32_t from) {
        // For column 10, an area starting at -4 and a map starting at 0, the visible part moves to
        // 10 + 0 + 4 = 14. The sum is taken in 64 bits and clamped.
        return int32_t(std::clamp<int64_t>(int64_t(at) + inside - from, INT32_MIN, INT32_MAX));
    };
    shown.x = shifted(column, left, area->left);
    shown.y = shifted(row, top, area->top);
    shown.width = right - left;
    shown.height = bottom - top;
    shown.context = context;
    shown.masked = map->masks != nullptr;
    shown.rgb.resize(std::size_t(shown.width) * shown.height * 3);
    const int16_t space = modeColorSpace(mode);
    const auto* base = static_cast<const uint8_t*>(map->baseAddr);
    uint8_t* dst = shown.rgb.data();
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x, dst += 3) {
            // baseAddr is the pixel at the top-left corner of bounds, so map coordinates are taken
            // relative to b.
            const uint8_t* p = base + std::size_t(y - b.top) * map->rowBytes +
                               std::size_t(x - b.left) * map->colBytes;
            int16_t c[4] = {};
            for (int k = 0; k < channels; ++k) {
                uint16_t v = p[k * sb];
                if (sb == 2) {
                    // Copied bytewise because the map's address and steps need not be aligned for
                    // 16-bit reads.
                    std::memcpy(&v, p + 2 * k, 2);
                    v = from16To8(v);
                }
                c[k] = int16_t(v);
            }
            // Gray needs no conversion: its single value serves as red, green and blue.
            if (space == hostapi::kSpaceGray)
                c[1] = c[2] = c[0];
            else
                ColorEngine::shared().convertColor(space, hostapi::kSpaceRGB, c);
            for (int k = 0; k < 3; ++k) dst[k] = uint8_t(c[k]);
        }
    if (view) drawIntoSurface(*view, shown);
    if (toCaller) options->display(shown);
    return hostapi::kNoError;
}

} // namespace host
