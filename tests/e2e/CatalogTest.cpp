// Every filter plug-in of the build, as a user installs it: listed by the host, run over the
// sample photograph in every image mode, its recorded parameters played back, and its pop-up
// thumbnails. The plug-ins come from the build (CatalogPlugins.inc), so new ones join by
// themselves.
#include "PluginRun.h"
#include "dialog/PreviewRenderAction.h"
#include "filters/common/CatalogFilter.h"
#include "filters/common/FilterIdentity.h"
#include "host/ColorEngine.h"
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "kernel/PixelBlock.h"
#include "platform/Dib.h"
#include "resources/tools/FilterCatalog.h"
#include "resources/tools/FilterRun.h"
#include "resources/tools/HeapHost.h"
#include "resources/tools/Picture.h"
#include "resources/tools/PopUpArt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct CatalogPlugin {
    const char* name;
    const char* file;
};

const CatalogPlugin kPlugins[] = {
#include "CatalogPlugins.inc"
};

// Test names show the plug-in, not the bytes of the entry.
void PrintTo(const CatalogPlugin& plugin, std::ostream* out) {
    *out << plugin.name;
}

const char* const kModes[] = {"rgb8",  "rgb16",  "gray8", "gray16",
                              "cmyk8", "cmyk16", "lab8",  "lab16"};
const char* const kFixedTime = "1700000000";
// A mean difference per sample, on the 8-bit scale, that no colour conversion alone makes.
constexpr double kVisible = 2.0;

// The sample photograph at a quarter of its size: every filter shows its effect on it, and the
// sweep stays quick.
const platform::PngImage& smallPhoto() {
    static const platform::PngImage photo = [] {
        platform::PngImage full;
        std::string error;
        EXPECT_TRUE(platform::readPng(samplePhotoPath(), full, error)) << error;
        return picture::reduce(picture::toRgb8(full), 4);
    }();
    return photo;
}

// The same photograph in shades of gray, as the host presents it in a gray mode.
const platform::PngImage& grayPhoto() {
    static const platform::PngImage photo = [] {
        const platform::PngImage& colour = smallPhoto();
        host::Image rgb, gray;
        rgb.allocate(int32_t(colour.width), int32_t(colour.height), hostapi::kModeRGB8, 0);
        rgb.pixels = colour.pixels;
        std::string error;
        EXPECT_TRUE(host::ColorEngine::shared().convertImage(rgb, hostapi::kModeGray8, gray, error))
            << error;
        platform::PngImage out;
        out.allocate(colour.width, colour.height, 3, 8);
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x)
                for (int c = 0; c < 3; ++c)
                    out.setSample(x, y, c, uint16_t(gray.sample(int32_t(x), int32_t(y), 0)));
        return out;
    }();
    return photo;
}

// Mean absolute difference of two pictures of one size, over all samples.
double meanDifference(const platform::PngImage& a, const platform::PngImage& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

host::Image read(const std::string& path) {
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(path, image, error)) << error;
    return image;
}

// Mean absolute difference of two images of one geometry and mode, over the colour samples,
// on the 8-bit scale.
double meanDifference(const host::Image& a, const host::Image& b) {
    double sum = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            for (int c = 0; c < a.colorPlanes(); ++c)
                sum += std::abs(int(a.sample(x, y, c)) - int(b.sample(x, y, c)));
    const double scale = a.sampleBytes() == 2 ? 32768.0 / 255 : 1;
    return sum / scale / (double(a.width) * a.height * a.colorPlanes());
}

class CatalogTest : public ::testing::TestWithParam<CatalogPlugin> {
protected:
    void SetUp() override {
        plugin = dir.file(std::string(GetParam().name) + ".8bf");
        std::filesystem::copy_file(GetParam().file, plugin);
        photo = dir.file("photo.png");
        std::string error;
        ASSERT_TRUE(platform::writePng(photo, smallPhoto(), error)) << error;
        definition = findCatalogDefinition(GetParam().name);
        ASSERT_NE(definition, nullptr);
        identity = findFilterByName(GetParam().name);
        ASSERT_NE(identity, nullptr);
    }

    // Runs apply over the photograph into `out`; the exit code must be 0.
    void apply(const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> args = {"apply", plugin, photo, out};
        args.insert(args.end(), options.begin(), options.end());
        const hosttest::ProgramRun run = hosttest::runProgram(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // Whether the filter's defaults change the picture visibly (on the 8-bit scale).
    bool changes(const platform::PngImage& picture) const {
        return meanDifference(runFilter(*definition, definition->defaults, picture, 1), picture) >
               kVisible;
    }

    // Whether the filter draws grain: its algorithm gives other pixels for another seed.
    bool grainy() const {
        const cFilterValues& v = definition->defaults;
        return runFilter(*definition, v, smallPhoto(), 1).pixels !=
               runFilter(*definition, v, smallPhoto(), 2).pixels;
    }

    testsupport::RegistryDir dir;
    std::string plugin, photo;
    const cFilterDefinition* definition = nullptr;
    const cFilterIdentity* identity = nullptr;
};

// One sweep per plug-in, since starting the host costs more than filtering the small
// photograph: every mode once, the blob recorded in 16-bit RGB played back once.
TEST_P(CatalogTest, FiltersTheSamplePhotographInEveryModeAndPlaysItsRecordBack) {
    EXPECT_STREQ(definition->name, GetParam().name);
    const FixedTime time(kFixedTime);
    const host::Image in = read(photo);
    // Where the algorithm itself changes the photograph (a vegetation filter leaves a cup of
    // coffee nearly alone), the plug-in must do so in every mode of that kind.
    const bool colourChanges = changes(smallPhoto()), grayChanges = changes(grayPhoto());
    const std::string record = dir.file("record.txt");
    for (const std::string mode : kModes) {
        SCOPED_TRACE(mode);
        const std::string out = dir.file(mode + ".tif");
        std::vector<std::string> options = {"--mode", mode};
        if (mode == "rgb16") options.insert(options.end(), {"--record", record});
        ASSERT_NO_FATAL_FAILURE(apply(out, options));
        const host::Image result = read(out);
        ASSERT_EQ(result.width, in.width);
        ASSERT_EQ(result.height, in.height);
        ASSERT_EQ(result.mode, host::parseMode(mode));
        host::Image before;
        std::string error;
        ASSERT_TRUE(host::ColorEngine::shared().convertImage(in, result.mode, before, error))
            << error;
        if (result.colorPlanes() == 1 ? grayChanges : colourChanges) {
            EXPECT_GT(meanDifference(result, before), kVisible);
        }
        if (mode == "rgb8") {
            // The plug-in runs its own definition with its defaults; the host reseeds the
            // generator from the fixed clock before the one tile is filtered.
            const platform::PngImage expected = runFilter(
                *definition, definition->defaults, smallPhoto(), unsigned(std::atol(kFixedTime)));
            EXPECT_EQ(result.pixels, expected.pixels);
        }
    }

    const std::string blob = testsupport::readText(record);
    ASSERT_GE(blob.size(), 4u);
    const uint32_t id = uint32_t(uint8_t(blob[0])) | uint32_t(uint8_t(blob[1])) << 8 |
                        uint32_t(uint8_t(blob[2])) << 16 | uint32_t(uint8_t(blob[3])) << 24;
    EXPECT_EQ(id, identity->filterId);
    // Grain is only reproducible on a fixed clock; everything else must not depend on it.
    const bool grain = grainy();
    {
        const FixedTime clock(grain ? kFixedTime : nullptr);
        ASSERT_NO_FATAL_FAILURE(
            apply(dir.file("replayed.tif"), {"--mode", "rgb16", "--preset", record}));
    }
    EXPECT_EQ(read(dir.file("replayed.tif")).pixels, read(dir.file("rgb16.tif")).pixels)
        << (grain ? "with grain" : "without grain");
}

TEST_P(CatalogTest, CarriesAThumbnailPairForEveryPopUpEntry) {
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.load(plugin, error)) << error;
    const platform::ResourceSection* section = module.resources();
    ASSERT_NE(section, nullptr);
    const int entries = popUpEntries(*definition);
    std::vector<std::vector<uint8_t>> pictures;
    for (int k = 1; k <= entries + 1; ++k)
        for (const char* state : {"_UP", "_DOWN"}) {
            const std::string name = "POPUP" + std::to_string(k) + state;
            const platform::Resource* r = platform::findResource(section, "BITMAP", name.c_str());
            if (k > entries) {
                EXPECT_EQ(r, nullptr) << name;
                continue;
            }
            ASSERT_NE(r, nullptr) << name;
            platform::DibHeader header;
            ASSERT_TRUE(platform::readDibHeader(r->data, r->size, header)) << name;
            EXPECT_EQ(header.width, kThumbnailWidth) << name;
            EXPECT_EQ(header.height, kThumbnailHeight) << name;
            EXPECT_EQ(header.bitCount, 24) << name;
            pictures.emplace_back(r->data, r->data + r->size);
        }
    // Each entry shows its own style, and pressing it changes its look.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << "thumbnails " << i << " and " << j;
}

// A pointwise filter runs over only the pixels that reach the result, and only the pixels
// within its border are prepared for it: a tile rendered through the graph, which grows the
// tile by the filter's border, must still come out as the whole photograph filtered at once
// gives it there, and nothing outside the tile may change. At the defaults and with every
// slider at its end, where the blurs reach farthest.
TEST_P(CatalogTest, APointwiseRunOverATileGivesWhatTheWholePictureGivesThere) {
    if (!definition->pointwise) GTEST_SKIP() << "runs over its whole block";
    platform::PngImage full;
    std::string error;
    ASSERT_TRUE(platform::readPng(samplePhotoPath(), full, error)) << error;
    const platform::PngImage photo = picture::toRgb8(full);
    cFilterValues widest = definition->defaults;
    for (int i = 0; i < definition->controlCount; ++i) {
        const cControlSpec& control = definition->controls[std::size_t(i)];
        if (control.kind == cControlKind::slider)
            widest.params[std::size_t(control.param)] = control.positions - 1;
    }

    const int width = int(photo.width), height = int(photo.height);
    // Tall enough that a filter of a small border runs it in several bands of rows.
    const cRect tile(width / 2 - 50, width / 2 + 50, height / 2 - 90, height / 2 + 90);
    ASSERT_LT(identity->border, tile.top) << "the grown tile must stay inside the picture";
    for (const cFilterValues& values : {definition->defaults, widest}) {
        const platform::PngImage whole = runFilter(*definition, values, photo, 1);
        cHeapHost host(width, height);
        setKernelHost(&host);
        {
            platform::PngImage input = photo, output = photo;
            auto over = [&](platform::PngImage& p) {
                std::unique_ptr<cPixelBlock> b(createPixelBlockOverMemory(
                    p.pixels.data(), width, height, 1, 3, 0, 1, 3, int(p.rowBytes()), 0, 0));
                b->activeRect = tile;
                return b;
            };
            auto source = over(input), destination = over(output);
            cPreviewRenderAction action;
            auto* component = new cCatalogComponent(nullptr, *definition);
            component->params = values.params;
            action.setNode(action.image()->feed(component));
            ASSERT_TRUE(action.render(source.get(), destination.get()));
            for (uint32_t y = 0; y < photo.height; ++y)
                for (uint32_t x = 0; x < photo.width; ++x) {
                    const bool inside = int(x) >= tile.left && int(x) < tile.right &&
                                        int(y) >= tile.top && int(y) < tile.bottom;
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(output.sample(x, y, c), (inside ? whole : photo).sample(x, y, c))
                            << x << "," << y << " channel " << c;
                }
        }
        setKernelHost(nullptr);
    }
}

std::string testName(const ::testing::TestParamInfo<CatalogPlugin>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Plugins, CatalogTest, ::testing::ValuesIn(kPlugins), testName);

// The demo filters with every plug-in of the build and puts each on its contact sheet: every
// filter of the identity table has its plug-in there.
TEST(CatalogListTest, EveryFilterOfTheTableIsBuilt) {
    std::vector<std::string> built, named;
    for (const CatalogPlugin& p : kPlugins) built.push_back(p.name);
    for (const cFilterIdentity& f : filterIdentities()) named.push_back(f.name);
    std::sort(built.begin(), built.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(built, named);
}

TEST(CatalogListTest, ShowsEveryPluginWithItsMenuNameCategoryAndId) {
    testsupport::TempDir dir;
    std::vector<std::pair<std::string, std::string>> files; // file name, expected line
    for (const CatalogPlugin& p : kPlugins) {
        const std::string file = dir.file(std::string(p.name) + ".8bf");
        std::filesystem::copy_file(p.file, file);
        const cFilterIdentity* identity = findFilterByName(p.name);
        ASSERT_NE(identity, nullptr) << p.name;
        files.emplace_back(file, std::string(identity->menuName) +
                                     "\tzan Tintora 2.0: stylizing filters\t" +
                                     host::formatCode(identity->filterId) + "\t" + file + "\n");
    }
    std::sort(files.begin(), files.end());
    std::string expected;
    for (const auto& f : files) expected += f.second;
    const hosttest::ProgramRun run = hosttest::runProgram({"list", dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

} // namespace
