/*
 * Decides whether a filter record can be worked on and whether it still matches what was last
 * asked of the host. A request copies the mode, planes, rectangles, plane ranges and rates out of
 * the record, and a later record is compared with that copy field by field. The require functions
 * turn a failed check into an exception.
 */
#include "kernel/HostRequest.h"

#include "kernel/ImageModes.h"

namespace {

bool isEmpty(const hostapi::HostRect& r) {
    // Right and bottom are exclusive: left 5 and right 5 is empty, and so is an inverted
    // rectangle.
    return r.right <= r.left || r.bottom <= r.top;
}

bool sameRect(const hostapi::HostRect& a, const hostapi::HostRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The host's modes that have a pixel block: the kernel's own 32-bit block is no host mode.
bool filteredMode(int mode) {
    switch (mode) {
    case hostapi::kModeGray8:
    case hostapi::kModeRGB8:
    case hostapi::kModeCMYK8:
    case hostapi::kModeLab8:
    case hostapi::kModeGray16:
    case hostapi::kModeRGB16:
    case hostapi::kModeLab16:
    case hostapi::kModeCMYK16:
        return true;
    default:
        return false;
    }
}

void refuseUnless(bool ok, const char* why) {
    // The exception is thrown as a pointer from new, so a handler has to catch the pointer type.
    if (!ok) throw new KERNEL::cRecordException(why, __LINE__, "kernel\\src\\HostRequest");
}

} // namespace

bool recordImageFits(const hostapi::FilterRecord& record) {
    const int mode = record.imageMode;
    // A sample size of 0 is accepted as unstated; any other must equal the mode's bytes per
    // channel.
    auto sampleFits = [&](int32_t bytes) { return bytes == 0 || bytes == bytesPerChannel(mode); };
    return filteredMode(mode) && record.planes >= channelCount(mode) &&
           sampleFits(record.inPlaneBytes) && sampleFits(record.outPlaneBytes);
}

void requireFit(bool fits) {
    refuseUnless(fits, "the filter record does not fit");
}

void requireOrder(bool inOrder) {
    refuseUnless(inOrder, "the selector comes out of order");
}

cHostRequest::cHostRequest(const hostapi::FilterRecord& r)
    : mode_(r.imageMode), planes_(r.planes), in_(r.inRect), out_(r.outRect), mask_(r.maskRect),
      inLo_(r.inLoPlane), inHi_(r.inHiPlane), outLo_(r.outLoPlane), outHi_(r.outHiPlane),
      inputRate_(r.inputRate), maskRate_(r.maskRate) {}

bool cHostRequest::answeredIn(const hostapi::FilterRecord& r) const {
    return r.imageMode == mode_ && r.planes == planes_ && sameRect(r.inRect, in_) &&
           sameRect(r.outRect, out_) && sameRect(r.maskRect, mask_) && r.inLoPlane == inLo_ &&
           r.inHiPlane == inHi_ && r.outLoPlane == outLo_ && r.outHiPlane == outHi_ &&
           r.inputRate == inputRate_ && r.maskRate == maskRate_ && recordImageFits(r);
}

bool cHostRequest::asksForPixels() const {
    return !isEmpty(in_) || !isEmpty(out_) || !isEmpty(mask_);
}
