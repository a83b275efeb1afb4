/*
 * Set operations on pixel regions, worked out by sweeping horizontal bands. The unite, subtract
 * and intersect methods settle empty operands themselves and pass the rest to combine, which cuts
 * both operands at every top and bottom edge, applies the operation to the x runs of each band and
 * replaces rects_. The queries read that list as it stands, and offset shifts it in place without
 * a rebuild.
 */
#include "platform/Region.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>; // [left, right) runs, sorted, disjoint

// Inverted rectangles count as empty too, so combine is not handed edges in the wrong order.
bool isEmptyRect(const Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// The x runs of the rectangles that span the whole band [top, bottom).
Runs runsInBand(const std::vector<Rect>& rects, int32_t top, int32_t bottom) {
    Runs runs;
    // The caller cuts bands at every rectangle's edges, so a rectangle either spans a band or
    // misses it; none covers it partly.
    for (const Rect& r : rects)
        if (r.top <= top && r.bottom >= bottom) runs.emplace_back(r.left, r.right);
    std::sort(runs.begin(), runs.end());
    Runs merged;
    for (const auto& run : runs) {
        // Touching runs join as well as overlapping ones: [0,5) and [5,9) give [0,9). The max
        // keeps a nested run from shortening its container.
        if (!merged.empty() && run.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

bool inRuns(const Runs& runs, int32_t x) {
    for (const auto& run : runs)
        if (run.first <= x && x < run.second) return true;
    return false;
}

} // namespace

Region::Region(const Rect& r) {
    if (!isEmptyRect(r)) rects_.push_back(r);
}

void Region::unite(const Rect& r) {
    if (!isEmptyRect(r)) combine({r}, Op::unite);
}

void Region::unite(const Region& other) {
    if (!other.isEmpty()) combine(other.rects_, Op::unite);
}

void Region::subtract(const Rect& r) {
    if (!isEmptyRect(r) && !isEmpty()) combine({r}, Op::subtract);
}

void Region::intersect(const Rect& r) {
    if (isEmptyRect(r))
        rects_.clear();
    else if (!isEmpty())
        combine({r}, Op::intersect);
}

void Region::offset(int dx, int dy) {
    for (Rect& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

RegionKind Region::kind() const {
    if (rects_.empty()) return RegionKind::empty;
    return rects_.size() == 1 ? RegionKind::simple : RegionKind::complex;
}

Rect Region::bounds() const {
    if (rects_.empty()) return Rect{};
    // Starting from a zero Rect instead would pull the origin into the bounds.
    Rect b = rects_.front();
    for (const Rect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool Region::contains(int x, int y) const {
    for (const Rect& r : rects_)
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
    return false;
}

// Rebuilds the canonical band list of (this op other). Regions stay small (a few update
// rectangles), so the plain band sweep is enough.
void Region::combine(const std::vector<Rect>& other, Op op) {
    std::vector<int32_t> ys;
    const std::vector<Rect>& mine = rects_;
    for (const auto* list : {&mine, &other})
        for (const Rect& r : *list) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<Rect> out;
    Runs previous;
    std::size_t previousStart = 0; // first rectangle of the previous band in `out`
    int32_t previousBottom = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t top = ys[i], bottom = ys[i + 1];
        const Runs a = runsInBand(rects_, top, bottom);
        const Runs b = runsInBand(other, top, bottom);
        std::vector<int32_t> xs;
        for (const Runs* runs : {&a, &b})
            for (const auto& run : *runs) {
                xs.push_back(run.first);
                xs.push_back(run.second);
            }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        Runs band;
        for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
            // Every run edge is in xs, so membership cannot change before xs[j + 1] and testing
            // the left end is enough. Subtracting [4,6) from [0,10) gives xs 0, 4, 6, 10 and keeps
            // [0,4) and [6,10).
            const bool inA = inRuns(a, xs[j]), inB = inRuns(b, xs[j]);
            const bool keep = op == Op::unite      ? (inA || inB)
                              : op == Op::subtract ? (inA && !inB)
                                                   : (inA && inB);
            if (!keep) continue;
            if (!band.empty() && band.back().second == xs[j])
                band.back().second = xs[j + 1];
            else
                band.emplace_back(xs[j], xs[j + 1]);
        }
        if (band.empty()) {
            previous.clear();
            continue;
        }
        // Same runs directly below: stretch the previous band's rectangles, which are the tail of
        // out from previousStart. Uniting x 0-10, y 0-10 with x 0-10, y 5-20 sweeps three bands
        // but leaves one rectangle, y 0-20.
        if (band == previous && previousBottom == top) {
            for (std::size_t k = previousStart; k < out.size(); ++k) out[k].bottom = bottom;
        } else {
            previousStart = out.size();
            for (const auto& run : band) out.push_back(Rect{run.first, top, run.second, bottom});
            previous = band;
        }
        previousBottom = bottom;
    }
    // Replaced only after the sweep, because other may be this region's own list when it is united
    // with itself.
    rects_ = std::move(out);
}

} // namespace platform
