// The Mordane family: the colour shifts and hard contrast of film developed in another film's
// chemistry. Kestral: slide film developed as a negative; Mirvane: negative film as a slide.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kKestralDefinition;
extern const cFilterDefinition kMirvaneDefinition;
