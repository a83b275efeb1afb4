// What the plug-in takes from the filter record is checked before it reads a byte of the host's
// pixels: the image must be one the plug-in filters, and each answer of the host must be what the
// plug-in asked for. A host that got either wrong would have the plug-in read or write past the
// buffers it handed over.
#pragma once

#include "foundation/Exception.h"
#include "hostapi/FilterRecord.h"

namespace KERNEL {

// Raised by pointer when the record does not fit, or a selector comes out of order; the entry
// point answers the host -50.
class cRecordException : public ZAN_STD::cMessageException {
public:
    using ZAN_STD::cMessageException::cMessageException;
};

} // namespace KERNEL

// The image mode is one the plug-in filters, with at least the mode's channels as planes and
// samples of the mode's size (0: the mode's own).
bool recordImageFits(const hostapi::FilterRecord& record);
// Raises KERNEL::cRecordException unless `fits`.
void requireFit(bool fits);
// Raises KERNEL::cRecordException unless the selector comes `inOrder`.
void requireOrder(bool inOrder);

// The rectangles, planes and rates the plug-in asked the host for, with the image they were asked
// of, as the plug-in wrote them into the record.
class cHostRequest {
public:
    // The request the record holds now, right after the plug-in wrote it.
    explicit cHostRequest(const hostapi::FilterRecord& record);

    // The host answered what was asked: the record still holds the request and its image, and
    // the image fits.
    bool answeredIn(const hostapi::FilterRecord& record) const;
    // The request asks for pixels: empty rectangles tell the host that the filtering is done.
    bool asksForPixels() const;

private:
    int16_t mode_, planes_;
    hostapi::HostRect in_, out_, mask_;
    int16_t inLo_, inHi_, outLo_, outHi_;
    hostapi::Fixed inputRate_, maskRate_;
};
