/*
 * Checks the control tables of eight filter definitions against the layout in which their values
 * are saved. A table of expected counts drives one loop, which finds each filter's identity by
 * name and then walks its controls. A control bound to the wrong parameter would edit another
 * value than the one its filter reads.
 */
#include "filters/cendry/Cendry.h"
#include "filters/common/FilterIdentity.h"
#include "filters/dorvik/Dorvik.h"
#include "filters/eskal/Eskal.h"
#include "filters/ilvast/Ilvast.h"
#include "filters/kolvenn/Kolvenn.h"
#include "filters/lomber/Lomber.h"
#include "filters/norrik/Norrik.h"
#include "filters/pellor/Pellor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The controls fit each filter's saved layout: sliders edit params 0 upward in row order; a
// pop-up edits params[5], which only the 17-value layout has, and stands last.
TEST(BlurFilterDefinitions, ControlsFitTheSavedLayout) {
    struct Case {
        const cFilterDefinition* def;
        int controls;
        int popUpEntries; // 0: no pop-up
    } cases[] = {
        {&kCendryDefinition, 4, 3}, {&kDorvikDefinition, 3, 5},  {&kEskalDefinition, 2, 7},
        {&kNorrikDefinition, 3, 6}, {&kIlvastDefinition, 3, 4},  {&kLomberDefinition, 2, 6},
        {&kPellorDefinition, 4, 2}, {&kKolvennDefinition, 3, 0},
    };
    for (const Case& c : cases) {
        const cFilterDefinition& d = *c.def;
        const cFilterIdentity* identity = findFilterByName(d.name);
        // The identity is dereferenced below, so a missing name ends the whole test here, with the
        // later filters unchecked.
        ASSERT_NE(identity, nullptr) << d.name;
        EXPECT_EQ(d.defaults.spare, (std::array<int32_t, 6>{1, 50, 50, 50, 50, 50})) << d.name;
        ASSERT_EQ(d.controlCount, c.controls) << d.name;
        int popUps = 0;
        for (int i = 0; i < d.controlCount; ++i) {
            const cControlSpec& control = d.controls[size_t(i)];
            if (control.kind == cControlKind::popUp) {
                ++popUps;
                EXPECT_EQ(identity->savedValues, 17) << d.name;
                EXPECT_EQ(control.param, 5) << d.name;
                EXPECT_EQ(i, d.controlCount - 1) << d.name;
                EXPECT_EQ(control.entries, c.popUpEntries) << d.name;
            } else {
                EXPECT_EQ(control.kind, cControlKind::slider) << d.name;
                EXPECT_EQ(control.param, i) << d.name << " control " << i;
                // Sliders have 101 positions, as 0..100 needs, except Norrik's second with 201.
                // The name is compared as a string because comparing two char pointers would
                // compare addresses.
                EXPECT_EQ(control.positions, d.name == std::string("Norrik") && i == 1 ? 201 : 101)
                    << d.name << " control " << i;
            }
        }
        // The checks inside the loop run only for a pop-up that exists; this one notices when it
        // is missing.
        EXPECT_EQ(popUps, c.popUpEntries > 0 ? 1 : 0) << d.name;
    }
}

} // namespace
