// The string table a plug-in carries is built with each filter's captions from its controls'
// declarations: every language answers "Name/sliderN" with the declared text.
#include "filters/avelor/Avelor.h"
#include "filters/xaltor/Xaltor.h"
#include "foundation/ModuleHandle.h"
#include "foundation/StringTable.h"
#include "platform/Module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CatalogCaptions, EveryLanguageAnswersTheDeclaredCaptions) {
    setModuleHandle(platform::thisModule());
    for (const char* language :
         {"english", "german", "french", "spanish", "japanese", "chinese", "korean"}) {
        cStringTable table("STRINGS", getModuleHandle(), language);
        for (const cFilterDefinition* d : {&kXaltorDefinition, &kAvelorDefinition}) {
            for (int i = 0; i < d->controlCount; ++i) {
                const std::string key = std::string(d->name) + "/slider" + std::to_string(i + 1);
                EXPECT_EQ(table.getText(key), d->controls[std::size_t(i)].caption)
                    << language << ' ' << key;
            }
        }
    }
    EXPECT_EQ(cStringTable("STRINGS", getModuleHandle(), "english").getText("Xaltor/slider1"),
              "Nudge Colors");
    clearModuleHandle();
}

} // namespace
