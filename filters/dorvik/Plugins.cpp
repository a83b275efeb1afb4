/*
 * Ties the Dorvik plug-in to the definition holding its displacement algorithm.
 */
#include "filters/dorvik/Plugins.h"

#include "filters/dorvik/Dorvik.h"

TINTORA_CATALOG_DEFINITIONS(Dorvik, kDorvikDefinition)
