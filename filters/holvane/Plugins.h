// The Holvane family's deliverables: plug-in, component and SmallVersion classes of each member.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Holvane);
TINTORA_CATALOG_CLASSES(Corlith);
TINTORA_CATALOG_CLASSES(Dravel);
TINTORA_CATALOG_CLASSES(Emberth);
TINTORA_CATALOG_CLASSES(Fennor);
