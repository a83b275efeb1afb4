// Kolvenn: a stepped, terraced look. The blurred image, reduced to 8 bits per channel, gets a
// saw-tooth term of its summed brightness in all three channels, so that gradients break into
// bands; a saturation then scales the colour around the grey. The sharp source is not read.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kKolvennDefinition;
