// The host-interface resources every plug-in carries: the property list that describes the
// filter to the host (PIPL) and its scripting terminology (AETE), both resource "16000".
#pragma once

#include "filters/common/FilterIdentity.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> piplResource(const cFilterIdentity& filter);
std::vector<std::uint8_t> aeteResource(const cFilterIdentity& filter);
