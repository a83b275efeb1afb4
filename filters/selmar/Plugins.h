// The Selmar deliverable: its plug-in, component and SmallVersion classes and its factory.
#pragma once

#include "filters/common/CatalogFilter.h"

TINTORA_CATALOG_CLASSES(Selmar);
