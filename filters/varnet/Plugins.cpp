/*
 * Pairs the Ulmera and Varnet catalog classes with their filter definitions.
 */
#include "filters/varnet/Plugins.h"

#include "filters/varnet/Varnet.h"

TINTORA_CATALOG_DEFINITIONS(Ulmera, kUlmeraDefinition)
TINTORA_CATALOG_DEFINITIONS(Varnet, kVarnetDefinition)
