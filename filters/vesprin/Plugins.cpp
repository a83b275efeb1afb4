/*
 * Pairs the Jorvel and Wendrel catalog classes with their filter definitions.
 */
#include "filters/vesprin/Plugins.h"

#include "filters/vesprin/Vesprin.h"

TINTORA_CATALOG_DEFINITIONS(Jorvel, kJorvelDefinition)
TINTORA_CATALOG_DEFINITIONS(Wendrel, kWendrelDefinition)
