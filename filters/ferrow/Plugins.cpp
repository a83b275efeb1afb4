/*
 * Ties Gelvan and Rastov to separate definitions sharing one algorithm.
 */
#include "filters/ferrow/Plugins.h"

#include "filters/ferrow/Ferrow.h"

TINTORA_CATALOG_DEFINITIONS(Gelvan, kGelvanDefinition)
TINTORA_CATALOG_DEFINITIONS(Rastov, kRastovDefinition)
