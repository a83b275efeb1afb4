// Runs a filter's algorithm outside any editor through the kernel's filter run, as the render
// actions do: the picture becomes the 16-bit RGB working block on the scale 0..2047, the
// algorithm runs over it and the result comes back to 8 bits.
#pragma once

#include "filters/common/FilterDefinition.h"
#include "platform/Png.h"

// The picture (8-bit RGB) is the whole filtered area. The random generator is seeded with
// `seed` just before the algorithm runs, so grain comes out the same on every run. Raises
// std::runtime_error when the kernel gives up.
platform::PngImage runFilter(const cFilterDefinition& definition, const cFilterValues& values,
                             const platform::PngImage& rgb8, unsigned seed);
