// A catalogue filter with an advanced page and four sliders that changes no pixel, for the
// dialog tests that need the advanced page.
#pragma once

#include "filters/common/CatalogFilter.h"
#include "kernel/PixelBlock.h"

// A filter with an advanced page, for the pages and tabs.
inline const cFilterDefinition kWithAdvancedPage = {
    "Harnol",
    cFilterValues{},
    {{{cControlKind::slider, 0, 101, 0},
      {cControlKind::slider, 1, 101, 0},
      {cControlKind::slider, 2, 101, 0},
      {cControlKind::slider, 3, 101, 0}}},
    4,
    [](const cFilterValues&, cPixelBlock& source, cPixelBlock& destination) {
        source.copyTo(&destination);
    },
};

class cHarnolLike : public cCatalogComponent {
public:
    explicit cHarnolLike(cDialogFilterPlugin* p) : cCatalogComponent(p, kWithAdvancedPage) {}
};
using cHarnolLikePlugin = tCatalogPlugin<cHarnolLike, cCatalogSmallVersion>;

struct cHarnolUnderTest : cHarnolLikePlugin {
    static constexpr const char* kName = "Harnol";
    using cHarnolLikePlugin::cHarnolLikePlugin;
};
