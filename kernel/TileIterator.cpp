#include "kernel/TileIterator.h"

#include <algorithm>

cTileIterator::cTileIterator(const hostapi::HostRect& filterRect, int width, int height,
                             int overlap)
    : filter_(fromHostRect(filterRect)), width_(width), height_(height), overlapSize_(overlap) {}

void cTileIterator::setTileSize(int width, int height, int overlap) {
    width_ = width;
    height_ = height;
    overlapSize_ = overlap;
}

void cTileIterator::setFilterRect(const hostapi::HostRect& filterRect) {
    filter_ = fromHostRect(filterRect);
    overlap_ = cRect();
    tile_ = cRect();
}

namespace {

// One axis of the first tile of a row or column: a full tile unless the whole span is no more
// than a tile and its overlap (the test is strict).
void firstSpan(int16_t& tileStart, int16_t& tileEnd, int16_t& readStart, int16_t& readEnd,
               int start, int end, int size, int overlap) {
    tileStart = readStart = int16_t(start);
    if (end - start > size + overlap) {
        tileEnd = int16_t(start + size);
        readEnd = int16_t(start + size + overlap);
    } else {
        tileEnd = readEnd = int16_t(end);
    }
}

// One axis of the following tile: it starts where the last one ended; it takes the rest when
// no more than the overlap would remain after it.
void nextSpan(int16_t& tileStart, int16_t& tileEnd, int16_t& readStart, int16_t& readEnd, int end,
              int size, int overlap) {
    const int oldEnd = tileEnd;
    tileStart = int16_t(oldEnd);
    readStart = int16_t(oldEnd - overlap);
    if (tileStart + size + overlap < end) {
        tileEnd = int16_t(oldEnd + size);
        readEnd = int16_t(readEnd + size);
    } else {
        tileEnd = readEnd = int16_t(end);
    }
}

} // namespace

void cTileIterator::startRow() {
    firstSpan(tile_.left, tile_.right, overlap_.left, overlap_.right, filter_.left, filter_.right,
              width_, overlapSize_);
}

void cTileIterator::first() {
    firstSpan(tile_.top, tile_.bottom, overlap_.top, overlap_.bottom, filter_.top, filter_.bottom,
              height_, overlapSize_);
    startRow();
}

bool cTileIterator::next() {
    if (overlap_.right < filter_.right) {
        nextSpan(tile_.left, tile_.right, overlap_.left, overlap_.right, filter_.right, width_,
                 overlapSize_);
        return true;
    }
    if (overlap_.bottom >= filter_.bottom) return false;
    startRow();
    nextSpan(tile_.top, tile_.bottom, overlap_.top, overlap_.bottom, filter_.bottom, height_,
             overlapSize_);
    return true;
}

void cTileIterator::hostOverlapRect(hostapi::HostRect& out) const {
    out = toHostRect(overlap_);
}

int cTileIterator::largestOverlapWidth() const {
    return std::min(filter_.width(), width_ + 2 * overlapSize_);
}

int cTileIterator::largestOverlapHeight() const {
    return std::min(filter_.height(), height_ + 2 * overlapSize_);
}
