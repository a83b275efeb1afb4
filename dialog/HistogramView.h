// Draws a histogram: bars in the colour of their bins, several bins sharing a column when the
// view is narrower than the histogram, on a white ground.
#pragma once

#include "gui/GUIObject.h"

class cHistogramData;

class cHistogramView : public GUI::cGUIObject {
public:
    // Holds a reference to the data for its life.
    cHistogramView(int x, int y, int width, int height, cHistogramData* data);
    ~cHistogramView() override;

    int draw(int x, int y, void* data, int id) override;
    // A reload redraws the view.
    int onReload(int x, int y, void* data, int id) override;

    cHistogramData* data() const { return data_; }

private:
    cHistogramData* data_;
};
