/*
 * Builds the component from kXaltorDefinition and the plug-in from the catalog identity for
 * "Xaltor".
 */
#include "filters/xaltor/XaltorPlugin.h"

#include "filters/xaltor/Xaltor.h"

cXaltorComponent::cXaltorComponent(cDialogFilterPlugin* plugin)
    : cCatalogComponent(plugin, kXaltorDefinition) {}

cFilterPlugin* cXaltorPlugin::create() {
    return createCatalogPlugin<cXaltorPlugin>(catalogIdentity("Xaltor"));
}
