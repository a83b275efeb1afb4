// The Vesprin family: the partial tone reversal of a print briefly exposed to light while it
// develops. Jorvel keeps the colours; Wendrel gives a black-and-white print.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kJorvelDefinition;
extern const cFilterDefinition kWendrelDefinition;
