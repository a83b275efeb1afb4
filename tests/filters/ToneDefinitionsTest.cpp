/*
 * Checks a table of filter definitions against what the catalogue holds under the same name,
 * without running any filter. Each row gives the family, the slider count and the pop-up's entry
 * count, and one loop derives the expected layout from them. A missing name or wrong control count
 * ends the whole test, because the checks that follow depend on it.
 */
#include "filters/common/FilterIdentity.h"
#include "filters/halvick/Halvick.h"
#include "filters/harnol/Harnol.h"
#include "filters/mordane/Mordane.h"
#include "filters/tonecast/Tonecast.h"
#include "filters/varnet/Varnet.h"
#include "filters/vesprin/Vesprin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each definition belongs to its catalogue entry: the family, and the pop-up (always last,
// editing params[5]) only where the 17-value layout has room for it.
TEST(ToneDefinitions, MatchTheCatalogue) {
    // Zero popUpEntries means no pop-up: Gastrel's 2 and 0 expect 2 controls and 16 saved values,
    // Harnol's 1 and 7 expect 2 controls and 17.
    struct Case {
        const cFilterDefinition& def;
        const char* family;
        int sliders, popUpEntries;
    } cases[] = {
        {kHarnolDefinition, "", 1, 7},          {kUlmeraDefinition, "Varnet", 1, 4},
        {kVarnetDefinition, "Varnet", 1, 3},    {kBrumetDefinition, "Halvick", 2, 6},
        {kOvandreDefinition, "Halvick", 2, 6},  {kFarothDefinition, "Tonecast", 1, 3},
        {kGastrelDefinition, "Tonecast", 2, 0}, {kQuindleDefinition, "Tonecast", 1, 4},
        {kTovrinDefinition, "Tonecast", 1, 3},  {kZeltraDefinition, "Tonecast", 2, 0},
        {kJorvelDefinition, "Vesprin", 2, 6},   {kWendrelDefinition, "Vesprin", 2, 6},
        {kKestralDefinition, "Mordane", 1, 3},  {kMirvaneDefinition, "Mordane", 1, 3},
    };
    for (const Case& c : cases) {
        const cFilterIdentity* id = findFilterByName(c.def.name);
        ASSERT_NE(id, nullptr) << c.def.name;
        EXPECT_EQ(std::string(id->family), c.family) << c.def.name;
        EXPECT_EQ(id->savedValues, c.popUpEntries > 0 ? 17 : 16) << c.def.name;
        ASSERT_EQ(c.def.controlCount, c.sliders + (c.popUpEntries > 0 ? 1 : 0)) << c.def.name;
        for (int i = 0; i < c.sliders; ++i) {
            const cControlSpec& s = c.def.controls[std::size_t(i)];
            EXPECT_TRUE(s.kind == cControlKind::slider && s.param == i && s.positions == 101)
                << c.def.name << " row " << i;
        }
        if (c.popUpEntries > 0) {
            // Sliders fill the rows from 0, so the slider count is also the pop-up's index; the
            // control count asserted above keeps it in range.
            const cControlSpec& p = c.def.controls[std::size_t(c.sliders)];
            EXPECT_TRUE(p.kind == cControlKind::popUp && p.param == 5) << c.def.name;
            EXPECT_EQ(p.entries, c.popUpEntries) << c.def.name;
        }
        EXPECT_EQ(c.def.defaults.spare, (std::array<int32_t, 6>{1, 50, 50, 50, 50, 50}))
            << c.def.name;
    }
}

} // namespace
