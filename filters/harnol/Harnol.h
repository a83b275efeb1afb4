// Harnol: toning in seven styles by mixing the colour channels through one brightening curve,
// then spreading the colours away from the grey by the strength.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kHarnolDefinition;
