// Cuts the filter rectangle into tiles, row by row and left to right, each with the tile grown
// by an overlap inside the filter rectangle, so that neighbourhood operations see real pixels
// across tile seams.
#pragma once

#include "foundation/Rect.h"
#include "kernel/HostRect.h"

class cTileIterator {
public:
    cTileIterator(const hostapi::HostRect& filterRect, int width, int height, int overlap);
    virtual ~cTileIterator() = default;

    void setTileSize(int width, int height, int overlap);
    // Replaces the filter rectangle; the sizes stay and both tile rectangles become empty.
    void setFilterRect(const hostapi::HostRect& filterRect);

    void first();
    // False when the image is done; the rectangles then keep the last tile.
    bool next();

    void hostOverlapRect(hostapi::HostRect& out) const;
    void overlapRect(cRect& out) const { out = overlap_; }
    void tileRect(cRect& out) const { out = tile_; }
    int tileWidth() const { return width_; }
    int tileHeight() const { return height_; }
    // The largest overlapped tile: a tile grown by the overlap on both sides, within the filter
    // rectangle.
    int largestOverlapWidth() const;
    int largestOverlapHeight() const;

private:
    // The first tile of a row: horizontal sides from the filter rectangle's left.
    void startRow();

    cRect filter_;
    cRect overlap_;
    cRect tile_;
    int32_t width_;
    int32_t height_;
    int32_t overlapSize_;
};
