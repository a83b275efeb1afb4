/*
 * Ties Brumet and Ovandre to definitions differing in style tables.
 */
#include "filters/halvick/Plugins.h"

#include "filters/halvick/Halvick.h"

TINTORA_CATALOG_DEFINITIONS(Brumet, kBrumetDefinition)
TINTORA_CATALOG_DEFINITIONS(Ovandre, kOvandreDefinition)
