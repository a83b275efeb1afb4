// The Halvick family: the look of an aged photographic print (dark areas brightened locally,
// film grain, a reduced colour range, toning in six print styles). Brumet keeps part of the
// colour; Ovandre makes a toned black-and-white print.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kBrumetDefinition;
extern const cFilterDefinition kOvandreDefinition;
