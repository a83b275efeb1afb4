/*
 * Ties the Eskal plug-in to its colour-set toning definition.
 */
#include "filters/eskal/Plugins.h"

#include "filters/eskal/Eskal.h"

TINTORA_CATALOG_DEFINITIONS(Eskal, kEskalDefinition)
