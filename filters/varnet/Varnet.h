// The Varnet family: greenish pixels brighter than the image's grey get their colour shifted.
// Ulmera turns vegetation towards red and orange, Varnet makes it greener and fresher.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kUlmeraDefinition;
extern const cFilterDefinition kVarnetDefinition;
