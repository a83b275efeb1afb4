#include "kernel/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Pearson's statistic of counts that should all be `expected`; passes when it stays within six
// standard deviations of its mean (the draws are fixed by their seeds, so the outcome is too).
void expectEvenCounts(const std::vector<int64_t>& counts, double expected, const char* what) {
    double chi2 = 0;
    for (const int64_t c : counts) chi2 += (c - expected) * (c - expected) / expected;
    const double freedom = double(counts.size() - 1);
    EXPECT_LT(std::abs(chi2 - freedom), 6 * std::sqrt(2 * freedom))
        << what << ": chi-square " << chi2 << " over " << counts.size() << " cells";
}

// The grain and noise formulas take remainders of draws of 0..32767.
TEST(KernelRandom, DrawsSpanExactly0To32767) {
    Random::seed(7);
    int highest = 0, lowest = 32767;
    for (int i = 0; i < 10000; ++i) {
        const int d = Random::draw();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
        highest = std::max(highest, d);
        lowest = std::min(lowest, d);
    }
    EXPECT_GT(highest, 32000);
    EXPECT_LT(lowest, 700);
}

// Every value of 0..32767 as often as any other, from the seeds the host calls use (seconds of
// the clock, one apart) and a small one.
TEST(KernelRandom, DrawsAreUniformOverEveryValue) {
    constexpr int kPerValue = 24;
    for (const unsigned seed : {1u, 1700000000u, 1700000001u}) {
        Random::seed(seed);
        std::vector<int64_t> counts(32768);
        for (int i = 0; i < 32768 * kPerValue; ++i) {
            const int d = Random::draw();
            ASSERT_TRUE(d >= 0 && d <= 32767) << d;
            ++counts[std::size_t(d)];
        }
        EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), 0) << "seed " << seed;
        expectEvenCounts(counts, kPerValue, "every value");
    }
}

// The filters sum the remainders of two or three successive draws (mod 4 up to mod a few
// hundred): the low bits of successive draws must be independent of each other, and so must the
// high ones.
TEST(KernelRandom, SuccessiveDrawsAreIndependentInTheirLowAndHighBits) {
    struct Case {
        const char* what;
        int (*digit)(int);
        int base, tuple;
    } cases[] = {
        {"pairs mod 4", [](int d) { return d % 4; }, 4, 2},
        {"triples mod 4", [](int d) { return d % 4; }, 4, 3},
        {"pairs mod 16", [](int d) { return d % 16; }, 16, 2},
        {"triples mod 16", [](int d) { return d % 16; }, 16, 3},
        {"pairs of the top 4 bits", [](int d) { return d >> 11; }, 16, 2},
        {"triples of the top 4 bits", [](int d) { return d >> 11; }, 16, 3},
    };
    constexpr int kPerCell = 256;
    Random::seed(1700000000u);
    for (const Case& c : cases) {
        const int cells = c.tuple == 2 ? c.base * c.base : c.base * c.base * c.base;
        std::vector<int64_t> counts(std::size_t(cells), 0);
        for (int i = 0; i < cells * kPerCell; ++i) {
            int cell = 0;
            for (int k = 0; k < c.tuple; ++k) cell = cell * c.base + c.digit(Random::draw());
            ++counts[std::size_t(cell)];
        }
        expectEvenCounts(counts, kPerCell, c.what);
    }
}

TEST(KernelRandom, OneSeedOneSequence) {
    auto sequence = [](unsigned seed) {
        Random::seed(seed);
        std::vector<int> d(1000);
        for (int& v : d) v = Random::draw();
        return d;
    };
    const std::vector<int> first = sequence(42);
    sequence(7);
    EXPECT_EQ(sequence(42), first) << "reseeding repeats the sequence";
    const std::vector<int> next = sequence(43);
    int same = 0;
    for (std::size_t i = 0; i < first.size(); ++i) same += first[i] == next[i];
    EXPECT_LT(same, 10) << "the next second's seed gives another sequence";
}

} // namespace
