// A one-line progress bar on standard error, drawn only when it is a terminal.
#pragma once

#include <cstdint>

namespace host {

class ProgressBar {
public:
    // Draws only when enabled and standard error is a terminal.
    explicit ProgressBar(bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int32_t done, int32_t total);
    // Ends the line the bar was drawn on.
    void finish();

private:
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

} // namespace host
