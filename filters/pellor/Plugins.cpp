/*
 * Supplies the definitions behind Pellor's catalog classes, using kPellorDefinition.
 */
#include "filters/pellor/Plugins.h"

#include "filters/pellor/Pellor.h"

TINTORA_CATALOG_DEFINITIONS(Pellor, kPellorDefinition)
