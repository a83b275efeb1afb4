// The Ferrow family: a two-colour print. The picture becomes one tone, with an optional soft
// glow from a blurred copy, mapped through a contrast curve and tinted with a picked colour.
// Gelvan makes a pure two-colour picture from the grey tone; Rastov keeps part of the
// picture's own colour.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kGelvanDefinition;
extern const cFilterDefinition kRastovDefinition;
