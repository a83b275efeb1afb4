// The Ferrow family's deliverables: the plug-in, component and SmallVersion classes and the
// factory of Gelvan and of Rastov.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Gelvan);
TINTORA_CATALOG_CLASSES(Rastov);
