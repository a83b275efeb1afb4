// The Istren family's deliverables: plug-in, component and SmallVersion classes of each member.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Istren);
TINTORA_CATALOG_CLASSES(Yorvan);
TINTORA_CATALOG_CLASSES(Arkolin);
TINTORA_CATALOG_CLASSES(Bevrast);
TINTORA_CATALOG_CLASSES(Jaskel);
