/*
 * Connects the Kolvenn definition to its plug-in classes through one macro.
 */
#include "filters/kolvenn/Plugins.h"

#include "filters/kolvenn/Kolvenn.h"

TINTORA_CATALOG_DEFINITIONS(Kolvenn, kKolvennDefinition)
