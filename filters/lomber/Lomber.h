// Lomber: a dream-like, posterised look. The blurred image, reduced to 8 bits per channel, is
// recombined by bitwise OR, AND and XOR of pairs of channels, once as they are and once raised
// by a small offset, in six colour sets. The sharp source is not read.
#pragma once

#include "filters/common/FilterDefinition.h"

extern const cFilterDefinition kLomberDefinition;
