// The working form of every filter, whatever the host's mode: three 16-bit samples on the scale
// 0..2047. A region is converted to 16-bit RGB, its samples shifted right by 4 and limited to
// 2047; results come back shifted left by 4 (2047 returns as 32752) and converted to the
// destination's mode. One filter run converts a region in, runs a graph or an algorithm over it
// and brings the result back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class cPixelBlock;
class cProxyComponent;
class cRGB16PixelBlock;
class cRect;

constexpr int kWorkingMax = 2047;

inline int clampWorking(int v) {
    return v < 0 ? 0 : (v > kWorkingMax ? kWorkingMax : v);
}

// Results of a filter's formula, each clamped to 0..2047, written as 16-bit samples.
void storeWorking(const int32_t* results, uint16_t* samples, std::size_t count);

// In place, every stored pixel of the data rectangle once: a 16-bit RGB block onto the working
// scale and back.
void toWorkingScale(cPixelBlock& block);
void fromWorkingScale(cPixelBlock& block);

// A 16-bit RGB block of the source's rectangles and step with memory of its own (rows of
// packed pixels), locked, holding the source converted to the working scale (any mode, one
// pass row by row): over the whole data rectangle, or only over the stored pixels of `area`
// (image coordinates) and one more column and row on each side, the others left undefined.
std::unique_ptr<cPixelBlock> workingCopy(const cPixelBlock& source);
std::unique_ptr<cPixelBlock> workingCopy(const cPixelBlock& source, const cRect& area);

// Writes the active rectangle of a working-scale result, brought back from the working scale,
// into the destination at the same coordinates and in the destination's mode, as a rectangle
// copy would; the rest of the destination is untouched.
void writeFromWorkingScale(const cPixelBlock& result, cPixelBlock& destination);

// One filter run: the source converted to the working scale; the graph of `graph` rendered over
// it, the graph's source node reading `image`, which shows the working copy's pixels for the
// length of the run; the active rectangle of the graph's result written into the destination.
// A graph that reads its source only within its border gets only those pixels converted.
// False when the graph gives no image: the destination is then untouched, except for the bands
// of rows a graph that reads within its border gave before.
bool runOnWorkingScale(const cPixelBlock& source, cRGB16PixelBlock& image, cProxyComponent& graph,
                       cPixelBlock& destination);
