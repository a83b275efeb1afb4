// The pop-up thumbnails of a filter: each entry shows a band of the sample photograph under the
// filter's own algorithm with that entry chosen and every other value at its default.
#pragma once

#include "filters/common/FilterDefinition.h"
#include "platform/Png.h"
#include "resources/tools/Canvas.h"

#include <vector>

constexpr int kThumbnailWidth = 87;
constexpr int kThumbnailHeight = 18;

// Entries of the filter's pop-up; 0 when it has none.
int popUpEntries(const cFilterDefinition& definition);

struct Thumbnail {
    Canvas up;   // as the list shows it
    Canvas down; // pressed: framed in the skin's accent colour
};

// One pair per entry, in entry order. The sample is the repository's photograph (600 x 400) or
// any larger one; raises std::runtime_error for a smaller one or when the filter fails.
std::vector<Thumbnail> drawThumbnails(const cFilterDefinition& definition,
                                      const platform::PngImage& sample);
