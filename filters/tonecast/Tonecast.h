// The Tonecast family of darkroom toners: each channel runs through its own pair of tone curves
// after the colours are partly drained toward grey, and the toned value is mixed back with the
// picture. Faroth (icy) and Gastrel (earthy red-brown) drain first and mix with the protected
// sample; Quindle (warm brown), Tovrin (silvery) and Zeltra (metallic orange) run the channel
// curves first and blend with the untouched source by a strength.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kFarothDefinition;
extern const cFilterDefinition kGastrelDefinition;
extern const cFilterDefinition kQuindleDefinition;
extern const cFilterDefinition kTovrinDefinition;
extern const cFilterDefinition kZeltraDefinition;
