/*
 * Checks that a component action writes its parameters as numbered text, reads them back by name,
 * and notices when a value has changed. Each test builds its own probe actions, so no values carry
 * over between tests. In the parsing test the text goes from one action's serialize to another's
 * parse.
 */
#include "ProbePlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string serialized(cComponentAction& action, bool reset) {
    // The extra zero byte ends the returned string even when the text fills all of textSize().
    std::vector<char> buffer(std::size_t(action.textSize()) + 1, '\0');
    char* position = buffer.data();
    action.serialize(buffer.data(), position, reset);
    return buffer.data();
}

} // namespace

TEST(ComponentAction, parameterTextIsNumberedFromZeroEveryTime) {
    cProbeAction action;
    const std::string first = serialized(action, true);
    EXPECT_EQ(serialized(action, true), first);
    EXPECT_NE(first.find("Parameter0 5"), std::string::npos) << first;
    EXPECT_NE(first.find("Parameter1 7"), std::string::npos) << first;
    // Without the reset the running index carries on.
    EXPECT_NE(serialized(action, false), first);
}

TEST(ComponentAction, parsingTakesTheNamedValuesAndKeepsTheOthers) {
    cProbeAction writer;
    writer.component->level = 40;
    writer.component->spread = 41;
    const std::string text = serialized(writer, true);

    cProbeAction reader;
    const char* position = text.c_str();
    reader.parse(text.c_str(), position, true);
    EXPECT_EQ(reader.component->level, 40);
    EXPECT_EQ(reader.component->spread, 41);

    // Names Parameter1 alone: spread goes from 41 to 3, level keeps its 40.
    const char* partial = " Parameter1 3 ";
    position = partial;
    reader.parse(partial, position, true);
    EXPECT_EQ(reader.component->level, 40);
    EXPECT_EQ(reader.component->spread, 3);
}

TEST(ComponentAction, needsUpdateAfterAParameterOrWatchedValueChanges) {
    cProbeAction action;
    int32_t zoom = 1;
    action.values().watchInt(&zoom);
    action.values().commit();
    action.commitGraph();
    EXPECT_FALSE(action.needsUpdate());
    zoom = 2;
    EXPECT_TRUE(action.needsUpdate());
    // Settles zoom's change, so the next true can come only from level.
    action.values().commit();
    action.component->level = 6;
    EXPECT_TRUE(action.needsUpdate());
}
