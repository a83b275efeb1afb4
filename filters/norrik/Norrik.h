// Norrik: flattens the tonal structure. Every pixel gets one brightness level plus its colour
// differences from its own grey, scaled by the saturation; the styles route and invert the
// differences between the channels.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kNorrikDefinition;
