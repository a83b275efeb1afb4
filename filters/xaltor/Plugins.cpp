/*
 * Supplies the definitions behind Xaltor's catalog classes, using kXaltorDefinition.
 */
#include "filters/xaltor/Plugins.h"

#include "filters/xaltor/Xaltor.h"

TINTORA_CATALOG_DEFINITIONS(Xaltor, kXaltorDefinition)
