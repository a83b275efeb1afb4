// Dorvik: a displacement effect. A blurred copy of the image is the displacement map; each
// output pixel is fetched from a position shifted by the blurred colour there, giving the
// displaced blurred or sharp image or edge-like renderings of three displaced samples.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kDorvikDefinition;
