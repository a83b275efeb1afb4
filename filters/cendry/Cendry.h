// Cendry: a soft pale-tone look. The negative of the image is blended with its blurred copy,
// reduced to a tone that keeps part of the colour, shaped by a contrast curve and a tint, and
// inverted back.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kCendryDefinition;
