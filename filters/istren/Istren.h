// The Istren family of early-light looks: each pixel multiplied by a smeared copy of the image,
// brightened, pulled toward its luminance and overlaid with monochrome grain. Istren is neutral;
// Yorvan (green), Arkolin (violet), Bevrast (blue) and Jaskel (sepia) compress each channel and
// lift it by a fixed offset.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kIstrenDefinition;
extern const cFilterDefinition kYorvanDefinition;
extern const cFilterDefinition kArkolinDefinition;
extern const cFilterDefinition kBevrastDefinition;
extern const cFilterDefinition kJaskelDefinition;
