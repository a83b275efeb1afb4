// The Tonecast family's deliverables: the plug-in, component and
// SmallVersion classes and the factory of each member.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Faroth);
TINTORA_CATALOG_CLASSES(Quindle);
TINTORA_CATALOG_CLASSES(Tovrin);
TINTORA_CATALOG_CLASSES(Zeltra);
TINTORA_CATALOG_CLASSES(Gastrel);
