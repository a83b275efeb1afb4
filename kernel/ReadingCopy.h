// The block a neighbourhood operation reads from: the source itself, or a copy of it when the
// destination is the source, so that pixels already written never feed later reads.
#pragma once

#include "kernel/PixelBlock.h"

#include <memory>

// The pixel of a clone that cursor c is on in the clone's source: a clone has its source's
// layout, so the same offset from the first pixel addresses it.
inline cPixelCursor sameInClone(const cPixelCursor& c, const cPixelBlock& source,
                                const cPixelBlock& clone) {
    cPixelCursor at = c;
    at.channel0 = clone.data + (c.channel0 - source.data);
    at.channel1 = at.channel0 + (c.channel1 - c.channel0);
    at.channel2 = at.channel0 + (c.channel2 - c.channel0);
    return at;
}

class cReadingCopy {
public:
    cReadingCopy(const cPixelBlock& source, const cPixelBlock* destination) : source_(source) {
        if (destination == &source && source.data) {
            copy_.reset(source.clone());
            copy_->lockMemory();
        }
    }

    const cPixelBlock& block() const { return copy_ ? *copy_ : source_; }
    // The pixel that a cursor on the source is on, in the block read.
    cPixelCursor at(const cPixelCursor& c) const {
        return copy_ ? sameInClone(c, source_, *copy_) : c;
    }

private:
    const cPixelBlock& source_;
    std::unique_ptr<cPixelBlock> copy_;
};
