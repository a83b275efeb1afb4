// Avelor: tints the picture with one colour in six methods: each channel scaled by the colour,
// the grey scaled by it, the colour added as an offset, a blend towards it with more contrast,
// and two methods that run the grey through curves bent by the colour.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kAvelorDefinition;
