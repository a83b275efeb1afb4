// The fourteen toning plug-ins (Harnol and the Varnet, Halvick, Tonecast, Vesprin and Mordane
// families) through the host program: their own IDs and defaults, recorded values replayed and
// limited, pop-up choices beyond the list, the protect values, and the grain of the aged prints.
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Member {
    const char* name;
    const char* storedId;     // the ID's bytes as a blob stores them
    std::vector<int> params;  // defaults: six values, five in the 16-value layout
    int shadows, highlights;  // protect defaults
    bool advanced;            // the protect sliders are offered and read
    std::vector<int> sliders; // the params a slider edits
    int popUpEntries;         // 0 without a pop-up
};

const Member kMembers[] = {
    {"Harnol", "757q", {90, 0, 5, 5, 5, 0}, 0, 0, true, {0}, 7},
    {"Ulmera", "437q", {50, 0, 5, 5, 5, 0}, 0, 0, false, {0}, 4},
    {"Varnet", "627q", {50, 0, 5, 5, 5, 0}, 0, 0, false, {0}, 3},
    {"Brumet", "157q", {40, 50, 0, 0, 0, 0}, 20, 20, true, {0, 1}, 6},
    {"Ovandre", "057q", {40, 50, 0, 20, 0, 0}, 20, 20, true, {0, 1}, 6},
    {"Faroth", "717q", {50, 0, 5, 5, 5, 0}, 0, 0, true, {0}, 3},
    {"Quindle", "657q", {80, 0, 5, 5, 5, 0}, 0, 0, true, {0}, 4},
    {"Tovrin", "457q", {50, 0, 0, 5, 5, 0}, 0, 0, true, {0}, 3},
    {"Zeltra", "557q", {80, 80, 5, 5, 5}, 50, 50, true, {0, 1}, 0},
    {"Gastrel", "117q", {40, 50, 0, 0, 0}, 0, 0, true, {0, 1}, 0},
    {"Jorvel", "967q", {50, 50, 0, 0, 0, 0}, 0, 0, false, {0, 1}, 6},
    {"Wendrel", "867q", {50, 50, 0, 0, 0, 0}, 0, 0, false, {0, 1}, 6},
    {"Kestral", "917q", {80, 0, 5, 5, 5, 0}, 0, 0, true, {0}, 3},
    {"Mirvane", "817q", {80, 0, 5, 5, 5, 0}, 0, 0, true, {0}, 3},
};

const Member& member(const std::string& name) {
    for (const Member& m : kMembers)
        if (name == m.name) return m;
    throw std::invalid_argument(name);
}

// The blob of a member with these params and protect values: spare and colour as they are
// everywhere (1, 50, ... and white, saved B, R, G).
std::string blob(const Member& m, const std::vector<int>& params, int shadows, int highlights) {
    return parameterBlob(m.storedId, savedValues(params, shadows, highlights));
}

// The member's defaults with some params changed.
std::vector<int> withParams(const Member& m, std::initializer_list<std::pair<int, int>> changes) {
    std::vector<int> params = m.params;
    for (const auto& [index, value] : changes) params[std::size_t(index)] = value;
    return params;
}

TEST(ToningRun, RecordsItsOwnIdAndDefaults) {
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {}), blob(m, m.params, m.shadows, m.highlights)) << m.name;
    }
}

// A slider value or protect value beyond its range is limited before it filters; a pop-up
// choice and the values without a control are replayed as they were.
TEST(ToningRun, ReplayedValuesAreLimitedToTheSliders) {
    const FixedTime time("1000"); // the aged prints' grain is the same in every run
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        std::vector<int> wild = m.params, limited = m.params;
        for (std::size_t i = 0; i < m.sliders.size(); ++i) {
            const std::size_t p = std::size_t(m.sliders[i]);
            wild[p] = i == 0 ? 250 : -40;
            limited[p] = i == 0 ? 100 : 0;
        }
        for (std::size_t p = 2; p < m.params.size(); ++p)
            if (p != 5) wild[p] = limited[p] = 37 + int(p);
        if (m.popUpEntries > 0) wild[5] = limited[5] = 1;
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {"--params", blob(m, wild, 140, -3)}), blob(m, limited, 100, 0))
            << m.name;
        const host::Image fromWild = run.apply(in, {"--params", blob(m, wild, 140, -3)});
        EXPECT_EQ(run.apply(in, {"--params", blob(m, limited, 100, 0)}).pixels, fromWild.pixels)
            << m.name;
        EXPECT_NE(run.apply(in, {}).pixels, fromWild.pixels) << m.name;
    }
}

// A choice beyond the pop-up's entries reaches the algorithm's row for other values: it is
// recorded as played and filters otherwise than the last entry.
TEST(ToningRun, PopUpChoicesBeyondTheListSelectTheirOwnRows) {
    const FixedTime time("1000");
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        if (m.popUpEntries == 0) continue;
        PluginRun run(m.name);
        const std::string beyond = blob(m, withParams(m, {{5, m.popUpEntries}}), 0, 0);
        const std::string last = blob(m, withParams(m, {{5, m.popUpEntries - 1}}), 0, 0);
        EXPECT_EQ(run.recorded(in, {"--params", beyond}), beyond) << m.name;
        EXPECT_NE(run.apply(in, {"--params", beyond}).pixels,
                  run.apply(in, {"--params", last}).pixels)
            << m.name;
    }
}

// Choices that by their formulas give the source back: the strength 0 of the filters that
// blend with the untouched or the protected source, and methods that shift nothing.
TEST(ToningRun, ChoicesThatLeaveThePictureAsItWas) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> params;
    } cases[] = {
        {"Quindle", {{0, 0}}},          {"Tovrin", {{0, 0}}},   {"Kestral", {{0, 0}}},
        {"Mirvane", {{0, 0}}},          {"Ulmera", {{0, 0}}},   {"Varnet", {{0, 0}}},
        {"Kestral", {{5, 3}}},          {"Mirvane", {{5, -1}}}, {"Varnet", {{5, 3}}},
        {"Ulmera", {{0, 100}, {5, 4}}},
    };
    const host::Image in = huesPicture();
    for (const Case& c : cases) {
        const Member& m = member(c.name);
        PluginRun run(m.name);
        EXPECT_EQ(run.apply(in, {"--params", blob(m, withParams(m, c.params), 0, 0)}).pixels,
                  in.pixels)
            << c.name << " " << c.params.begin()->first << ":" << c.params.begin()->second;
    }
    // Zeltra tones even at strength 0: its curves run over the blend.
    const Member& zeltra = member("Zeltra");
    PluginRun run(zeltra.name);
    EXPECT_NE(run.apply(in, {"--params", blob(zeltra, withParams(zeltra, {{0, 0}}), 0, 0)}).pixels,
              in.pixels);
}

// The protect values reach the pixels exactly where the panel offers their sliders.
TEST(ToningRun, ProtectValuesCountOnlyWithTheAdvancedPage) {
    const FixedTime time("1000");
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        const host::Image plain = run.apply(in, {"--params", blob(m, m.params, 0, 0)});
        const host::Image guarded = run.apply(in, {"--params", blob(m, m.params, 60, 40)});
        EXPECT_EQ(plain.pixels != guarded.pixels, m.advanced) << m.name;
    }
}

// The host reseeds the generator from its clock at every call: a fixed time gives the same
// grain, another time another grain.
TEST(ToningRun, FixedTimeReproducesTheGrainOfTheAgedPrints) {
    const host::Image in = huesPicture();
    for (const char* name : {"Brumet", "Ovandre"}) {
        PluginRun run(name);
        auto render = [&](const char* seconds) { return run.applyAt(seconds, in, {}).pixels; };
        const auto first = render("1000");
        EXPECT_EQ(render("1000"), first) << name;
        EXPECT_NE(render("1001"), first) << name;
    }
}

} // namespace
