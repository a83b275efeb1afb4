// The Xaltor deliverable: its plug-in, component and SmallVersion classes and its factory.
#pragma once

#include "filters/common/CatalogFilter.h"

class cXaltorComponent : public cCatalogComponent {
public:
    explicit cXaltorComponent(cDialogFilterPlugin* plugin);
};

class cXaltorSmallVersion : public cCatalogSmallVersion {
public:
    using cCatalogSmallVersion::cCatalogSmallVersion;
};

class cXaltorPlugin : public tCatalogPlugin<cXaltorComponent, cXaltorSmallVersion> {
public:
    using tCatalogPlugin::tCatalogPlugin;
    static cFilterPlugin* create();
};
