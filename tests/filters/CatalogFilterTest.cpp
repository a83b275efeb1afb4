// The catalogue pattern: the saved-value order of both layouts, the round trip of a blob's
// text, and the limits applied to values that feed controls.
#include "filters/common/CatalogFilter.h"
#include "FilterTest.h"
#include "dialog/PreviewRenderAction.h"
#include "filters/xaltor/Xaltor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A 17-value filter with a slider of 11 positions, a pop-up of four entries and a colour.
const cFilterDefinition kSeventeen = {
    "Avelor",
    cFilterValues{},
    {{{cControlKind::color, 0, 0, 0},
      {cControlKind::slider, 0, 101, 0},
      {cControlKind::slider, 1, 11, 0},
      {cControlKind::popUp, 5, 0, 4}}},
    4,
    nullptr,
};

// The component inside a render graph, as the plug-in holds it.
struct Graph {
    explicit Graph(const cFilterDefinition& definition)
        : action(std::make_unique<cPreviewRenderAction>()),
          component(new cCatalogComponent(nullptr, definition)) {
        action->setNode(action->image()->feed(component));
    }
    std::string text() {
        std::vector<char> buffer(std::size_t(action->textSize()) + 1, '\0');
        char* position = buffer.data();
        action->serialize(buffer.data(), position, true);
        return buffer.data();
    }
    void load(const std::string& text) {
        const char* position = text.c_str();
        action->parse(text.c_str(), position, true);
    }
    std::unique_ptr<cPreviewRenderAction> action;
    cCatalogComponent* component; // owned by the graph
};

void numberFields(cCatalogComponent& c) {
    c.params = {100, 101, 102, 103, 104, 105};
    c.spare = {200, 201, 202, 203, 204, 205};
    c.color = {30, 31, 32}; // R, G, B
    c.protectShadows = 40;
    c.protectHighlights = 41;
}

std::string numbered(const std::vector<int>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += " Parameter" + std::to_string(i) + " " + std::to_string(values[i]) + " ";
    return text;
}

TEST(CatalogComponent, SavesParamsSpareColourBRGThenProtectValues) {
    struct Case {
        const cFilterDefinition* definition;
        std::vector<int> expected;
    } cases[] = {
        {&kXaltorDefinition,
         {100, 101, 102, 103, 104, 200, 201, 202, 203, 204, 205, 32, 30, 31, 40, 41}},
        {&kSeventeen,
         {100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 205, 32, 30, 31, 40, 41}},
    };
    for (const Case& c : cases) {
        Graph graph(*c.definition);
        numberFields(*graph.component);
        EXPECT_EQ(graph.text(), numbered(c.expected)) << c.definition->name;
    }
}

TEST(CatalogComponent, ATextLoadedBackRestoresEveryField) {
    Graph saved(kSeventeen), loaded(kSeventeen);
    numberFields(*saved.component);
    loaded.load(saved.text());
    const cCatalogComponent& c = *loaded.component;
    EXPECT_EQ(c.params, saved.component->params);
    EXPECT_EQ(c.spare, saved.component->spare);
    EXPECT_EQ(c.color, saved.component->color);
    EXPECT_EQ(c.protectShadows, 40);
    EXPECT_EQ(c.protectHighlights, 41);
}

TEST(CatalogComponent, NewComponentTakesTheDefinitionsDefaults) {
    Graph graph(kXaltorDefinition);
    EXPECT_EQ(graph.text(),
              numbered({50, 50, 20, 66, 5, 1, 50, 50, 50, 50, 50, 255, 255, 255, 0, 0}));
    int border[2] = {};
    graph.component->border(border);
    EXPECT_EQ(border[0], 10);
    EXPECT_EQ(border[1], 10);
    EXPECT_FALSE(graph.component->showAdvancedPanel());
}

TEST(CatalogComponent, ValuesThatFeedAControlAreLimitedToItsRange) {
    struct Case {
        const char* what;
        std::array<int32_t, 6> params;
        std::array<int32_t, 3> color;
        int shadows, highlights;
        std::array<int32_t, 6> expectedParams;
        std::array<int32_t, 3> expectedColor;
        int expectedShadows, expectedHighlights;
    } cases[] = {
        {"in range stays",
         {0, 10, 7, 0, 0, 3},
         {0, 128, 255},
         0,
         100,
         {0, 10, 7, 0, 0, 3},
         {0, 128, 255},
         0,
         100},
        // A pop-up choice beyond its entries selects an algorithm's row for other values.
        {"above the top",
         {500, 11, 7, 0, 0, 4},
         {256, 999, 255},
         101,
         1000,
         {100, 10, 7, 0, 0, 4},
         {255, 255, 255},
         100,
         100},
        {"below zero",
         {-1, -50, 7, 0, 0, -2},
         {-1, 0, -300},
         -5,
         -1,
         {0, 0, 7, 0, 0, -2},
         {0, 0, 0},
         0,
         0},
        // params[2..4] feed no control: kept as they are.
        {"values without a control",
         {50, 5, -9, 12345, -7, 1},
         {1, 2, 3},
         0,
         0,
         {50, 5, -9, 12345, -7, 1},
         {1, 2, 3},
         0,
         0},
    };
    for (const Case& c : cases) {
        cCatalogComponent component(nullptr, kSeventeen);
        component.params = c.params;
        component.color = c.color;
        component.protectShadows = c.shadows;
        component.protectHighlights = c.highlights;
        component.limitValues();
        EXPECT_EQ(component.params, c.expectedParams) << c.what;
        EXPECT_EQ(component.color, c.expectedColor) << c.what;
        EXPECT_EQ(component.protectShadows, c.expectedShadows) << c.what;
        EXPECT_EQ(component.protectHighlights, c.expectedHighlights) << c.what;
    }
}

TEST_F(FilterTest, ProcessRunsTheDefinitionWithTheComponentsValues) {
    Graph graph(kXaltorDefinition);
    graph.component->params[0] = 0; // nudge 0 turns a black pixel blue-ish
    auto source = flatBlock(2, 2, 0, 0, 0);
    BlockPtr destination(source->emptyCopy());
    destination->lockMemory();
    graph.component->process(source.get(), destination.get());
    cFilterValues values = kXaltorDefinition.defaults;
    values.params[0] = 0;
    auto expected = runFilter(kXaltorDefinition.process, values, *source);
    EXPECT_EQ(pixelAt(*destination, 1, 1), pixelAt(*expected, 1, 1));
    EXPECT_NE(pixelAt(*destination, 1, 1), (std::array<int, 3>{0, 0, 0}));
}

// A graph node grows the active rectangle by the border; what reaches the result is that
// rectangle drawn in again, except on the sides where the growth met the data rectangle.
TEST_F(FilterTest, ResultAreaTakesTheBorderBackInsideTheDataRectangle) {
    struct Case {
        cRect active, expected;
    } cases[] = {
        {cRect(10, 90, 20, 80), cRect(20, 80, 30, 70)}, // grown inside on every side
        {cRect(0, 90, 20, 100), cRect(0, 80, 30, 100)}, // on the left and bottom edges
        {cRect(0, 100, 0, 100), cRect(0, 100, 0, 100)}, // the whole block
        {cRect(10, 25, 10, 25), cRect(20, 20, 20, 20)}, // narrower than twice the border
    };
    auto block = flatBlock(100, 100, 0, 0, 0);
    for (const Case& c : cases) {
        block->activeRect = c.active;
        EXPECT_EQ(resultArea(*block, 10), c.expected);
    }
}

} // namespace
