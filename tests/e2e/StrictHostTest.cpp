// Built plug-ins under a host that keeps the rules more strictly than tintora needs to: handles
// that move whenever they are unlocked, two documents of one module open at once, rows with odd
// padding, selectors out of order, no display, and records with a host's mistakes in them. Each
// case runs in a child process, so that a fault ends only it.
#include "StrictHost.h"
#include "PluginRun.h"
#include "host/HostTestSupport.h"
#include "host/PluginModule.h"
#include "support/Bounded.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using stricthost::Document;
using stricthost::Handles;

namespace {

constexpr double kSeconds = 120;

// A copy of NAME.8bf from the build, loaded from a folder of its own that is also the registry
// folder, so that its state file and settings stay the test's.
class PluginCopy {
public:
    explicit PluginCopy(const std::string& name) {
        const std::string path = dir_.file(name + ".8bf");
        std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/" + name + ".8bf", path);
        std::string error;
        EXPECT_TRUE(module_.load(path, error)) << error;
        entry_ = module_.entryPoint(error);
        EXPECT_NE(entry_, nullptr) << error;
    }
    hostapi::EntryPoint entry() const { return entry_; }

private:
    testsupport::RegistryDir dir_;
    FixedTime clock_{"1000000"};
    host::PluginModule module_;
    hostapi::EntryPoint entry_ = nullptr;
};

// A whole run of the document that must succeed and leave no instance.
void runWhole(Document& document) {
    EXPECT_EQ(document.run(), hostapi::kNoError) << "failed at " << document.failedSelector();
    EXPECT_EQ(document.dataWord(), 0);
}

void expectNothingLeft() {
    EXPECT_EQ(stricthost::liveHandles(), 0);
    EXPECT_EQ(stricthost::liveBuffers(), 0);
}

const int kEveryMode[] = {hostapi::kModeRGB8,   hostapi::kModeRGB16, hostapi::kModeGray8,
                          hostapi::kModeGray16, hostapi::kModeCMYK8, hostapi::kModeCMYK16,
                          hostapi::kModeLab8,   hostapi::kModeLab16};
const int kSixteenBitModes[] = {hostapi::kModeRGB16, hostapi::kModeGray16, hostapi::kModeCMYK16,
                                hostapi::kModeLab16};

// The picture of a whole run of the image, alone in its module.
host::Image filteredAlone(hostapi::EntryPoint entry, const host::Image& original) {
    host::Image image = original;
    Document document(entry, image, Handles::Still);
    runWhole(document);
    return image;
}

// The bytes in which two pictures of one size differ (all of them when the sizes differ).
std::size_t bytesApart(const host::Image& a, const host::Image& b) {
    if (a.pixels.size() != b.pixels.size()) return std::max(a.pixels.size(), b.pixels.size());
    std::size_t apart = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) apart += a.pixels[i] != b.pixels[i];
    return apart;
}

// Another picture of the pattern's size and mode: the pattern mirrored left to right.
host::Image mirroredPattern(int mode, int32_t width, int32_t height) {
    const host::Image pattern = hosttest::patternImage(mode, width, height);
    host::Image mirrored = pattern;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(mirrored.pixel(x, y), pattern.pixel(width - 1 - x, y),
                        pattern.pixelBytes());
    return mirrored;
}

} // namespace

// The instance and what it owns keep pointers into its block: the block must not move while the
// instance lives, whatever the host does with unlocked blocks.
TEST(StrictHost, InstancesSurviveHandlesThatMoveAndFilterAsWithHandlesThatStay) {
    for (const char* name : {"Xaltor", "Holvane", "Ilvast", "Pellor"}) {
        SCOPED_TRACE(name);
        testsupport::finishesWithin(kSeconds, [&] {
            PluginCopy plugin(name);
            const host::Image original = hosttest::patternImage(hostapi::kModeRGB8, 60, 40);
            host::Image still = original, moving = original;
            {
                Document document(plugin.entry(), still, Handles::Still);
                runWhole(document);
            }
            {
                Document document(plugin.entry(), moving, Handles::Moving);
                runWhole(document);
            }
            EXPECT_NE(still.pixels, original.pixels);
            EXPECT_EQ(moving.pixels, still.pixels);
            expectNothingLeft();
        });
    }
}

// Two documents under one module: what the second instance took when it was made (the texts)
// stays while the first finishes, in whichever order their calls come.
TEST(StrictHost, ASecondInstanceKeepsWhatItUsesAcrossAnotherOnesFinish) {
    testsupport::finishesWithin(kSeconds, [] {
        PluginCopy plugin("Xaltor");
        // Two tiles across, so that a run has calls between which the other can finish.
        const host::Image original = hosttest::patternImage(hostapi::kModeRGB8, 900, 12);
        host::Image alone = original;
        {
            Document document(plugin.entry(), alone, Handles::Still);
            runWhole(document);
        }

        // A recorded step replayed: B's parameters, then A's whole run, then the rest of B's.
        host::Image a = original, b = original;
        {
            Document first(plugin.entry(), a, Handles::Still);
            Document second(plugin.entry(), b, Handles::Still);
            EXPECT_EQ(second.call(hostapi::kSelectorParameters), hostapi::kNoError);
            runWhole(first);
            runWhole(second);
        }

        // Tile by tile in turn; one finishes between the other's calls.
        host::Image c = original, d = original;
        {
            Document first(plugin.entry(), c, Handles::Still);
            Document second(plugin.entry(), d, Handles::Still);
            for (int16_t selector :
                 {hostapi::kSelectorPrepare, hostapi::kSelectorStart, hostapi::kSelectorContinue}) {
                EXPECT_EQ(first.call(selector), hostapi::kNoError);
                EXPECT_EQ(second.call(selector), hostapi::kNoError);
            }
            EXPECT_EQ(first.filter(), hostapi::kNoError);
            EXPECT_EQ(first.call(hostapi::kSelectorFinish), hostapi::kNoError);
            EXPECT_EQ(second.filter(), hostapi::kNoError);
            EXPECT_EQ(second.call(hostapi::kSelectorFinish), hostapi::kNoError);
            EXPECT_EQ(second.dataWord(), 0);
            EXPECT_FALSE(second.recorded().empty());
        }
        EXPECT_NE(alone.pixels, original.pixels);
        for (const host::Image* image : {&a, &b, &c, &d}) EXPECT_EQ(image->pixels, alone.pixels);
        expectNothingLeft();
    });
}

// A host that gets the record wrong: the plug-in answers -50 before it reads a byte of the
// host's buffers, ends its instance, and leaves the host's image and buffers as they were.
TEST(StrictHost, ARecordThatDoesNotFitIsRefusedBeforeAByteIsRead) {
    struct Case {
        const char* name;
        int mode;
        int16_t refusedAt;
        stricthost::RecordChange beforeCall, inAnswer;
    };
    using R = hostapi::FilterRecord;
    const int16_t prepare = hostapi::kSelectorPrepare, proceed = hostapi::kSelectorContinue;
    const Case cases[] = {
        {"RGB in one plane", hostapi::kModeRGB8, prepare, [](R& r) { r.planes = 1; }, nullptr},
        {"RGB in two planes", hostapi::kModeRGB8, prepare, [](R& r) { r.planes = 2; }, nullptr},
        {"a mode the interface does not list", hostapi::kModeRGB8, prepare,
         [](R& r) { r.imageMode = 17; }, nullptr},
        {"16-bit RGB in 1-byte samples", hostapi::kModeRGB16, prepare,
         [](R& r) { r.inPlaneBytes = 1; }, nullptr},
        {"a smaller input rectangle", hostapi::kModeRGB8, proceed, nullptr,
         [](R& r) { --r.inRect.bottom; }},
        {"a smaller output rectangle", hostapi::kModeRGB8, proceed, nullptr,
         [](R& r) { --r.outRect.right; }},
        {"fewer input planes", hostapi::kModeRGB8, proceed, nullptr, [](R& r) { --r.inHiPlane; }},
        {"fewer output planes", hostapi::kModeRGB8, proceed, nullptr, [](R& r) { --r.outHiPlane; }},
        {"1-byte input samples of 16-bit RGB", hostapi::kModeRGB16, proceed, nullptr,
         [](R& r) { r.inPlaneBytes = 1; }},
        {"1-byte output samples of 16-bit RGB", hostapi::kModeRGB16, proceed, nullptr,
         [](R& r) { r.outPlaneBytes = 1; }},
        {"every second pixel", hostapi::kModeRGB8, proceed, nullptr,
         [](R& r) { r.inputRate = 2 * hostapi::kFixedOne; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::finishesWithin(kSeconds, [&] {
            PluginCopy plugin("Xaltor");
            const host::Image original = hosttest::patternImage(c.mode, 30, 20);
            host::Image image = original;
            {
                Document document(plugin.entry(), image, Handles::Still);
                document.beforeCall = c.beforeCall;
                document.inAnswer = c.inAnswer;
                EXPECT_EQ(document.run(), hostapi::kParameterError);
                EXPECT_EQ(document.failedSelector(), c.refusedAt);
                EXPECT_EQ(document.dataWord(), 0);
                EXPECT_TRUE(document.outputUntouched());
            }
            EXPECT_EQ(image.pixels, original.pixels);
            expectNothingLeft();
        });
    }
}

// Each document converts its colours through caches of its own: neither reads what the other's
// converter holds, and one that finishes, or stops part-way, frees nothing the other still uses.
// Orders are calls of documents a and b: P prepare, S start, C one continue, L continue until
// the rectangles are empty, F finish.
TEST(StrictHost, TwoDocumentsOfOneModuleEachConvertTheirOwnColours) {
    struct Order {
        const char* name;
        const char* calls;
        bool firstComplete; // a filters every tile of its image
    };
    const Order orders[] = {
        {"the first finishes while the second has its tiles", "aP bP aS bS aL aF bL bF", true},
        {"the first stops part-way", "aP bP aS bS aC bC aF bL bF", false},
        {"both open, their tiles in turn", "aP bP aS bS aC bC aC bC aF bF", true},
    };
    // Loaded once; each mode runs in a copy of the process that has it.
    PluginCopy plugin("Avelor");
    for (int mode : kEveryMode) {
        SCOPED_TRACE(host::modeName(mode));
        testsupport::finishesWithin(kSeconds, [&] {
            // Two tiles across: a run has calls between which the other document's come.
            const host::Image pictures[2] = {hosttest::patternImage(mode, 900, 2),
                                             mirroredPattern(mode, 900, 2)};
            const host::Image alone[2] = {filteredAlone(plugin.entry(), pictures[0]),
                                          filteredAlone(plugin.entry(), pictures[1])};
            EXPECT_NE(alone[0].pixels, pictures[0].pixels);
            for (const Order& order : orders)
                for (int first : {0, 1}) {
                    SCOPED_TRACE(std::string(order.name) + (first ? ", mirrored first" : ""));
                    host::Image a = pictures[first], b = pictures[1 - first];
                    Document documentA(plugin.entry(), a, Handles::Still);
                    Document documentB(plugin.entry(), b, Handles::Still);
                    std::istringstream calls(order.calls);
                    for (std::string call; calls >> call;) {
                        Document& document = call[0] == 'a' ? documentA : documentB;
                        switch (call[1]) {
                        case 'P':
                            EXPECT_EQ(document.call(hostapi::kSelectorPrepare), 0) << call;
                            break;
                        case 'S':
                            EXPECT_EQ(document.call(hostapi::kSelectorStart), 0) << call;
                            break;
                        case 'C':
                            EXPECT_EQ(document.call(hostapi::kSelectorContinue), 0) << call;
                            break;
                        case 'L':
                            EXPECT_EQ(document.filter(), 0) << call;
                            break;
                        case 'F':
                            EXPECT_EQ(document.call(hostapi::kSelectorFinish), 0) << call;
                            EXPECT_EQ(document.dataWord(), 0) << call;
                            break;
                        }
                    }
                    if (order.firstComplete) {
                        EXPECT_EQ(bytesApart(a, alone[first]), 0u);
                    }
                    EXPECT_EQ(bytesApart(b, alone[1 - first]), 0u);
                }
            expectNothingLeft();
        });
    }
}

// A selector that comes where the order prepare, start, a continue for each tile asked, finish
// (parameters before prepare) does not allow is refused before the plug-in reads or writes
// anything of the host's: the picture, the buffers last handed over and the recorded
// parameters stay as they were, and no instance is left behind.
TEST(StrictHost, ASelectorOutOfOrderIsRefusedAndTouchesNothing) {
    struct Step {
        int16_t selector;
        int16_t answer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const int16_t parameters = hostapi::kSelectorParameters, prepare = hostapi::kSelectorPrepare,
                  start = hostapi::kSelectorStart, proceed = hostapi::kSelectorContinue,
                  finish = hostapi::kSelectorFinish, ok = hostapi::kNoError,
                  refused = hostapi::kParameterError;
    const Case cases[] = {
        {"continue with no tile asked", {{prepare, ok}, {proceed, refused}}},
        {"start, continue and finish with no prepare",
         {{start, refused}, {proceed, refused}, {finish, refused}}},
        {"start after parameters with no prepare", {{parameters, ok}, {start, refused}}},
        {"parameters after prepare", {{prepare, ok}, {parameters, refused}}},
        {"start twice", {{prepare, ok}, {start, ok}, {start, refused}}},
        {"prepare between tiles",
         {{prepare, ok}, {start, ok}, {proceed, ok}, {prepare, refused}, {proceed, refused}}},
        {"parameters between tiles",
         {{prepare, ok}, {start, ok}, {proceed, ok}, {parameters, refused}}},
        {"continue after the last tile",
         {{prepare, ok}, {start, ok}, {proceed, ok}, {proceed, ok}, {proceed, refused}}},
    };
    // Loaded once; each case runs in a copy of the process that has it.
    PluginCopy plugin("Cendry");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::finishesWithin(kSeconds, [&] {
            // Two tiles across.
            host::Image image = hosttest::patternImage(hostapi::kModeRGB8, 900, 8);
            {
                Document document(plugin.entry(), image, Handles::Still);
                host::Image before = image;
                bool refusing = false;
                for (const Step& step : c.steps) {
                    if (step.answer != ok && !refusing) {
                        refusing = true;
                        before = image;
                    }
                    EXPECT_EQ(document.call(step.selector), step.answer) << step.selector;
                    if (refusing) {
                        EXPECT_TRUE(document.outputUntouched()) << step.selector;
                    }
                }
                EXPECT_EQ(bytesApart(image, before), 0u);
                EXPECT_TRUE(document.recorded().empty());
                EXPECT_EQ(document.dataWord(), 0);
            }
            expectNothingLeft();
        });
    }
}

// A host whose user cancels before start ends the instance with finish: that is answered 0, not
// as a mistake of the host, and ends the instance with nothing read or recorded, for no run took
// place. The next run of the same document filters as a run alone does.
TEST(StrictHost, AFinishBeforeStartEndsTheInstanceQuietlyAndTheNextRunFilters) {
    const int16_t parameters = hostapi::kSelectorParameters, prepare = hostapi::kSelectorPrepare;
    const std::vector<int16_t> before[] = {
        {prepare}, {parameters}, {parameters, prepare}, {prepare, prepare}};
    PluginCopy plugin("Cendry");
    for (const std::vector<int16_t>& selectors : before) {
        SCOPED_TRACE(::testing::PrintToString(selectors));
        testsupport::finishesWithin(kSeconds, [&] {
            const host::Image original = hosttest::patternImage(hostapi::kModeRGB8, 900, 8);
            const host::Image alone = filteredAlone(plugin.entry(), original);
            host::Image image = original;
            {
                Document document(plugin.entry(), image, Handles::Moving);
                for (int16_t selector : selectors)
                    EXPECT_EQ(document.call(selector), hostapi::kNoError) << selector;
                EXPECT_EQ(document.call(hostapi::kSelectorFinish), hostapi::kNoError);
                EXPECT_EQ(document.dataWord(), 0);
                EXPECT_EQ(document.regionRequests(), 0);
                EXPECT_TRUE(document.recorded().empty());
                EXPECT_EQ(bytesApart(image, original), 0u);
                EXPECT_EQ(stricthost::liveHandles(), 0);
                runWhole(document);
                EXPECT_FALSE(document.recorded().empty());
            }
            EXPECT_EQ(bytesApart(image, alone), 0u);
            expectNothingLeft();
        });
    }
}

// Rows of 16-bit samples that end at an odd byte count put every second row at an odd address:
// the plug-in reads and writes them as it does rows of any padding, on either side.
TEST(StrictHost, SixteenBitRowsOfOddByteCountsGiveThePicturesOfPackedRows) {
    struct Padding {
        int32_t in, out;
    };
    const Padding paddings[] = {{3, 0}, {0, 3}, {1, 5}};
    for (const char* name : {"Xaltor", "Holvane", "Kolvenn"}) {
        PluginCopy plugin(name);
        for (int mode : kSixteenBitModes) {
            SCOPED_TRACE(std::string(name) + " " + host::modeName(mode));
            testsupport::finishesWithin(kSeconds, [&] {
                const host::Image original = hosttest::patternImage(mode, 31, 9);
                const host::Image packed = filteredAlone(plugin.entry(), original);
                EXPECT_NE(packed.pixels, original.pixels);
                for (const Padding& padding : paddings) {
                    SCOPED_TRACE(std::to_string(padding.in) + ", " + std::to_string(padding.out));
                    host::Image image = original;
                    {
                        Document document(plugin.entry(), image, Handles::Still);
                        document.inRowPadding = padding.in;
                        document.outRowPadding = padding.out;
                        runWhole(document);
                    }
                    EXPECT_EQ(bytesApart(image, packed), 0u);
                }
                expectNothingLeft();
            });
        }
    }
}

// Without a display no window can be shown. The about selector says so in a box and leaves the
// result as the host set it; a start that wants the dialog says so, asks the host for nothing
// and ends the run as a dialog that was not confirmed does: nothing filtered, nothing recorded.
TEST(StrictHost, WithoutADisplayTheAboutBoxAndTheDialogSayTheyCannotBeShown) {
    testsupport::finishesWithin(kSeconds, [] {
        PluginCopy plugin("Xaltor");
        host::Image image = hosttest::patternImage(hostapi::kModeRGB8, 30, 20);
        const host::Image original = image;
        const int16_t hostsOwn = 1234;
        for (bool withRecord : {true, false}) {
            SCOPED_TRACE(withRecord ? "about with a record" : "about without a record");
            hostapi::FilterRecord record{};
            intptr_t data = 0;
            int16_t result = hostsOwn;
            testing::internal::CaptureStderr();
            plugin.entry()(hostapi::kSelectorAbout, withRecord ? &record : nullptr, &data, &result);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("gui error: dialog failure"),
                      std::string::npos);
            EXPECT_EQ(result, hostsOwn);
            EXPECT_EQ(data, 0);
        }

        using R = hostapi::FilterRecord;
        const stricthost::RecordChange wanted[] = {
            [](R& r) { r.descriptorParameters->playInfo = hostapi::kPlayDisplay; },
            [](R& r) { r.descriptorParameters = nullptr; },
        };
        for (const auto& wantDialog : wanted) {
            {
                Document document(plugin.entry(), image, Handles::Still);
                document.beforeCall = wantDialog;
                testing::internal::CaptureStderr();
                EXPECT_EQ(document.run(), hostapi::kUserCanceled);
                EXPECT_NE(testing::internal::GetCapturedStderr().find("gui error: dialog failure"),
                          std::string::npos);
                EXPECT_EQ(document.failedSelector(), hostapi::kSelectorStart);
                EXPECT_EQ(document.regionRequests(), 0);
                EXPECT_EQ(document.dataWord(), 0);
                EXPECT_TRUE(document.recorded().empty());
            }
            EXPECT_EQ(image.pixels, original.pixels);
            expectNothingLeft();
        }
    });
}
