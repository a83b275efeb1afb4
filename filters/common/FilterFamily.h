// Filters that share one algorithm and differ by a table of constants: a family. Each member is
// a constant of the family's member type, and its definition runs the family's algorithm with it.
#pragma once

#include "filters/common/FilterDefinition.h"

// The algorithm of one member, for its definition: processMember<kCorlith, processHolvane> runs
// processHolvane(kCorlith, values, source, destination).
template <const auto& member, auto familyProcess>
void processMember(const cFilterValues& values, cPixelBlock& source, cPixelBlock& destination) {
    familyProcess(member, values, source, destination);
}
