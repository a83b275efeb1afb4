// A copy of one built filter plug-in, run by `tintora apply` from a fresh folder that is also the
// registry folder, so that its state file and settings stay the test's own.
#pragma once

#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// TINTORA_FIXED_TIME, the clock that seeds the grain; null leaves the real clock.
class FixedTime : public EnvironmentValue {
public:
    explicit FixedTime(const char* seconds) : EnvironmentValue("TINTORA_FIXED_TIME", seconds) {}
    explicit FixedTime(const std::string& seconds) : FixedTime(seconds.c_str()) {}
};

class PluginRun {
public:
    // NAME.8bf from the build's plug-in folder.
    explicit PluginRun(const std::string& name) : plugin_(dir_.file(name + ".8bf")) {
        std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/" + name + ".8bf", plugin_);
    }

    // Filters `in` with the options; an empty image when the run fails.
    host::Image apply(const host::Image& in, std::vector<std::string> options) {
        std::string error;
        const std::string inPath = dir_.file("in.png"), outPath = dir_.file("out.png");
        EXPECT_TRUE(host::writeImage(inPath, in, error)) << error;
        std::vector<std::string> args = {"apply", plugin_, inPath, outPath};
        args.insert(args.end(), options.begin(), options.end());
        const hosttest::ProgramRun run = hosttest::runProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        host::Image out;
        if (run.exitCode == 0) {
            EXPECT_TRUE(host::readImage(outPath, out, error)) << error;
        }
        return out;
    }

    // apply() with the grain's clock fixed at `seconds`.
    host::Image applyAt(const std::string& seconds, const host::Image& in,
                        std::vector<std::string> options) {
        const FixedTime clock(seconds);
        return apply(in, std::move(options));
    }

    // The blob that finish records after filtering `in` with the options.
    std::string recorded(const host::Image& in, std::vector<std::string> options) {
        const std::string record = dir_.file("record.txt");
        options.insert(options.end(), {"--record", record});
        apply(in, options);
        return testsupport::readText(record);
    }

private:
    testsupport::RegistryDir dir_;
    std::string plugin_;
};

// The repository's sample photograph, found from this header's place.
inline std::string samplePhotoPath() {
    const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (root / "resources/samples/coffee.png").string();
}

// A blob's text: the filter ID's bytes as stored (reversed), then the values in saved order.
inline std::string parameterBlob(const std::string& storedId, const std::vector<int>& values) {
    std::string text = storedId;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += " Parameter" + std::to_string(i) + " " + std::to_string(values[i]) + " ";
    return text;
}

// A filter's saved values: its params (six, or five in the 16-value layout), the spare values,
// colour B, R, G at white and the protect values.
inline std::vector<int> savedValues(std::vector<int> params, int shadows, int highlights) {
    params.insert(params.end(), {1, 50, 50, 50, 50, 50, 255, 255, 255, shadows, highlights});
    return params;
}

// The sixteen saved values of a four-slider filter: its sliders, the unused fifth value and the
// rest as savedValues.
inline std::vector<int> sixteenValues(std::vector<int> sliders, int shadows, int highlights) {
    sliders.push_back(0);
    return savedValues(std::move(sliders), shadows, highlights);
}

// Every hue at several brightnesses, greenish leaves among them, in 8-bit RGB: a sample v
// enters the filters as 8v and leaves as o >> 3, so a filter that changes nothing gives v back.
inline host::Image huesPicture() {
    host::Image image;
    image.allocate(48, 32, hostapi::kModeRGB8, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            image.setSample(x, y, 0, uint32_t(x * 255 / 47));
            image.setSample(x, y, 1, uint32_t(40 + (x * 7 + y * 5) % 216));
            image.setSample(x, y, 2, uint32_t(y * 255 / 31));
        }
    return image;
}

// Xaltor.8bf copied into a fresh folder that is also the registry folder, with huesPicture()
// beside it as in.png.
class XaltorInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
        std::string error;
        ASSERT_TRUE(host::writeImage(input, huesPicture(), error)) << error;
    }

    testsupport::RegistryDir dir;
    std::string plugin = dir.file("Xaltor.8bf"), input = dir.file("in.png");
};

// An 8-bit RGB image of bars and ramps that repeats every `period` pixels across and down.
inline host::Image repeatingPattern(int width, int height, int period) {
    host::Image image;
    image.allocate(width, height, hostapi::kModeRGB8, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = x % period, v = y % period;
            image.setSample(x, y, 0, uint32_t(u < period / 5 ? 250 : 30));
            image.setSample(x, y, 1, uint32_t(v < period / 5 ? 240 : 20 + 200 * u / period));
            image.setSample(x, y, 2, uint32_t(120 * (u + v) / period));
        }
    return image;
}

// The samples of the result of an image that repeats every `period` pixels which do not repeat,
// `edge` pixels away from the image's sides: a tile that reads too little around itself shows
// at its joins.
inline int repeatBreaks(const host::Image& out, int period, int edge) {
    int breaks = 0;
    for (int y = edge; y < out.height - edge - period; ++y)
        for (int x = edge; x < out.width - edge - period; ++x)
            for (int c = 0; c < out.colorPlanes(); ++c) {
                breaks += out.sample(x, y, c) != out.sample(x + period, y, c);
                breaks += out.sample(x, y, c) != out.sample(x, y + period, c);
            }
    return breaks;
}
