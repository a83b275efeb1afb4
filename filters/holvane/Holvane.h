// The Holvane family of night looks: each pixel multiplied by a blurred copy of the image, set by
// a brightness divisor and a contrast curve. Holvane keeps a share of the image's own colour;
// Corlith (violet), Dravel (green), Emberth (blue) and Fennor (sepia) tint it instead.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kHolvaneDefinition;
extern const cFilterDefinition kCorlithDefinition;
extern const cFilterDefinition kDravelDefinition;
extern const cFilterDefinition kEmberthDefinition;
extern const cFilterDefinition kFennorDefinition;
