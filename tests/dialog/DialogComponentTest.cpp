// The dialog component's view lists and panel area, and the sampling step of the overview reads.
#include "dialog/DialogComponent.h"
#include "dialog/DialogFilterPlugin.h"

#include "gui/FilterArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a dialog component sorts its views into lists from a format string and rebuilds its
// panel area, and how an image's size yields a sampling step. This stand-alone component has no
// image work of its own; it only counts buildPanel() calls, so a test can tell how often
// replaceArea() rebuilt the panel.
class cCountingComponent : public cDialogComponent {
public:
    cCountingComponent() : cDialogComponent(nullptr) {}
    void registerParameters(cProcessNode*) override {}
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void process(cPixelBlock*, cPixelBlock*) override {}
    void buildPanel() override { ++builds; }
    int builds = 0;
};

// A %d puts its object in displays only, a %p in both displays and previews. The scan ends at the
// first character that is not '%', so in "%d %d" the space ends it and b is never added.
TEST(DialogComponent, AddReadsTheFormatWhileItHoldsPercent) {
    GUI::cGUIObject a(0, 0, 1, 1), b(0, 0, 1, 1), c(0, 0, 1, 1);
    using Views = std::vector<GUI::cGUIObject*>;
    struct Case {
        const char* format;
        Views displays, previews;
    } cases[] = {
        {"%d%p", {&a, &b}, {&b}}, {"%d %d", {&a}, {}}, {"%p%p%d", {&a, &b, &c}, {&a, &b}},
        {"%x%d", {}, {}},  // '%x' moves on by one only: the scan then stops at 'x'
        {"%%d", {&a}, {}}, // a lone '%' is skipped
        {"d%d", {}, {}},          {"", {}, {}},
    };
    for (const Case& t : cases) {
        cCountingComponent component;
        component.add(t.format, &a, &b, &c);
        EXPECT_EQ(component.displays(), t.displays) << t.format;
        EXPECT_EQ(component.previews(), t.previews) << t.format;
    }
}

TEST(DialogComponent, ReplaceAreaDeletesTheOldAreaAndBuildsEachTime) {
    GUI::cGUIArea parent(0, 0, 670, 480);
    cCountingComponent component;
    component.replaceArea(10, 90, 260, 309, &parent);
    GUI::cFilterArea* first = component.area();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parent.children.size(), 1u);
    component.replaceArea(10, 90, 260, 309, &parent);
    // Still one child after the second call: the first area has left the parent's list, not just
    // been joined by a new one.
    ASSERT_EQ(parent.children.size(), 1u);
    EXPECT_EQ(parent.children.front().object, component.area());
    EXPECT_EQ(component.builds, 2);
    const GUI::cFilterArea& area = *component.area();
    EXPECT_EQ(area.x, 10);
    EXPECT_EQ(area.y, 90);
    EXPECT_EQ(area.width, 260);
    EXPECT_EQ(area.height, 309);
    // If no channel exceeds 255, the sum reaches 765 only when all three are 255, which is white.
    EXPECT_EQ(area.red + area.green + area.blue, 3 * 255);
}

// The step is the longer side divided by 256, rounded to nearest and never below 1: 640 / 256 =
// 2.5 gives 3, and 383 / 256 = 1.496 gives 1 where 384 gives 2. The 300 x 1000 case shows that
// height counts too.
TEST(DialogFilterPlugin, OverviewStepBringsTheLongerSideToAbout256) {
    struct Case {
        int width, height, step;
    } cases[] = {
        {256, 100, 1}, {1000, 300, 4}, {640, 480, 3}, {300, 1000, 4},
        {1, 1, 1},     {0, 0, 1},      {383, 10, 1},  {384, 10, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cDialogFilterPlugin::overviewStep(c.width, c.height), c.step)
            << c.width << " x " << c.height;
}

} // namespace
