// The iterated running-sum box blur, streamed: each row goes through the horizontal passes in
// line buffers, and the three vertical passes follow one another row by row through small rings
// of rows, the last one writing the destination. No working copy of either block is made, and
// every sample comes out as the passes through whole working copies give it: the positions a
// pass reads and writes are those of the cursors, edge repeats and last writes included. Blocks
// whose geometry the streaming does not cover go the way of the copies (blur::boxBlur).
#pragma once

#include "kernel/BlurKernels.h"
#include "kernel/BoxBlurPasses.h"
#include "kernel/Scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace blur {

// The stored positions along a line that a cursor placed at one image coordinate visits:
// clamp(base + i, 0, last), as the cursor's edge behaviour gives them.
struct CursorRun {
    int base = 0;
    int last = 0;
    int at(int i) const { return std::clamp(base + i, 0, last); }
};

// The run of a cursor placed at image coordinate v along a row (or down a column).
inline CursorRun cursorRun(const cPixelBlock& b, int v, bool vertical) {
    cPixelCursor c;
    if (vertical) {
        b.cursor(c, b.dataRect.left, v);
        return {c.y - c.rowsBefore + c.rowsAfter, c.y + c.rowsLeft - 1};
    }
    b.cursor(c, v, b.dataRect.top);
    return {c.x - c.columnsBefore + c.columnsAfter, c.x + c.columnsLeft - 1};
}

// One pass along lines: the window starts at `trail`, gains the samples of `lead` (one step
// ahead of its first use), and output i lands on out.at(i), for i < count.
struct PassRuns {
    CursorRun trail, lead, out;
    int count = 0;
    int firstWritten() const { return out.at(0); }
    int lastWritten() const { return out.at(count - 1); }
    // The positions the pass reads: the window's first samples, then the leaving and the
    // entering sample of every output but the last.
    int firstRead() const { return count > 1 ? std::min(trail.at(0), lead.at(0)) : trail.at(0); }
    int lastRead(int window) const {
        const int trailing = trail.at(std::max(window, count - 1) - 1);
        return count > 1 ? std::max(trailing, lead.at(count - 2)) : trailing;
    }
};

// Pass k along lines from `start` (the line's first position, left or top) to `end`.
inline PassRuns passRuns(const cPixelBlock& b, int start, int end, int k, const BoxWindow& w,
                         bool vertical) {
    const int s = b.scale, D = w.offset;
    const int first = start - k * D, last = end + k * D;
    PassRuns r;
    r.count = first < last ? (last - first + s - 1) / s : 0;
    r.trail = cursorRun(b, start - (k + 1) * D, vertical);
    r.lead = cursorRun(b, start - (k - 1) * D, vertical);
    ++r.lead.base; // the leading cursor moves before its first sample is added
    r.out = cursorRun(b, first, vertical);
    return r;
}

// out[j] = trunc(sum[j] x f), the product in double precision, for j < count: the vectorised
// loops for sums of 32 bits, a plain one for sums of 64.
template <class T, class Acc> void scaleSums(const Acc* sum, T* out, std::size_t count, double f) {
    if constexpr (std::is_same_v<Acc, int32_t>)
        blur::scaleSums(sum, out, count, f);
    else
        for (std::size_t j = 0; j < count; ++j) out[j] = T(int64_t(double(sum[j]) * f));
}

// out[j] = trunc(sum[j] x f), then sum[j] += come[j] - gone[j], for j < count: one vectorised
// loop for 8- and 16-bit samples with sums of 32 bits, plain ones otherwise.
template <class T, class Acc>
void scaleAndSlide(Acc* sum, T* out, const T* come, const T* gone, std::size_t count, double f) {
    if constexpr (std::is_same_v<Acc, int32_t> && sizeof(T) < 4) {
        blur::scaleAndSlide(sum, out, come, gone, count, f);
    } else {
        scaleSums(sum, out, count, f);
        for (std::size_t j = 0; j < count; ++j) sum[j] += Acc(come[j]) - Acc(gone[j]);
    }
}

// Whether the passes of 8- and 16-bit samples with sums of 32 bits take the sums of their
// windows from running totals along the line.
template <class T, class Acc>
constexpr bool kByTotals = std::is_same_v<Acc, int32_t> && sizeof(T) < 4;

// Room a line pass needs for its sums: `count` outputs of a window of `window` samples.
template <class T, class Acc> std::size_t passSums(int count, int window, int channels) {
    return std::size_t(count + (kByTotals<T, Acc> ? window : 0)) * std::size_t(channels);
}

// One pass over a line of `N`-channel samples held contiguously: the sums of the window (one
// per output, in `sums`), each output trunc(sum x f) formed in double precision, written where
// the output cursor lands (a later output on the same position replaces an earlier one).
template <class T, int N, class Acc>
void linePass(const T* in, T* out, const PassRuns& r, int window, double f, Acc* sums) {
    if (r.count <= 0) return;
    // Outputs before the line lands on its first position; the last of them stays there, as
    // the last output beyond the line stays on its last position.
    const int first = std::max(0, -r.out.base);
    const int last = std::min(r.count - 1, r.out.last - r.out.base);
    if constexpr (kByTotals<T, Acc>) {
        // The window of output i holds the positions trail.at(i + t), t < window, when the
        // leading cursor runs `window` positions ahead of the trailing one on the same line:
        // its sum is the difference of the totals up to i + window and up to i.
        if (r.lead.base == r.trail.base + window && r.lead.last == r.trail.last) {
            uint32_t* totals = reinterpret_cast<uint32_t*>(sums);
            runningTotals(in, r.trail.last, r.trail.base, r.count + window - 1, N, totals);
            const std::size_t w = std::size_t(window) * N;
            if (first <= last)
                scaleDifferences(totals + std::size_t(first) * N,
                                 totals + std::size_t(first) * N + w,
                                 out + std::size_t(r.out.base + first) * N,
                                 std::size_t(last - first + 1) * N, f);
            if (last < r.count - 1)
                scaleDifferences(totals + std::size_t(r.count - 1) * N,
                                 totals + std::size_t(r.count - 1) * N + w,
                                 out + std::size_t(r.out.last) * N, N, f);
            return;
        }
    }
    Acc sum[N] = {};
    for (int t = 0; t < window; ++t)
        for (int c = 0; c < N; ++c) sum[c] += in[r.trail.at(t) * N + c];
    Acc* s = sums;
    for (int i = 0;; ++i, s += N) {
        for (int c = 0; c < N; ++c) s[c] = sum[c];
        if (i + 1 == r.count) break;
        const T* gone = in + r.trail.at(i) * N;
        const T* come = in + r.lead.at(i) * N;
        for (int c = 0; c < N; ++c) sum[c] += Acc(come[c]) - Acc(gone[c]);
    }
    if (first <= last)
        scaleSums(sums + std::size_t(first) * N, out + std::size_t(r.out.base + first) * N,
                  std::size_t(last - first + 1) * N, f);
    if (last < r.count - 1)
        scaleSums(sums + std::size_t(r.count - 1) * N, out + std::size_t(r.out.last) * N, N, f);
}

// The rows of one level of the vertical passes, kept in a ring: the last rows written, enough
// for the level above to read its window from.
template <class T, int N> class RowRing {
public:
    // Every row is written before it is read: the storage starts undefined.
    void reset(int capacity, int width) {
        capacity_ = capacity;
        width_ = width;
        rows_.reset(std::size_t(capacity) * std::size_t(width) * N);
    }
    T* row(int r) { return rows_.get() + std::size_t(r % capacity_) * std::size_t(width_) * N; }

private:
    cScratch<T> rows_;
    int capacity_ = 1, width_ = 0;
};

// The streamed blur of src into dst (one geometry), channels c0.. c0 + N - 1.
template <class T, int N, class Acc> class StreamedBoxBlur {
public:
    StreamedBoxBlur(cPixelBlock& src, cPixelBlock& dst, const BoxWindow& w, int c0)
        : src_(src), dst_(dst), w_(w), c0_(c0), f_(w.f) {}

    // False, with nothing written, when the pixels are not N packed samples from the first
    // channel on, the lines are not the plain run of stored lines that the streaming takes
    // them for, or some pass would read a position the pass before it left unwritten: the
    // working copies then keep the exact behaviour.
    //
    // Each row of the result goes to sink(stored row, the row's samples over the active
    // rectangle's columns, N per pixel), top to bottom; by default into the destination.
    bool run(int mx, int my) {
        return run(mx, my, [this](int row, const T* samples) { write(row, samples); });
    }
    template <class Sink> bool run(int mx, int my, Sink sink) {
        const BoxWindow& w = w_;
        cActiveScope scope{&src_, &dst_};
        scope.grow(mx, my + 3 * w.offset);
        const cRect rows = src_.activeRect; // the rows the horizontal passes compute
        for (int k = w.horizontalPasses - 1; k >= 0; --k)
            across_.push_back(passRuns(src_, rows.left, rows.right, k, w, false));
        scope.restore();
        scope.grow(mx, my);
        const cRect a = src_.activeRect;
        for (int k = 2; k >= 0; --k) down_.push_back(passRuns(src_, a.top, a.bottom, k, w, true));
        const int s = src_.scale;
        const int hRows = rows.bottom > rows.top ? (rows.bottom - rows.top + s - 1) / s : 0;
        hTop_ = hNext_ = cursorRun(src_, rows.top, true).base;
        hBottom_ = hTop_ + hRows;
        columns_ = across_.back().count;
        firstColumn_ = across_.back().out.base;
        const PassRuns& last = down_.back();
        // The last pass must write exactly the rectangle that a copy of the active rectangle
        // into the destination would move.
        auto packed = [](const cPixelBlock& b) {
            return b.planeBytes == int(sizeof(T)) && b.columnBytes == N * int(sizeof(T));
        };
        const bool plain = packed(src_) && packed(dst_) && c0_ == 0 &&
                           cursorRun(src_, src_.dataRect.left, false).last == src_.columns() - 1 &&
                           cursorRun(src_, src_.dataRect.top, true).last == src_.rows() - 1 &&
                           hRows > 0 && lines(rows.top, hRows, true) && columns_ > 0 &&
                           lines(a.left, columns_, false) && last.count > 0 &&
                           lines(a.top, last.count, true) &&
                           firstColumn_ == (a.left - src_.dataRect.left) / s &&
                           columns_ == (a.right - a.left) / s &&
                           last.out.base == (a.top - src_.dataRect.top) / s &&
                           last.count == (a.bottom - a.top) / s;
        if (!plain || !covered()) return false;

        const std::size_t lineSamples = std::size_t(src_.columns()) * N;
        lineIn_.reset(lineSamples);
        lineOut_.reset(lineSamples);
        int outputs = 0;
        for (const PassRuns& r : across_) outputs = std::max(outputs, r.count);
        lineSums_.reset(passSums<T, Acc>(outputs, w.samples, N));
        const int ring = std::max(w.samples, ringSpan()) + 3;
        hRing_.reset(ring, columns_);
        for (std::size_t i = 0; i < 3; ++i) {
            levels_[i].runs = down_[i];
            levels_[i].rows.reset(ring, columns_);
            levels_[i].sums.reset(std::size_t(columns_) * N);
            std::fill_n(levels_[i].sums.get(), std::size_t(columns_) * N, Acc());
        }
        for (int i = 0; i < last.count; ++i) sink(last.out.at(i), finalRow(i));
        return true;
    }

private:
    struct Level {
        PassRuns runs;
        RowRing<T, N> rows;
        cScratch<Acc> sums;
        int next = 0; // the next output of the pass
    };

    // Whether `count` lines from image coordinate `start` on, a step apart, fall on distinct
    // stored lines inside the data rectangle, one after the other.
    bool lines(int start, int count, bool vertical) const {
        const CursorRun first = cursorRun(src_, start, vertical);
        if (first.base < 0 || first.base + count - 1 > first.last) return false;
        for (int j = 1; j < count; ++j)
            if (cursorRun(src_, start + j * src_.scale, vertical).at(0) != first.base + j)
                return false;
        return true;
    }

    // Every pass reads only what the pass before it wrote; the first vertical pass reads only
    // rows the horizontal passes computed.
    bool covered() const {
        const int W = w_.samples;
        auto follows = [W](const PassRuns& reader, const PassRuns& writer) {
            return reader.firstRead() >= writer.firstWritten() &&
                   reader.lastRead(W) <= writer.lastWritten();
        };
        for (std::size_t k = 1; k < across_.size(); ++k)
            if (!follows(across_[k], across_[k - 1])) return false;
        if (down_[0].firstRead() < hTop_ || down_[0].lastRead(W) >= hBottom_) return false;
        return follows(down_[1], down_[0]) && follows(down_[2], down_[1]);
    }

    // Rows between the oldest a pass still reads and the newest the pass below has written.
    int ringSpan() const {
        int span = 0;
        for (const PassRuns& r : down_) span = std::max(span, r.lead.base - r.trail.base);
        return span;
    }

    // The horizontal passes of stored row r into the ring of the first vertical pass. The
    // row's pixels are its N samples and nothing else: the first pass reads it where it is.
    void computeRow(int r) {
        const T* in = reinterpret_cast<const T*>(src_.data + ptrdiff_t(r) * src_.rowBytes);
        T* out = lineOut_.get();
        T* spare = lineIn_.get();
        for (std::size_t k = 0; k + 1 < across_.size(); ++k) {
            linePass<T, N, Acc>(in, out, across_[k], w_.samples, f_, lineSums_.get());
            in = out;
            std::swap(out, spare);
        }
        // The last pass writes exactly the columns the vertical passes work on.
        PassRuns last = across_.back();
        last.out.base -= firstColumn_;
        linePass<T, N, Acc>(in, hRing_.row(r), last, w_.samples, f_, lineSums_.get());
    }

    // Row q of level l's input: the horizontal rows for the first vertical pass.
    const T* input(std::size_t l, int q) {
        if (l == 0) {
            while (hNext_ <= q) computeRow(hNext_++);
            return hRing_.row(q);
        }
        Level& below = levels_[l - 1];
        // A row is final once the pass has moved past it (the last row, on which every output
        // beyond the data rectangle lands, only at the end of the pass).
        auto final = [&] { return below.next > 0 && below.runs.out.at(below.next - 1) > q; };
        while (below.next < below.runs.count && !final()) step(l - 1);
        return below.rows.row(q);
    }

    // One output of vertical pass l.
    void step(std::size_t l) {
        Level& v = levels_[l];
        const int W = w_.samples;
        const std::size_t width = std::size_t(columns_) * N;
        Acc* sum = v.sums.get();
        const int i = v.next;
        if (i == 0)
            for (int t = 0; t < W; ++t) {
                const T* row = input(l, v.runs.trail.at(t));
                for (std::size_t j = 0; j < width; ++j) sum[j] += row[j];
            }
        T* out = v.rows.row(v.runs.out.at(i));
        ++v.next;
        if (v.next == v.runs.count) {
            scaleSums(sum, out, width, f_);
            return;
        }
        // The rows that enter and leave the window come from the level below, whose ring is
        // not this one's.
        const T* come = input(l, v.runs.lead.at(i));
        const T* gone = input(l, v.runs.trail.at(i));
        scaleAndSlide(sum, out, come, gone, width, f_);
    }

    // Output i of the last vertical pass.
    const T* finalRow(int i) {
        Level& v = levels_[2];
        // The last pass's rows are distinct: each is final as soon as it is written.
        while (v.next <= i) step(2);
        return v.rows.row(v.runs.out.at(i));
    }

    // A row of the result into the destination, whose pixels are the N samples and nothing
    // else (the streaming takes no other).
    void write(int row, const T* samples) {
        std::memcpy(dst_.data + ptrdiff_t(row) * dst_.rowBytes +
                        ptrdiff_t(firstColumn_) * N * sizeof(T),
                    samples, std::size_t(columns_) * N * sizeof(T));
    }

    cPixelBlock& src_;
    cPixelBlock& dst_;
    const BoxWindow w_;
    const int c0_;
    const double f_;
    std::vector<PassRuns> across_, down_;
    int hTop_ = 0, hBottom_ = 0, hNext_ = 0;
    int columns_ = 0, firstColumn_ = 0;
    // Line buffers and rings in scratch memory: the next tile's blur takes them again.
    cScratch<T> lineIn_, lineOut_;
    cScratch<Acc> lineSums_;
    RowRing<T, N> hRing_;
    Level levels_[3];
};

// The box blur of src into dst: streamed when both blocks share one geometry and one active
// rectangle (a clone, an empty copy or the block itself), through working copies otherwise.
template <class T, int N>
void boxBlurStreamed(cPixelBlock& src, cPixelBlock& dst, int mx, int my, const BoxWindow& w,
                     int c0) {
    if (!hasPixels(src) || !hasPixels(dst)) return;
    // Whole pixels of the N samples: a copy of the result moves nothing else.
    const bool alike = src.dataRect == dst.dataRect && src.activeRect == dst.activeRect &&
                       src.scale == dst.scale && src.planeBytes == dst.planeBytes &&
                       src.columnBytes == N * src.planeBytes &&
                       dst.columnBytes == N * dst.planeBytes && c0 == 0;
    const bool narrow = sizeof(T) < 4 && w.sumsFit32Bits();
    if (alike) {
        if (narrow) {
            if (StreamedBoxBlur<T, N, int32_t>(src, dst, w, c0).run(mx, my)) return;
        } else if (StreamedBoxBlur<T, N, int64_t>(src, dst, w, c0).run(mx, my)) {
            return;
        }
    }
    boxBlur<T, N>(src, dst, mx, my, w, c0);
}

} // namespace blur
