// The Vesprin family's deliverables: the plug-in, component and
// SmallVersion classes and the factory of each member.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Jorvel);
TINTORA_CATALOG_CLASSES(Wendrel);
