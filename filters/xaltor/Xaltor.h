// Xaltor: each pixel's colourfulness becomes its lightness; its own brightness is dropped and its
// colour differences, after a nudge of the balance, are kept at a chosen strength.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kXaltorDefinition;
