// Eskal: toning with one of seven colour sets, like a print in coloured pigments. Each channel
// is mapped into its set's range, blended with the input by the strength (past the set's colours
// above 40) and passed through a fixed contrast curve.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kEskalDefinition;
