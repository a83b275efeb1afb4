// Ilvast: lines that follow the brightness contours. A sine of the blurred brightness gives
// bands along equal-brightness lines, drawn over the image, over the blurred image, alone or
// tinted with the blurred colour.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kIlvastDefinition;
