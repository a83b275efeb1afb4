// The running histogram of the rank filters: a square window of stored samples that slides
// along each row, one column out and one column in per output, with up to three ranks tracked
// in it at once. The cost of an output grows with the window's side, not its area.
#pragma once

#include "kernel/BlurKernels.h"
#include "kernel/PixelLoop.h"
#include "kernel/ReadingCopy.h"

#include <cstdint>
#include <vector>

// Counts per bin; for each tracked rank N, the smallest bin Z whose cumulative count reaches N
// and that cumulative count X.
class cRankHistogram {
public:
    // Ranks are 1-based.
    cRankHistogram(int bins, std::vector<int64_t> ranks);

    // Every count 0, every rank back at bin 0.
    void clear();
    void add(int bin) {
        ++counts_[bin];
        for (Rank& r : ranks_) r.through += bin <= r.bin;
    }
    void remove(int bin) {
        --counts_[bin];
        for (Rank& r : ranks_) r.through -= bin <= r.bin;
    }
    // Brings every rank's bin back to the smallest whose cumulative count reaches the rank: up
    // while the count falls short, down while the bin below still reaches it. From a cleared
    // and filled histogram this is the walk up from bin 0.
    void settle();
    // Z of the i-th rank given to the constructor.
    int bin(size_t i) const { return ranks_[i].bin; }

private:
    struct Rank {
        int64_t target;
        int bin;
        int64_t through; // samples in bins 0..bin
    };
    // A window holds at most 65535 x 65535 samples.
    std::vector<uint32_t> counts_;
    std::vector<Rank> ranks_;
};

// For every output position of the source's active rectangle grown by the margins,
// visit(source cursor, destination cursor) with the histogram holding that position's window:
// `side` columns of `side` samples, from the stored sample that a cursor placed `back` image
// units left of and above the position reaches, repeating the edge samples beyond the data
// rectangle. binOf(address of a pixel) gives the bin a sample counts in. Windows and the
// source cursor read the source as it was, also when the destination is the source itself.
template <class BinOf, class Visit>
void slideRankWindow(cPixelBlock& src, cPixelBlock& dst, int mx, int my, int back, int side,
                     cRankHistogram& h, BinOf binOf, Visit visit) {
    if (side < 1 || !hasPixels(src) || !hasPixels(dst)) return;
    const cReadingCopy copy(src, &dst);
    const cPixelBlock& reading = copy.block();
    cActiveScope scope{&src, &dst};
    scope.grow(mx, my);
    const cRect& a = src.activeRect;
    const int s = src.scale;
    if (a.right <= a.left || a.bottom <= a.top) return;
    const int outputs = (a.right - a.left + s - 1) / s;
    // Column i of the walk is the window's first column at output i; column i + side is the
    // one that comes in when the window moves on from output i.
    std::vector<ptrdiff_t> columns;
    for (int c : blur::walk(reading, a.left - back, side + outputs - 1, false))
        columns.push_back(ptrdiff_t(c) * reading.columnBytes);
    std::vector<ptrdiff_t> rows(size_t(side), 0);
    for (int y = a.top; y < a.bottom; y += s) {
        const std::vector<int> walked = blur::walk(reading, y - back, side, true);
        for (int r = 0; r < side; ++r) rows[r] = ptrdiff_t(walked[r]) * reading.rowBytes;
        auto addColumn = [&](ptrdiff_t column) {
            for (ptrdiff_t r : rows) h.add(binOf(reading.data + r + column));
        };
        auto removeColumn = [&](ptrdiff_t column) {
            for (ptrdiff_t r : rows) h.remove(binOf(reading.data + r + column));
        };
        h.clear();
        for (int i = 0; i < side; ++i) addColumn(columns[i]);
        h.settle();
        cPixelCursor in, out;
        reading.cursor(in, a.left, y);
        dst.cursor(out, dst.activeRect.left, y);
        visit(in, out);
        for (int i = 1; i < outputs; ++i) {
            removeColumn(columns[i - 1]);
            addColumn(columns[i - 1 + side]);
            h.settle();
            in.right();
            out.right();
            visit(in, out);
        }
    }
}
