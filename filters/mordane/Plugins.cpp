/*
 * Connects both Mordane family definitions to their catalog classes by macro.
 */
#include "filters/mordane/Plugins.h"

#include "filters/mordane/Mordane.h"

TINTORA_CATALOG_DEFINITIONS(Kestral, kKestralDefinition)
TINTORA_CATALOG_DEFINITIONS(Mirvane, kMirvaneDefinition)
