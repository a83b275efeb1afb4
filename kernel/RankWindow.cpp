#include "kernel/RankWindow.h"

#include <algorithm>

cRankHistogram::cRankHistogram(int bins, std::vector<int64_t> ranks)
    : counts_(size_t(std::max(bins, 1)), 0) {
    for (int64_t target : ranks) ranks_.push_back({target, 0, 0});
}

void cRankHistogram::clear() {
    std::fill(counts_.begin(), counts_.end(), 0u);
    for (Rank& r : ranks_) {
        r.bin = 0;
        r.through = 0;
    }
}

// The bin never leaves the histogram, whatever the rank: a rank above the window's count ends
// on the last bin, one of 0 or below on the first.
void cRankHistogram::settle() {
    const int last = int(counts_.size()) - 1;
    for (Rank& r : ranks_) {
        while (r.through < r.target && r.bin < last) r.through += counts_[++r.bin];
        while (r.bin > 0 && r.through - counts_[r.bin] >= r.target) r.through -= counts_[r.bin--];
    }
}
