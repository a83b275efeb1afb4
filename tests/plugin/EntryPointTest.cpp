/*
 * Drives ENTRYPOINT as a host would, with a fake record, and checks what each call leaves in the
 * record, the data word and the result. The fixture registers a probe plug-in and an about box;
 * the global probe scripts how that plug-in behaves and notes what it did. A normal run is
 * prepare, start, continue until the rectangles are empty, then finish, with the data word
 * carrying the instance from call to call. Tests with a table of cases take a fresh record and
 * reset the script for each case, so the counts start again.
 */
#include "FakeRecord.h"
#include "ProbePlugin.h"

#include "foundation/ModuleHandle.h"
#include "foundation/StringTable.h"
#include "gui/Window.h"
#include "kernel/CallContext.h"
#include "kernel/EntryPoint.h"
#include "kernel/Host.h"
#include "kernel/HostHandles.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The about box the test module registers: it notes whether a window was current.
std::vector<std::string> aboutCalls;
void probeAboutBox() {
    aboutCalls.push_back(GUI::getCurrentWindow() != nullptr ? "about under a window" : "about");
}

// Puts the ID in front of the text with its lowest byte first, whatever the byte order of the
// machine: an ID of 0x01020304 becomes the bytes 04 03 02 01.
std::string blob(uint32_t id, const std::string& text) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char(uint8_t(id >> (8 * i)));
    return b + text;
}

class EntryTest : public ::testing::Test {
protected:
    // The script and the about log are globals, so they are reset here or one test's counts would
    // leak into the next. The image is 4 columns by 3 rows with 3 planes, small enough for a
    // single tile.
    void SetUp() override {
        probe = ProbeScript{};
        aboutCalls.clear();
        fake.setImage(ImageMode::kRGB, 4, 3, 3);
        setPluginFactory(cProbePlugin::create);
        setAboutBox(probeAboutBox);
    }
    // A test that ends with its instance alive has it finished here, while the factory and about
    // box are still registered. After that the word must be zero and each instance constructed
    // since the last script reset must be destroyed. The string table is dropped explicitly
    // because an about call or a cancelled dialog leaves it loaded with no instance to release it.
    void TearDown() override {
        if (data != 0) call(hostapi::kSelectorFinish);
        EXPECT_EQ(data, 0);
        EXPECT_EQ(probe.constructed, probe.destroyed);
        setAboutBox(nullptr);
        setPluginFactory(nullptr);
        dropStringTable();
    }

    // Clears result first, because a call may leave it untouched: the about test finds its 7 still
    // there. Without the reset, an earlier error would look like this call's answer.
    int16_t call(int16_t selector) {
        result = 0;
        ENTRYPOINT(selector, &fake.record, &data, &result);
        return result;
    }
    // prepare, start, and continue until the rectangles are empty; the answer of the last call.
    int16_t runUntilFinish() {
        for (int16_t s : {hostapi::kSelectorPrepare, hostapi::kSelectorStart})
            if (call(s) != 0) return result;
        // The limit of 100 rounds keeps a plug-in that never empties its rectangles from hanging
        // the test.
        for (int guard = 0; guard < 100 && !emptyRects(); ++guard)
            if (call(hostapi::kSelectorContinue) != 0) return result;
        return call(hostapi::kSelectorFinish);
    }
    // The sign that no tile is left: all three rectangles must be empty. One side without extent
    // is enough for a rectangle to count as empty, so right equal to left will do whatever the
    // height.
    bool emptyRects() const {
        auto empty = [](const hostapi::HostRect& r) {
            return r.right <= r.left || r.bottom <= r.top;
        };
        return empty(fake.record.inRect) && empty(fake.record.outRect) &&
               empty(fake.record.maskRect);
    }

    testsupport::RegistryDir registry;
    FakeRecord fake;
    // The word a host keeps for the plug-in between calls: zero before there is an instance and
    // zero again once it is gone.
    intptr_t data = 0;
    int16_t result = 0;
};

} // namespace

TEST_F(EntryTest, aboutRunsUnderItsOwnWindowAndTouchesNoInstance) {
    // Uses ENTRYPOINT directly, as call() would clear the 7 that shows the result is left alone.
    result = 7;
    ENTRYPOINT(hostapi::kSelectorAbout, &fake.record, &data, &result);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(probe.constructed, 0);
    EXPECT_EQ(aboutCalls, (std::vector<std::string>{"about under a window"}));
    EXPECT_EQ(GUI::getCurrentWindow(), nullptr); // forgotten afterwards
    EXPECT_EQ(fake.handleLocks + fake.handleUnlocks, 0);
    EXPECT_NE(currentStringTable(), nullptr); // stays loaded
}

TEST_F(EntryTest, unloadingTheModuleDropsTheStringTableAndForgetsTheModule) {
    EXPECT_EQ(call(hostapi::kSelectorAbout), 0);
    ASSERT_NE(currentStringTable(), nullptr);
    ASSERT_EQ(getModuleHandle(), platform::thisModule());
    // The about call has left the table loaded with no instance alive, so here it is the detaching
    // that must drop it. Attaching again afterwards restores the module handle, so later tests
    // find the module as it was.
    moduleDetached();
    EXPECT_EQ(currentStringTable(), nullptr);
    EXPECT_EQ(getModuleHandle(), nullptr);
    moduleAttached();
    EXPECT_EQ(getModuleHandle(), platform::thisModule());
}

// The instance and what it owns keep pointers into its block, which a host may move while it is
// unlocked: the handle stays locked from the instance's first call to its disposal.
TEST_F(EntryTest, instanceIsMadeAtTheFirstCallAndItsHandleStaysLockedUntilFinish) {
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    ASSERT_NE(data, 0);
    EXPECT_EQ(probe.constructed, 1);
    EXPECT_EQ(fake.liveHandles, 1);
    EXPECT_GE(fake.handleLocks, 1);

    // Unknown selectors refresh the context and do nothing else.
    const intptr_t word = data;
    for (int16_t selector : {int16_t(6), int16_t(-1)}) {
        // Emptied in each round, so the list compared below holds the steps of this one call.
        probe.calls.clear();
        EXPECT_EQ(call(selector), 0);
        EXPECT_EQ(data, word);
        EXPECT_EQ(probe.calls, (std::vector<std::string>{"current", "preview host"}));
    }
    EXPECT_EQ(fake.handleUnlocks, 0);
    EXPECT_EQ(probe.constructed, 1);
    // The context outlives the call: both lookups still give the record after ENTRYPOINT has
    // returned.
    EXPECT_EQ(callRecord(), &fake.record);
    EXPECT_EQ(hostFilterRecord(), &fake.record);
    GUI::cWindow* parent = GUI::getCurrentWindow();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->parent, nullptr);
    EXPECT_EQ(call(6), 0);
    EXPECT_EQ(GUI::getCurrentWindow(), parent); // the parent window is kept
    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    EXPECT_EQ(call(hostapi::kSelectorFinish), 0);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(fake.liveHandles, 0);
}

// Two instances of the module at once (two documents): the string table stays while either
// lives, and goes after the finish of the last.
TEST_F(EntryTest, theStringTableGoesOnlyWithTheLastLiveInstance) {
    intptr_t other = 0;
    int16_t answer = 0;
    // The parameters selector makes an instance without starting a run. Both instances share the
    // one record; the data word alone tells them apart.
    ENTRYPOINT(hostapi::kSelectorParameters, &fake.record, &other, &answer);
    ASSERT_EQ(answer, 0);
    const cStringTable* table = currentStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(runUntilFinish(), 0);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(currentStringTable(), table); // the other instance still uses it
    // The other document's run.
    std::swap(data, other);
    // After the swap the fixture's word holds the second instance, so the same helper runs and
    // finishes that one. Swapping back puts its cleared word into other, where it is checked.
    EXPECT_EQ(runUntilFinish(), 0);
    std::swap(data, other);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(currentStringTable(), nullptr);
}

TEST_F(EntryTest, finishDestroysTheInstanceAndDisposesItsHandle) {
    EXPECT_EQ(runUntilFinish(), 0);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(currentStringTable(), nullptr);    // released after finish
    EXPECT_EQ(GUI::getCurrentWindow(), nullptr); // the parent window went with the instance
    EXPECT_EQ(fake.liveBuffers, 0);
    EXPECT_EQ(fake.liveHandles, 0);
}

TEST_F(EntryTest, failuresAnswerMinus108AndLeaveNoInstance) {
    // arrange spoils the record or the script; failingSelector is the call that must report the
    // failure, and the calls before it have to answer 0.
    struct Case {
        const char* name;
        void (*arrange)(FakeRecord&);
        int16_t failingSelector;
    };
    const Case cases[] = {
        {"no handle for the instance",
         [](FakeRecord& f) {
             // The suite itself stays complete and merely has no handle to give. That is a
             // failure, unlike the unusable suites of the next test, which are replaced by a
             // fallback handle.
             f.handles.newProc = [](int32_t) -> hostapi::HostHandle { return nullptr; };
         },
         hostapi::kSelectorPrepare},
        {"constructor throws", [](FakeRecord&) { probe.throwInConstructor = true; },
         hostapi::kSelectorPrepare},
        {"std exception", [](FakeRecord&) { probe.throwStdInPrepare = true; },
         hostapi::kSelectorPrepare},
        {"memory exception in a tile", [](FakeRecord&) { probe.throwInProceed = true; },
         hostapi::kSelectorContinue},
        {"exception in the dialog",
         [](FakeRecord& f) {
             probe.offerDialog = probe.throwInDialog = true;
             // Asks for the dialog to be displayed, otherwise start would never reach the one that
             // throws.
             f.withDescriptor(hostapi::kPlayDisplay);
         },
         hostapi::kSelectorStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 4, 3, 3);
        // Must come before arrange, which sets its throw flags in this same script; a reset
        // afterwards would wipe them out.
        probe = ProbeScript{};
        c.arrange(fresh);
        intptr_t word = 0;
        int16_t answer = 0;
        // Steps through the selectors by number, relying on prepare, start and continue having
        // rising values. For the tile case that is prepare, start, then the continue that fails;
        // finish is never sent, so the failing call itself has to clean up.
        for (int16_t s = hostapi::kSelectorPrepare; s <= c.failingSelector; ++s) {
            answer = 0;
            ENTRYPOINT(s, &fresh.record, &word, &answer);
            if (s < c.failingSelector) {
                ASSERT_EQ(answer, 0);
            }
        }
        EXPECT_EQ(answer, hostapi::kOutOfMemory);
        EXPECT_EQ(word, 0);
        EXPECT_EQ(probe.constructed, probe.destroyed);
        EXPECT_EQ(fresh.liveHandles, 0);
        EXPECT_EQ(fresh.liveBuffers, 0);
        if (probe.throwInDialog) {
            EXPECT_EQ(fresh.record.outRect.right, 0); // cleared before the exception went on
        }
    }
    fake.record.descriptorParameters = nullptr;
}

TEST_F(EntryTest, unusableHandleSuitesPutTheInstanceInAFallbackHandle) {
    // spoil gives the handle suite one flaw. Each flaw alone is enough for the whole suite to be
    // passed over, even if the routines it still has would work.
    struct Case {
        const char* name;
        void (*spoil)(hostapi::HandleProcs&);
    };
    const Case cases[] = {
        {"version 2", [](hostapi::HandleProcs& s) { s.version = 2; }},
        {"6 routines", [](hostapi::HandleProcs& s) { s.procCount = 6; }},
        {"no setSize", [](hostapi::HandleProcs& s) { s.setSizeProc = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 4, 3, 3);
        c.spoil(fresh.handles);
        probe = ProbeScript{};
        intptr_t word = 0;
        int16_t answer = 0;
        ENTRYPOINT(hostapi::kSelectorPrepare, &fresh.record, &word, &answer);
        ASSERT_EQ(answer, 0);
        // Kept in a variable of its own because finish clears the word, and the handle is asked
        // about once more after that.
        const auto handle = reinterpret_cast<hostapi::HostHandle>(word);
        EXPECT_TRUE(isFallbackHandle(handle));
        // The instance exists, yet the fake has no live handle, so the host's suite was not used
        // for it.
        EXPECT_EQ(fresh.liveHandles, 0);
        // Added after prepare and before start: silent keeps the dialog away, and the descriptor
        // gives finish a place to record the parameters, which the refused text below depends on.
        fresh.withDescriptor(hostapi::kPlaySilent);
        for (int16_t selector :
             {hostapi::kSelectorStart, hostapi::kSelectorContinue, hostapi::kSelectorFinish}) {
            ENTRYPOINT(selector, &fresh.record, &word, &answer);
            EXPECT_EQ(answer, 0) << selector;
        }
        EXPECT_EQ(word, 0);
        EXPECT_FALSE(isFallbackHandle(handle)); // freed through the fallback
        EXPECT_EQ(probe.destroyed, 1);
        // The recorded text went out in a fallback handle, which the host refused: not leaked.
        ASSERT_NE(fresh.refusedText, nullptr);
        EXPECT_FALSE(isFallbackHandle(fresh.refusedText));
    }
    fake.record.descriptorParameters = nullptr;
}

TEST_F(EntryTest, recordedParametersAreAppliedAndRecordedAgainAtFinish) {
    fake.withDescriptor(hostapi::kPlaySilent);
    fake.offerText = true;
    fake.recordedText = blob(cProbePlugin::kId, " Parameter0 42  Parameter1 9 ");
    // The terminator a std::string keeps for itself is not part of its size, so a zero is pushed
    // to make it one of the recorded bytes.
    fake.recordedText.push_back('\0');
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    cLevelComponent* component = probe.lastAction->component;
    // The numbers follow the component's order: Parameter0 is level, which starts at 5, and
    // Parameter1 is spread, which starts at 7. Values of 42 and 9 therefore can only have come
    // from the recorded text.
    EXPECT_EQ(component->level, 42);
    EXPECT_EQ(component->spread, 9);
    EXPECT_EQ(fake.liveHandles, 1); // the text handle was disposed; the instance's remains

    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    EXPECT_EQ(probe.dialogs, 0); // silent
    while (!emptyRects()) ASSERT_EQ(call(hostapi::kSelectorContinue), 0);
    EXPECT_EQ(call(hostapi::kSelectorFinish), 0);
    // Stops the test if not even the four ID bytes were written, since there would be nothing to
    // compare.
    ASSERT_GE(fake.writtenText.size(), 4u);
    // The ID opens the written text with its lowest byte first, the same layout blob() builds for
    // reading.
    EXPECT_EQ(fake.writtenText.substr(0, 4), "417q");
    // Played back, the recorded text gives the same values.
    EXPECT_NE(fake.writtenText.find("42"), std::string::npos);
    EXPECT_EQ(fake.textsDisposed, 1);
}

TEST_F(EntryTest, blobsThatAreNotThisFiltersChangeNothing) {
    // The first text names a valid Parameter0 42, so only its ID keeps it from being applied. The
    // others have no parameters to give, down to a text with no bytes at all.
    const std::string texts[] = {
        blob(hostapi::fourCharCode("q715"), " Parameter0 42 "), // another filter
        blob(cProbePlugin::kId, ""),                            // the ID alone
        std::string("41"),                                      // shorter than an ID
        std::string(),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 4, 3, 3);
        fresh.withDescriptor(hostapi::kPlaySilent);
        fresh.offerText = true;
        fresh.recordedText = text; // no terminator: the handle's end ends the text
        probe = ProbeScript{};
        intptr_t word = 0;
        int16_t answer = 0;
        ENTRYPOINT(hostapi::kSelectorPrepare, &fresh.record, &word, &answer);
        EXPECT_EQ(answer, 0);
        // Still the starting values 5 and 7.
        EXPECT_EQ(probe.lastAction->component->level, 5);
        EXPECT_EQ(probe.lastAction->component->spread, 7);
        // One handle is left, the instance's own: the text handle is given back even when its
        // contents are turned down.
        EXPECT_EQ(fresh.liveHandles, 1);
        ENTRYPOINT(hostapi::kSelectorFinish, &fresh.record, &word, &answer);
    }
    fake.record.descriptorParameters = nullptr;
}

// A host whose handle suite cannot tell a handle's size: the text is read up to its terminator,
// but never further than the longest blob the plug-in takes; without a terminator by then there
// is no text. (Each handle here holds exactly the case's bytes.)
TEST_F(EntryTest, aTextOfUnknownSizeIsReadOnlyUpToItsTerminatorWithinTheLongestBlob) {
    const std::string values = " Parameter0 42  Parameter1 9 ";
    const std::size_t longest = cFilterPlugin::kLongestParameterText;
    // The limit covers the ID, the values and the terminator together. The ID and values take 4 +
    // 29 = 33 bytes, so the padding is the limit less 34: with a limit of 100 it would be 66
    // spaces, making 99 bytes, and the added zero would be byte 100, the last one read. One more
    // space moves that zero to byte 101, too late.
    const std::string padding =
        std::string(longest - 1 - blob(cProbePlugin::kId, values).size(), ' ');
    struct Case {
        const char* name;
        std::string text;
        bool applied;
    };
    const Case cases[] = {
        {"terminated", blob(cProbePlugin::kId, values) + '\0', true},
        {"the longest terminated", blob(cProbePlugin::kId, values + padding) + '\0', true},
        {"terminated one byte too late", blob(cProbePlugin::kId, values + padding + ' ') + '\0',
         false},
        {"unterminated up to the longest", blob(cProbePlugin::kId, values + padding + ' '), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 4, 3, 3);
        // Takes away the only means of asking for the size, so the reader has to look for the
        // terminator.
        fresh.handles.getSizeProc = nullptr;
        fresh.withDescriptor(hostapi::kPlaySilent);
        fresh.offerText = true;
        fresh.recordedText = c.text;
        probe = ProbeScript{};
        intptr_t word = 0;
        int16_t answer = 0;
        ENTRYPOINT(hostapi::kSelectorPrepare, &fresh.record, &word, &answer);
        EXPECT_EQ(answer, 0);
        // Text is taken whole or not at all: in the refused cases both parameters lie well within
        // the limit, yet the starting values 5 and 7 stay.
        EXPECT_EQ(probe.lastAction->component->level, c.applied ? 42 : 5);
        EXPECT_EQ(probe.lastAction->component->spread, c.applied ? 9 : 7);
        // The blob test has one live handle at this point, the instance's. Here there is none
        // although the instance is alive, so a suite without getSizeProc does not hold the
        // instance either.
        EXPECT_EQ(fresh.liveHandles, 0); // the text handle was disposed
        ENTRYPOINT(hostapi::kSelectorFinish, &fresh.record, &word, &answer);
    }
    fake.record.descriptorParameters = nullptr;
}

TEST_F(EntryTest, theDialogIsShownOnlyWhenWanted) {
    struct Case {
        const char* name;
        bool descriptor;
        // Counts only when descriptor is true; the 0 of the first case never reaches the record.
        int16_t playInfo;
        bool dialog;
    };
    const Case cases[] = {
        {"no descriptor parameters", false, 0, true},
        {"display", true, hostapi::kPlayDisplay, true},
        {"do not display", true, hostapi::kPlayDontDisplay, false},
        {"silent", true, hostapi::kPlaySilent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 4, 3, 3);
        if (c.descriptor) fresh.withDescriptor(c.playInfo);
        probe = ProbeScript{};
        intptr_t word = 0;
        int16_t answer = 0;
        for (int16_t s : {hostapi::kSelectorPrepare, hostapi::kSelectorStart})
            ENTRYPOINT(s, &fresh.record, &word, &answer);
        EXPECT_EQ(probe.dialogs, c.dialog ? 1 : 0);
        ENTRYPOINT(hostapi::kSelectorFinish, &fresh.record, &word, &answer);
        // Without a descriptor there is nowhere to record, so nothing may be written. With one,
        // this test accepts either outcome.
        EXPECT_TRUE(fresh.writtenText.empty() || c.descriptor);
    }
    fake.record.descriptorParameters = nullptr;
}

TEST_F(EntryTest, aConfirmedDialogFiltersAndACancelledOneEndsTheRun) {
    fake.withDescriptor(hostapi::kPlayDisplay);
    probe.offerDialog = true;

    probe.dialogAnswer = 0; // confirmed
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    EXPECT_NE(data, 0);
    // The whole width of the 4-column image: after a confirmed dialog, start has set up the first
    // tile, and here that is the only one.
    EXPECT_EQ(fake.record.outRect.right, 4);
    EXPECT_EQ(probe.windowsOpened, 1);
    EXPECT_EQ(probe.windowsDeleted, 1);
    EXPECT_EQ(call(hostapi::kSelectorContinue), 0);
    EXPECT_EQ(call(hostapi::kSelectorFinish), 0);
    EXPECT_FALSE(fake.writtenText.empty());

    // Removes the text of the confirmed run, so the check at the end speaks for the cancelled run
    // alone.
    fake.writtenText.clear();
    probe.dialogAnswer = 1; // cancelled
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    // The confirmed run has already destroyed an instance, so the cancelled one is counted from
    // here.
    const int destroyed = probe.destroyed;
    // A cancel ends the run inside start: the instance is destroyed and the word cleared without a
    // finish, and the empty rectangles leave the host nothing to continue with.
    EXPECT_EQ(call(hostapi::kSelectorStart), hostapi::kUserCanceled);
    EXPECT_EQ(data, 0);
    EXPECT_NE(currentStringTable(), nullptr); // stays loaded after a cancel
    EXPECT_EQ(probe.destroyed, destroyed + 1);
    EXPECT_TRUE(emptyRects());
    EXPECT_EQ(fake.record.outHiPlane, 0);
    EXPECT_TRUE(fake.writtenText.empty());
}

TEST_F(EntryTest, tilesFollowTheIteratorOverTheRectangleOfPrepare) {
    // Over 1500 columns this gives two tiles, 0 to 700 and 700 to 1500: the 100 columns left over
    // widen the last tile instead of forming a third.
    probe.tileSize = 700;
    fake.setImage(ImageMode::kRGB, 1600, 10, 3);
    EXPECT_EQ(call(hostapi::kSelectorParameters), 0); // the instance is made over 1600 columns
    // Narrows the image after the instance was made. Tiles still laid out over the 1600 columns
    // would end at the wrong edge in the checks below.
    fake.setImage(ImageMode::kRGB, 1500, 10, 3);
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    const hostapi::HostRect first = fake.record.inRect;
    EXPECT_EQ(first.left, 0);
    // The first tile is 700 columns wide, but 100 more are requested as a margin for reading.
    EXPECT_EQ(first.right, 800);
    EXPECT_EQ(fake.record.inputRate, 65536);
    // Planes count from 0, so 2 is the last of three.
    EXPECT_EQ(fake.record.inHiPlane, 2);
    EXPECT_EQ(fake.record.inputPadding, 255);
    while (!emptyRects()) ASSERT_EQ(call(hostapi::kSelectorContinue), 0);

    cProbeAction* action = probe.lastAction;
    // One notification for the whole run, not one for each tile.
    EXPECT_EQ(action->notified, 1);
    EXPECT_EQ(action->tiles, (std::vector<cRect>{cRect(0, 700, 0, 10), cRect(700, 1500, 0, 10)}));
    // Each tile is read with 100 columns more on either side, cut off at the image's edges: 0 to
    // 700 becomes 0 to 800, and 700 to 1500 becomes 600 to 1500.
    EXPECT_EQ(action->reads, (std::vector<cRect>{cRect(0, 800, 0, 10), cRect(600, 1500, 0, 10)}));
    using P = std::pair<int32_t, int32_t>;
    // Progress is counted in pixels: the first tile is 700 x 10 = 7000 of 1500 x 10 = 15000. The
    // pair 1 of 100 comes ahead of the tiles' own reports, and the full count is reported twice.
    EXPECT_EQ(fake.progress,
              (std::vector<P>{{1, 100}, {7000, 15000}, {15000, 15000}, {15000, 15000}}));
}

TEST_F(EntryTest, theAnalysisPassReadsEveryTileBeforeTheDialog) {
    probe.analysis = true;
    probe.tileSize = 700;
    fake.setImage(ImageMode::kRGB, 1500, 10, 3);
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    // The analysis has an action of its own, apart from the one that filters, and all it did took
    // place within start: no continue has been sent yet.
    cProbeAction* analysis = probe.lastAnalysis;
    EXPECT_EQ(probe.dialogs, 1);
    // One advance for each of the two tiles; this pass asks the host for its pixels itself instead
    // of returning for them.
    EXPECT_EQ(fake.advanceCalls, 2);
    EXPECT_EQ(analysis->notified, 1);
    EXPECT_EQ(analysis->tiles, (std::vector<cRect>{cRect(0, 700, 0, 10), cRect(700, 1500, 0, 10)}));
    // The first tile of the run is set up again afterwards.
    EXPECT_EQ(fake.record.inRect.right, 800);
}

TEST_F(EntryTest, aCallWithoutARecordIsRefused) {
    EXPECT_EQ(call(hostapi::kSelectorAbout), 0);
    ENTRYPOINT(hostapi::kSelectorPrepare, nullptr, &data, &result);
    EXPECT_EQ(result, hostapi::kParameterError);
    EXPECT_EQ(data, 0);
    ENTRYPOINT(hostapi::kSelectorPrepare, &fake.record, nullptr, &result);
    // With no result to write to, the refusal cannot be reported; what remains to check is that
    // the call returns and makes no instance.
    ENTRYPOINT(hostapi::kSelectorPrepare, &fake.record, &data, nullptr);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(probe.constructed, 0);
}

// A host that skips prepare: start, continue and finish are refused, and no instance is made for
// them (making one reads and writes the state file).
TEST_F(EntryTest, selectorsOfAPreparedInstanceWithNoInstanceAreRefusedAndMakeNone) {
    for (int16_t selector :
         {hostapi::kSelectorStart, hostapi::kSelectorContinue, hostapi::kSelectorFinish}) {
        EXPECT_EQ(call(selector), hostapi::kParameterError) << selector;
        EXPECT_EQ(data, 0);
    }
    EXPECT_EQ(probe.constructed, 0);
    // The refusal comes before a handle is locked, in all three calls.
    EXPECT_EQ(fake.handleLocks, 0);
}

TEST_F(EntryTest, oneByOnePixelIsOneTileWithItsProgress) {
    fake.setImage(ImageMode::kRGB, 1, 1, 3);
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    EXPECT_EQ(call(hostapi::kSelectorStart), 0);
    EXPECT_EQ(call(hostapi::kSelectorContinue), 0);
    EXPECT_TRUE(emptyRects());
    using P = std::pair<int32_t, int32_t>;
    // The opening pair is the same 1 of 100 as for a large image, so it does not depend on the
    // size. The single pixel then gives 1 of 1, and the full count is repeated as in the run with
    // two tiles.
    EXPECT_EQ(fake.progress, (std::vector<P>{{1, 100}, {1, 1}, {1, 1}}));
}

// Each prepare makes the instance a new conversion registry and deletes the last one with its
// caches: the adapter's converter, kept from the first run, must remember answers in the new one.
TEST_F(EntryTest, theColourConverterFollowsTheRegistryOfEachPrepare) {
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    cHost* host = kernelHost();
    ASSERT_NE(host, nullptr);
    cColorConverter* converter = host->colorConverter(ImageMode::kRGB, ImageMode::kGray);
    // components() is both input and output: convert() puts its answer where the colour was, so
    // all three values have to be set again before each conversion.
    auto gray = [&] {
        int16_t* c = converter->components();
        c[0] = 30, c[1] = 60, c[2] = 90;
        converter->convert();
        return c[0];
    };
    // colorCalls is the running total of conversions the host was asked for. The first round
    // raises it to 1 and the second must leave it there.
    for (int calls : {1, 1}) {
        EXPECT_EQ(gray(), 60);
        EXPECT_EQ(fake.colorCalls, calls); // the second answer comes from the cache
    }

    // A second prepare with no finish between, so the instance stays while its registry is
    // replaced.
    EXPECT_EQ(call(hostapi::kSelectorPrepare), 0);
    // The converter was obtained from this host, so going on with the pointer makes sense only
    // while the host is the same object.
    ASSERT_EQ(kernelHost(), host);
    for (int calls : {2, 2}) {
        EXPECT_EQ(gray(), 60);
        EXPECT_EQ(fake.colorCalls, calls); // the new registry's cache starts empty
    }
    // Asked for again, the converter is the same and keeps the new registry's answers.
    EXPECT_EQ(host->colorConverter(ImageMode::kRGB, ImageMode::kGray), converter);
    EXPECT_EQ(gray(), 60);
    // Still 2: the lookup just above neither emptied the cache nor detached the converter from it.
    EXPECT_EQ(fake.colorCalls, 2);
}
