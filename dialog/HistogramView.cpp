/*
 * Draws a histogram as vertical bars rising from the bottom edge of the view. Each draw fetches
 * the arrays again, scales them to the tallest inner bar and walks the bins with an integer
 * accumulator that decides when to step to the next column.
 */
#include "dialog/HistogramView.h"

#include "dialog/HistogramStatistics.h"
#include "gui/Window.h"

#include <algorithm>
#include <cmath>

cHistogramView::cHistogramView(int x, int y, int width, int height, cHistogramData* data)
    : GUI::cGUIObject(x, y, width, height), data_(data) {
    if (data_) data_->addRef();
}

cHistogramView::~cHistogramView() {
    if (data_) data_->release();
}

int cHistogramView::onReload(int x, int y, void* data, int id) {
    invalidate(false);
    return GUI::cGUIObject::onReload(x, y, data, id);
}

int cHistogramView::draw(int px, int py, void* canvasData, int id) {
    auto* canvas = static_cast<GUI::cWindow*>(canvasData);
    if (canvas == nullptr) return GUI::cGUIObject::draw(px, py, canvasData, id);
    canvas->fillRect(dirtyRect, 255, 255, 255);
    if (data_ == nullptr) return 1;
    const int n = data_->binCount();
    int* bins = data_->bins();
    const int* red = data_->red();
    const int* green = data_->green();
    const int* blue = data_->blue();
    // The tallest bar away from both ends sets the scale; the end bins are clipped to it.
    int m = 0;
    // Ten bins at each end are left out: with 256 bins the search covers 10 to 245. With 20 bins
    // or fewer the maximum stays 0 and no bar is drawn.
    if (n > 20)
        for (int i = 10; i <= n - 11; ++i) m = std::max(m, bins[i]);
    for (int i = 0; i < n; ++i) bins[i] = std::min(bins[i], m);
    if (m <= 0 || n < width) return 1;
    const double scale = double(height - 1) / m;
    const int left = px + x, bottom = py + y + height - 1;
    int count = 0, r = 0, g = 0, b = 0;
    int accumulator = 0, column = left;
    for (int i = 0; i < n; ++i) {
        // With 256 bins in a width of 128 the accumulator reaches 256 after two bins, so two share
        // a column. Sharing bins are blended half and half into the running values, in integers.
        if (accumulator < n) {
            count = (count + bins[i]) / 2;
            r = (r + red[i]) / 2;
            g = (g + green[i]) / 2;
            b = (b + blue[i]) / 2;
        } else {
            accumulator -= n;
            ++column;
            count = bins[i];
            r = red[i];
            g = green[i];
            b = blue[i];
        }
        const int bar = int(std::fabs(count * scale));
        if (bar > 0)
            canvas->drawLine(column, bottom, column, bottom - bar, int(r * 0.85), int(g * 0.85),
                             int(b * 0.85));
        accumulator += width;
    }
    return 1;
}
