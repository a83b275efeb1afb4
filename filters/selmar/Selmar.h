// Selmar: colour styling of the whole picture. The saturation drops to an adjustable share, all
// colours shift towards a picked colour, and a smoothed contrast curve shapes the result.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kSelmarDefinition;
