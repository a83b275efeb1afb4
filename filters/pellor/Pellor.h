// Pellor: a heat-map false-colour image. The brightness of a softened image, warmed towards the
// centre of the filtered area and with a little sensor noise, becomes colours through three sine
// waves of different phase and period; the second type derives green and blue from red.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kPellorDefinition;
