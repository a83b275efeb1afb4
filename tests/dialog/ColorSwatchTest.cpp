// The swatch of the colour control and its pick action: the host's colour picker asked on a
// left press, the fields written, and the views redrawn only for a new colour.
#include "dialog/ColorSwatchButton.h"
#include "gui/IntReloader.h"
#include "kernel/PixelBlock.h"
#include "resources/tools/HeapHost.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// Answers each pick from its list in turn, and gives the colour back unchanged when the list is
// empty, as a cancelled picker does.
class cPickingHost : public cHeapHost {
public:
    void pickColor(int components[3]) override {
        asked.push_back({components[0], components[1], components[2]});
        if (answers.empty()) return;
        for (int i = 0; i < 3; ++i) components[i] = answers.front()[std::size_t(i)];
        answers.pop_front();
    }
    std::deque<Rgb> answers;
    std::vector<Rgb> asked;
};

class cCountingView : public GUI::cGUIObject {
public:
    cCountingView() : GUI::cGUIObject(0, 0, 1, 1) {}
    void invalidate(bool) override { ++redraws; }
    int redraws = 0;
};

class ColorSwatch : public ::testing::Test {
protected:
    void SetUp() override { setKernelHost(&host); }
    void TearDown() override { setKernelHost(nullptr); }

    // A swatch over `color` whose reloader redraws `view`.
    cColorSwatchButton makeSwatch() {
        auto* reloader = new GUI::cIntReloader;
        GUI::add(reloader, "%d", static_cast<GUI::cGUIObject*>(&view));
        return cColorSwatchButton(0, 0, 40, 16, &color[0], &color[1], &color[2], reloader);
    }

    cPickingHost host;
    cCountingView view;
    std::array<int, 3> color{220, 140, 20};
};

TEST_F(ColorSwatch, ALeftPressAsksTheHostsPickerWithTheCurrentColour) {
    struct Case {
        const char* what;
        std::deque<Rgb> answers;
        Rgb expected;
        int redraws;
    } cases[] = {
        {"a new colour redraws", {{10, 200, 30}}, {10, 200, 30}, 1},
        {"a cancelled picker changes nothing", {}, {220, 140, 20}, 0},
        {"the same colour redraws nothing", {{220, 140, 20}}, {220, 140, 20}, 0},
        // Saved and replayed limited to 0..255: what the swatch shows must be what replays.
        {"an answer beyond 0..255 is limited", {{-5, 256, 40}}, {0, 255, 40}, 1},
    };
    for (const Case& c : cases) {
        color = {220, 140, 20};
        view.redraws = 0;
        host.answers = c.answers;
        host.asked.clear();
        cColorSwatchButton swatch = makeSwatch();
        swatch.getAction()->handle(5, 5, nullptr, GUI::evLeftDown);
        EXPECT_EQ(host.asked, (std::vector<Rgb>{{220, 140, 20}})) << c.what;
        EXPECT_EQ(color, c.expected) << c.what;
        EXPECT_EQ(view.redraws, c.redraws) << c.what;
    }
}

TEST_F(ColorSwatch, OtherEventsAndAMissingHostAskNothing) {
    cColorSwatchButton swatch = makeSwatch();
    host.answers = {{1, 2, 3}};
    for (int id : {GUI::evRightDown, GUI::evLeftUp, GUI::evMouseEnter})
        swatch.getAction()->handle(5, 5, nullptr, id);
    EXPECT_TRUE(host.asked.empty());
    setKernelHost(nullptr);
    swatch.getAction()->handle(5, 5, nullptr, GUI::evLeftDown);
    EXPECT_EQ(color, (Rgb{220, 140, 20}));
    EXPECT_EQ(view.redraws, 0);
}

// A colour changed elsewhere (a preset, a slot) is seen once on reload; setColor writes the
// fields as the pipette does.
TEST_F(ColorSwatch, HasChangedSeesEachNewColourOnce) {
    cColorSwatchButton swatch = makeSwatch();
    GUI::cGUIAction* action = swatch.getAction();
    EXPECT_FALSE(action->hasChanged());
    swatch.setColor(1, 2, 3);
    EXPECT_EQ(color, (Rgb{1, 2, 3}));
    EXPECT_TRUE(action->hasChanged());
    EXPECT_FALSE(action->hasChanged());
    // A pick back to the colour of construction is a change again.
    host.answers = {{220, 140, 20}};
    action->handle(0, 0, nullptr, GUI::evLeftDown);
    EXPECT_EQ(view.redraws, 1);
    EXPECT_FALSE(action->hasChanged());
    // execute redraws the views whatever the colour.
    action->execute();
    EXPECT_EQ(view.redraws, 2);
}

} // namespace
