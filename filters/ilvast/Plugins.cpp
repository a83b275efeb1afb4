/*
 * Connects the Ilvast definition to its plug-in classes through one macro.
 */
#include "filters/ilvast/Plugins.h"

#include "filters/ilvast/Ilvast.h"

TINTORA_CATALOG_DEFINITIONS(Ilvast, kIlvastDefinition)
