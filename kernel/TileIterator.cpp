#include "kernel/TileIterator.h"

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

void cTileIterator::startRow() {
    const int L = filter_.left, R = filter_.right;
    tile_.left = overlap_.left = int16_t(L);
    if (R - L > width_ + overlapSize_) {
        tile_.right = int16_t(L + width_);
        overlap_.right = int16_t(L + width_ + overlapSize_);
    } else {
        tile_.right = overlap_.right = int16_t(R);
    }
}

void cTileIterator::first() {
    const int T = filter_.top, B = filter_.bottom;
    tile_.top = overlap_.top = int16_t(T);
    if (B - T > height_ + overlapSize_) {
        tile_.bottom = int16_t(T + height_);
        overlap_.bottom = int16_t(T + height_ + overlapSize_);
    } else {
        tile_.bottom = overlap_.bottom = int16_t(B);
    }
    startRow();
}

bool cTileIterator::next() {
    const int R = filter_.right, B = filter_.bottom;
    if (overlap_.right < R) {
        const int oldRight = tile_.right;
        tile_.left = int16_t(oldRight);
        overlap_.left = int16_t(oldRight - overlapSize_);
        if (tile_.left + width_ + overlapSize_ < R) {
            tile_.right = int16_t(oldRight + width_);
            overlap_.right = int16_t(overlap_.right + width_);
        } else {
            tile_.right = overlap_.right = int16_t(R);
        }
        return true;
    }
    if (overlap_.bottom >= B) return false;

    startRow();
    const int oldBottom = tile_.bottom;
    tile_.top = int16_t(oldBottom);
    overlap_.top = int16_t(oldBottom - overlapSize_);
    if (tile_.top + height_ + overlapSize_ < B) {
        tile_.bottom = int16_t(oldBottom + height_);
        overlap_.bottom = int16_t(overlap_.bottom + height_);
    } else {
        tile_.bottom = overlap_.bottom = int16_t(B);
    }
    return true;
}

void cTileIterator::hostOverlapRect(hostapi::HostRect& out) const {
    out = toHostRect(overlap_);
}
