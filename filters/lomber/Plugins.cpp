/*
 * Connects the Lomber definition to its plug-in classes through one macro.
 */
#include "filters/lomber/Plugins.h"

#include "filters/lomber/Lomber.h"

TINTORA_CATALOG_DEFINITIONS(Lomber, kLomberDefinition)
