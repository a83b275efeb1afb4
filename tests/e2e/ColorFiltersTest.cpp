// The four plug-ins with a colour control (Avelor and Selmar, the Ferrow family's Gelvan and
// Rastov) through the host program: their own IDs and defaults with the colour saved B, R, G,
// replayed colours limited to 0..255, and the colour reaching the pixels.
#include "PluginRun.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Member {
    const char* name;
    const char* storedId;             // the ID's bytes as a blob stores them
    std::vector<int> params;          // defaults: six values, five in the 16-value layout
    std::array<int, 3> color;         // defaults, R, G, B
    int shadows, highlights;          // protect defaults
    std::vector<std::size_t> sliders; // the params a slider edits
};

const Member kMembers[] = {
    {"Avelor", "417q", {60, 0, 0, 0, 0, 0}, {220, 140, 20}, 0, 0, {0}},
    {"Gelvan", "227q", {50, 33, 50, 0, 0}, {200, 170, 70}, 0, 0, {0, 1, 2}},
    {"Rastov", "127q", {50, 25, 50, 0, 0}, {200, 140, 80}, 0, 0, {0, 1, 2}},
    {"Selmar", "317q", {30, 40, 0, 0, 0}, {100, 80, 50}, 10, 10, {0, 1}},
};

// The blob of a member: its params, the spare values, the colour saved B, R, G, the protect
// values.
std::string blob(const Member& m, std::vector<int> params, const std::array<int, 3>& rgb,
                 int shadows, int highlights) {
    params.insert(params.end(),
                  {1, 50, 50, 50, 50, 50, rgb[2], rgb[0], rgb[1], shadows, highlights});
    return parameterBlob(m.storedId, params);
}

std::string defaults(const Member& m) {
    return blob(m, m.params, m.color, m.shadows, m.highlights);
}

TEST(ColorFilterRun, RecordsItsOwnIdAndDefaultsWithTheColourSavedBRG) {
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {}), defaults(m)) << m.name;
    }
}

// A replayed colour outside 0..255 is limited before it filters and is recorded limited; a
// colour inside the range is kept.
TEST(ColorFilterRun, ReplayedColoursAreLimitedTo0To255) {
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        std::vector<int> wild = m.params, limited = m.params;
        wild[m.sliders[0]] = 250;
        limited[m.sliders[0]] = 100;
        const std::string played = blob(m, wild, {-40, 300, 77}, m.shadows, m.highlights);
        const std::string expected = blob(m, limited, {0, 255, 77}, m.shadows, m.highlights);
        PluginRun run(m.name);
        EXPECT_EQ(run.recorded(in, {"--params", played}), expected) << m.name;
        const host::Image fromWild = run.apply(in, {"--params", played});
        EXPECT_EQ(run.apply(in, {"--params", expected}).pixels, fromWild.pixels) << m.name;
        EXPECT_NE(run.apply(in, {}).pixels, fromWild.pixels) << m.name;
    }
}

// Another colour alone gives other pixels, in every Avelor method.
TEST(ColorFilterRun, TheColourReachesThePixels) {
    const host::Image in = huesPicture();
    for (const Member& m : kMembers) {
        PluginRun run(m.name);
        const int methods = std::string(m.name) == "Avelor" ? 6 : 1;
        for (int method = 0; method < methods; ++method) {
            std::vector<int> params = m.params;
            if (methods > 1) params[5] = method;
            const auto render = [&](const std::array<int, 3>& rgb) {
                return run.apply(in, {"--params", blob(m, params, rgb, m.shadows, m.highlights)})
                    .pixels;
            };
            EXPECT_NE(render({30, 60, 200}), render(m.color)) << m.name << " method " << method;
        }
    }
}

// Avelor at strength 0 and protect 0/0: methods 0 to 3 give the source back.
TEST(ColorFilterRun, AvelorAtStrength0LeavesThePicture) {
    const host::Image in = huesPicture();
    const Member& avelor = kMembers[0];
    PluginRun run(avelor.name);
    for (int method = 0; method < 4; ++method)
        EXPECT_EQ(
            run.apply(in, {"--params", blob(avelor, {0, 0, 0, 0, 0, method}, avelor.color, 0, 0)})
                .pixels,
            in.pixels)
            << "method " << method;
}

} // namespace

namespace {

// Avelor's dialog on the sample photograph through `tintora apply --dialog`. The photograph
// (600 x 400) fits the single preview at 1:2: 300 x 200 pixels centred in the 350 x 360 view at
// (274, 70) of the window, so the window point (x, y) shows the image point
// (2 (x - 299), 2 (y - 150)).
class ColorDialogRun : public ::testing::Test {
protected:
    static constexpr const char* kClickPipette = "click 228 323\n";
    static constexpr const char* kClickSwatch = "click 198 323\n";
    static constexpr const char* kClickOk = "click 637 452\n";
    static constexpr int kImageLeft = 299, kImageTop = 150;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host::readImage(samplePhotoPath(), photo, error)) << error;
        ASSERT_EQ(photo.width, 600);
        ASSERT_EQ(photo.height, 400);
    }

    // The blob recorded when the script confirms the dialog.
    std::string confirmed(const std::string& script) {
        const std::string path = dir.file("script.txt");
        testsupport::writeText(path, script);
        return run.recorded(photo, {"--dialog", path});
    }
    std::string recording(const std::array<int, 3>& rgb) const {
        const Member& avelor = kMembers[0];
        return blob(avelor, avelor.params, rgb, avelor.shadows, avelor.highlights);
    }

    testsupport::TempDir dir; // the scripts
    PluginRun run{"Avelor"};
    host::Image photo;
};

TEST_F(ColorDialogRun, ThePipetteRecordsTheUnfilteredPhotographsPixelUnderThePointer) {
    for (const auto& [imageX, imageY] : {std::pair<int, int>{200, 120}, {450, 310}}) {
        const int x = kImageLeft + imageX / 2, y = kImageTop + imageY / 2;
        const std::array<int, 3> pixel = {int(photo.sample(imageX, imageY, 0)),
                                          int(photo.sample(imageX, imageY, 1)),
                                          int(photo.sample(imageX, imageY, 2))};
        ASSERT_NE(pixel, kMembers[0].color);
        EXPECT_EQ(confirmed(kClickPipette +
                            ("click " + std::to_string(x) + " " + std::to_string(y) + "\n") +
                            kClickOk),
                  recording(pixel))
            << imageX << ", " << imageY;
    }
}

// A press anywhere outside the previews puts the pipette down, the bare panel included: the
// colour stays and the next press (OK) is the button's own.
TEST_F(ColorDialogRun, APressOutsideThePreviewsDisarmsThePipetteWhereverItLands) {
    for (const char* press : {"click 100 200\n", "click 40 300\n", "click 200 460\n"}) {
        EXPECT_EQ(confirmed(kClickPipette + std::string(press) + kClickOk),
                  recording(kMembers[0].color))
            << press;
    }
}

TEST_F(ColorDialogRun, TheSwatchRecordsThePickersAnswerOrKeepsTheColourWhenCancelled) {
    EXPECT_EQ(confirmed(std::string("answer-color 10 200 30\n") + kClickSwatch + kClickOk),
              recording({10, 200, 30}));
    EXPECT_EQ(confirmed(std::string("answer-color-cancel\n") + kClickSwatch + kClickOk),
              recording(kMembers[0].color));
}

} // namespace
