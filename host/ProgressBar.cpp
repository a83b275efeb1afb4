/*
 * Redraws a bar in place on standard error with a carriage return, whenever the whole percentage
 * changes, until finish ends the line.
 */
#include "host/ProgressBar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {

namespace {
constexpr int kWidth = 40;
}

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(int32_t done, int32_t total) {
    if (!enabled_ || total <= 0) return;
    // Kept in 64 bits because done * 100 overflows 32 bits above 21,474,836.
    int64_t clamped = done < 0 ? 0 : (done > total ? total : done);
    int percent = int(clamped * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    int filled = percent * kWidth / 100;
    std::string bar = "\r[" + std::string(std::size_t(filled), '#') +
                      std::string(std::size_t(kWidth - filled), '.') + "] " +
                      std::to_string(percent) + "%";
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (drawn_) std::fputs("\n", stderr);
    drawn_ = false;
    // Forgetting the percentage lets a later update draw afresh, even at the same figure.
    lastPercent_ = -1;
}

} // namespace host
