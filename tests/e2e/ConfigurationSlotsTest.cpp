// The information strip, the configuration slots and the preset files of Xaltor.8bf, worked by
// dialog scripts through the real host program: a slot set in one run is named and usable in
// the next, a preset saved from the dialog plays back as the same pixels, a SAVE that cannot be
// written says why, and runs at once keep each other's slots in the state file they share.
#include "PluginRun.h"
#include "foundation/File.h"
#include "foundation/ModuleHandle.h"
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"
#include "platform/Png.h"
#include "support/ChildProcess.h"
#include "support/Environment.h"
#include "support/FailingCalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The child side: a copy of this program beside the plug-in that writes the plug-in's state file
// whole, again and again, with what it holds, until a file "stop" appears beside it. It makes
// "writing" once it has written.
const int stateWriterHook = [] {
    const char* action = std::getenv("TINTORA_TEST_CHILD");
    if (action == nullptr || std::string(action) != "rewrite-state") return 0;
    setModuleHandle(platform::thisModule());
    const cConfigFile state("Xaltor.cfg");
    const std::optional<std::string> text = state.read();
    if (!text || text->empty()) {
        std::cout << "nothing to write: the state file did not read" << std::flush;
        std::_Exit(3);
    }
    const std::string stop = cModulePath().path("stop"), writing = cModulePath().path("writing");
    long writes = 0;
    while (!std::filesystem::exists(stop)) {
        if (!state.write(*text)) {
            std::cout << "write " << writes + 1 << " failed: " << platform::lastErrorText()
                      << std::flush;
            std::_Exit(4);
        }
        if (++writes == 1) testsupport::writeText(writing, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::cout << writes << std::flush;
    std::_Exit(0);
}();

// In the window: SHOWMORE, OK, SAVE, slot 0's SET and USE in the strip below the main screen.
const char* const kShowMore = "click 68 456\n";
const char* const kOk = "click 637 452\n";
const char* const kSave = "click 299 452\n";
const char* const kSetSlot0 = "click 18 489\n";
const char* const kUseSlot0 = "click 35 489\n";
// SET of any slot: the slots lie 12 rows apart.
std::string setSlot(int slot) {
    return "click 18 " + std::to_string(489 + 12 * slot) + "\n";
}
// The panel's lowest slider, Nudge Colors (50 at first): its thumb's middle, dragged along.
std::string dragSlider(int dx) {
    return "drag 138 369 " + std::to_string(138 + dx) + " 369\n";
}

class SlotsThroughTintora : public XaltorInFolder {
protected:
    // A menu run worked by the script; the output and the recorded blob are named after `name`.
    hosttest::ProgramRun dialogRun(const std::string& name, const std::string& script,
                                   double seconds = 120, const hosttest::ProgramSetUp& setUp = {}) {
        testsupport::writeText(dir.file(name + ".txt"), script);
        return hosttest::runProgram({"apply", plugin, input, dir.file(name + ".png"), "--dialog",
                                     dir.file(name + ".txt"), "--screenshots", dir.path(),
                                     "--record", dir.file(name + ".blob")},
                                    seconds, setUp);
    }

    host::Image read(const std::string& name) {
        host::Image out;
        std::string error;
        EXPECT_TRUE(host::readImage(dir.file(name + ".png"), out, error)) << error;
        return out;
    }
    std::string recorded(const std::string& name) {
        return testsupport::readText(dir.file(name + ".blob"));
    }
};

TEST_F(SlotsThroughTintora, ASlotSetInOneRunIsNamedAndUsableInTheNext) {
    // Run 1: a slider moved, then slot 0 set under a typed name.
    const hosttest::ProgramRun first =
        dialogRun("first", dragSlider(40) + kShowMore + "answer-text Portrait\n" + kSetSlot0 + kOk);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string state = testsupport::readText(dir.file("Xaltor.cfg"));
    EXPECT_NE(state.find("\"Portrait\""), std::string::npos) << state;
    EXPECT_NE(state.find(recorded("first")), std::string::npos) << state;

    // Run 2 opens on the defaults; the strip names slot 0 and its USE brings the values back.
    const hosttest::ProgramRun plain = dialogRun("plain", kOk);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_NE(recorded("plain"), recorded("first"));
    const hosttest::ProgramRun second =
        dialogRun("second", std::string(kShowMore) + "screenshot strip\n" + kUseSlot0 + kOk);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(recorded("second"), recorded("first"));
    EXPECT_TRUE(read("second").pixels == read("first").pixels);

    // The name is drawn in the strip: dark text pixels where the first slot's name lies.
    platform::PngImage shot;
    std::string error;
    ASSERT_TRUE(platform::readPng(dir.file("strip.png"), shot, error)) << error;
    ASSERT_EQ(shot.height, 540u);
    int dark = 0;
    for (int y = 478 + 4; y < 478 + 4 + 10; ++y)
        for (int x = 48; x < 48 + 60; ++x)
            dark += shot.sample(x, y, 0) < 100 && shot.sample(x, y, 1) < 100 &&
                    shot.sample(x, y, 2) < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(SlotsThroughTintora, APresetSavedFromTheDialogPlaysBackAsTheSamePixels) {
    const std::string preset = dir.file("mine.zan");
    const hosttest::ProgramRun saved =
        dialogRun("saved", dragSlider(-50) + "answer-file " + preset + "\n" + kSave + kOk);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The preset is the recorded blob without its terminator.
    EXPECT_EQ(testsupport::readText(preset), recorded("saved"));

    const hosttest::ProgramRun replay = hosttest::runProgram(
        {"apply", plugin, input, dir.file("replayed.png"), "--preset", preset});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(read("replayed").pixels == read("saved").pixels);
    EXPECT_FALSE(read("saved").pixels == huesPicture().pixels);
}

// An answer line is taken when the script reaches it and serves the next dialog after it: a
// SAVE or SET before it gets none (the file dialog is cancelled; the text dialog is worked by
// the steps that follow, as without answers).
TEST_F(SlotsThroughTintora, AnAnswerServesTheNextDialogAfterItsLine) {
    const std::string later = dir.file("later.zan");
    const std::string script = std::string(kSave) + dragSlider(40) + "answer-file " + later + "\n" +
                               kShowMore + kSetSlot0 + "type Early\nkey Enter\n" +
                               "answer-text Late\n" + setSlot(1) + kSave + kOk;
    const hosttest::ProgramRun run = dialogRun("later", script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Saved once, at the SAVE after the answer, with the slider where it was then.
    EXPECT_EQ(testsupport::readText(later), recorded("later"));
    const std::string state = testsupport::readText(dir.file("Xaltor.cfg"));
    EXPECT_NE(state.find("\"Early\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"Late\""), std::string::npos) << state;
    // An answer after the last dialog is a step the run did not need.
    const hosttest::ProgramRun unused = dialogRun("unused", std::string(kOk) + "answer-file x\n");
    ASSERT_EQ(unused.exitCode, 0) << unused.err;
    EXPECT_NE(unused.err.find("the steps from line 2 on were not needed"), std::string::npos)
        << unused.err;
}

TEST_F(SlotsThroughTintora, ASaveThatCannotBeWrittenSaysWhyAndTheRunGoesOn) {
    std::filesystem::create_directory(dir.file("folder.zan"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.zan").c_str(), 0644), 0);
    const std::string targets[] = {dir.file("folder.zan"), dir.file("pipe.zan"),
                                   dir.file("missing/new.zan"), dir.file("tab\tbed/new.zan")};
    std::string script;
    for (const std::string& target : targets) script += "answer-file " + target + "\n" + kSave;
    const hosttest::ProgramRun run = dialogRun("save", script + kOk);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without a display the boxes are lines on standard error.
    EXPECT_EQ(run.err,
              "Error: The preset was not saved. " + targets[0] + ": is a folder\n" +
                  "Error: The preset was not saved. " + targets[1] + ": is a named pipe\n" +
                  "Error: The preset was not saved. " + targets[2] + ": no folder " +
                  dir.file("missing") + " (" + std::strerror(ENOENT) + ")\n" +
                  // A name's control characters escaped, the box one line.
                  "Error: The preset was not saved. " + dir.file("tab\\tbed/new.zan") +
                  ": no folder " + dir.file("tab\\tbed") + " (" + std::strerror(ENOENT) + ")\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.zan")));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.zan")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    // The run filters with what it would have without the SAVEs.
    ASSERT_EQ(dialogRun("plain", kOk).exitCode, 0);
    EXPECT_EQ(recorded("save"), recorded("plain"));
}

// A SAVE or LOAD answered with a folder, with or without its slash (the path form's first
// answer is the working folder and a slash), is told so, and neither writes nor reads a file
// inside it or beside it.
TEST_F(SlotsThroughTintora, ASaveOrLoadOfAFolderIsToldSoAndTouchesNoFile) {
    std::filesystem::create_directory(dir.file("presets"));
    testsupport::writeText(dir.file("presets/.zan"), "667q Parameter0 30 ");
    const char* const kLoad = "click 360 452\n";
    const std::string folders[] = {dir.path() + "/", dir.file("presets") + "/", dir.file("presets"),
                                   "presets/", "presets"};
    std::string script, said;
    for (const std::string& folder : folders)
        for (const char* button : {kSave, kLoad}) {
            script += "answer-file " + folder + "\n" + button;
            said += std::string("Error: The preset was not ") +
                    (button == kSave ? "saved. " : "loaded. ") + folder + ": is a folder\n";
        }
    testsupport::writeText(dir.file("folders.txt"), script + kOk);
    const hosttest::ProgramRun run =
        hosttest::runProgram({"apply", plugin, input, dir.file("folders.png"), "--dialog",
                              dir.file("folders.txt"), "--record", dir.file("folders.blob")},
                             120, hosttest::ProgramSetUp::workingIn(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, said);
    EXPECT_FALSE(std::filesystem::exists(dir.file(".zan")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("presets.zan")));
    EXPECT_EQ(testsupport::readText(dir.file("presets/.zan")), "667q Parameter0 30 ");
    // Nothing was loaded: the run records what it opened with.
    ASSERT_EQ(dialogRun("plain", kOk).exitCode, 0);
    EXPECT_EQ(testsupport::readText(dir.file("folders.blob")), recorded("plain"));
}

// A SAVE never replaces a file the run itself uses, however its path is spelled: it is refused
// in the SAVE failure box, which says what the file is. The preset being played is a preset,
// and a SAVE replaces it.
TEST_F(SlotsThroughTintora, ASaveOverAFileTheRunUsesIsRefusedAndTheFileKept) {
    const std::string out = dir.file("out.png"), record = dir.file("record.blob"),
                      trace = dir.file("trace.txt"), script = dir.file("script.txt"),
                      preset = dir.file("played.zan");
    testsupport::writeText(record, "an old record");
    testsupport::writeText(preset, "667q Parameter0 30 ");
    ::symlink(input.c_str(), dir.file("shortcut.png").c_str());
    // A hard link of the state file as it stands when the run starts: the run puts a new state
    // file in place before the SAVEs, and the link still counts as the state file.
    ASSERT_EQ(hosttest::runProgram({"apply", plugin, input, dir.file("first.png")}).exitCode, 0);
    ASSERT_EQ(::link(dir.file("Xaltor.cfg").c_str(), dir.file("state-link.cfg").c_str()), 0);
    struct Target {
        std::string path, what;
    };
    const Target targets[] = {
        {input, "the input image"},
        {dir.path() + "/./in.png", "the input image"},
        {dir.file("shortcut.png"), "the input image"},
        {out, "the output image"}, // not there yet
        {record, "the --record file"},
        {trace, "the --trace file"},
        {script, "the dialog script"},
        {dir.file("script-link.txt"), "the dialog script"}, // a hard link
        {plugin, "the plug-in"},
        {dir.file("Xaltor.cfg"), "the plug-in's state file"},
        {dir.file("state-link.cfg"), "the plug-in's state file"}, // a hard link
        {dir.file("Xaltor.cfg.lock"), "the lock of the state file"},
        {dir.file("current_user.registry"), "the settings store"},
        {dir.file("current_user.registry.lock"), "the lock of the settings store"},
        // Named from the working folder, where the command named them whole.
        {"in.png", "the input image"},
        {"./out.png", "the output image"},
        {"sub/../trace.txt", "the --trace file"},
    };
    std::filesystem::create_directory(dir.file("sub"));
    std::string steps, said;
    for (const Target& t : targets) {
        steps += "answer-file " + t.path + "\n" + kSave;
        said += "Error: The preset was not saved. " + t.path + ": is " + t.what +
                "; it is not written over\n";
    }
    // Then over the preset played, and CANCEL.
    testsupport::writeText(script,
                           steps + "answer-file " + preset + "\n" + kSave + "click 567 452\n");
    std::filesystem::create_hard_link(script, dir.file("script-link.txt"));
    const std::string scriptText = testsupport::readText(script);
    const std::string pluginBytes = testsupport::readText(plugin);
    const hosttest::ProgramRun run =
        hosttest::runProgram({"apply", plugin, input, out, "--preset", preset, "--record", record,
                              "--trace", trace, "--dialog", script},
                             120, hosttest::ProgramSetUp::workingIn(dir.path()));
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, said + "tintora: cancelled\n");
    // The preset played was replaced by the whole blob; no other file holds it.
    const std::string blob = testsupport::readText(preset);
    EXPECT_EQ(blob.rfind("667q Parameter0 30 ", 0), 0u) << blob;
    EXPECT_GT(blob.size(), std::string("667q Parameter0 30 ").size());
    for (const Target& t : targets) {
        if (std::filesystem::exists(t.path)) {
            EXPECT_NE(testsupport::readText(t.path), blob) << t.path;
        }
    }
    host::Image image;
    std::string error;
    EXPECT_TRUE(host::readImage(input, image, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(testsupport::readText(record), "an old record");
    EXPECT_EQ(testsupport::readText(script), scriptText);
    EXPECT_EQ(testsupport::readText(plugin), pluginBytes);
}

TEST_F(SlotsThroughTintora, ASaveUnderALongPathIsSavedOrTold) {
    // Longer than a path buffer of 256 bytes, its name within what the system takes; and a name
    // longer than the system takes.
    const std::string taken = dir.file(std::string(250, 'p') + ".zan");
    const std::string refused = dir.file(std::string(300, 'q') + ".zan");
    ASSERT_GT(taken.size(), 256u);
    const hosttest::ProgramRun run =
        dialogRun("long", "answer-file " + taken + "\n" + kSave + "answer-file " + refused + "\n" +
                              kSave + kOk);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testsupport::readText(taken), recorded("long"));
    EXPECT_EQ(run.err, "Error: The preset was not saved. " + refused + ": " +
                           std::strerror(ENAMETOOLONG) + "\n");
}

TEST_F(SlotsThroughTintora, AMessageThatCannotBeWrittenCostsNoFile) {
    ASSERT_EQ(dialogRun("plain", kOk).exitCode, 0);
    // A SAVE that fails says so on standard error, and so do the steps left after OK.
    std::filesystem::create_directory(dir.file("folder.zan"));
    const std::string script =
        "answer-file " + dir.file("folder.zan") + "\n" + kSave + kOk + "key Enter\n";
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    const struct {
        const char* name;
        hosttest::ProgramSetUp setUp;
    } cases[] = {
        {"standard error closed", hosttest::ProgramSetUp::closing({2})},
        {"all three closed", hosttest::ProgramSetUp::closing({0, 1, 2})},
        {"a pipe whose reader has gone", hosttest::ProgramSetUp::writingTo(ends[1])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hosttest::ProgramRun run = dialogRun("save", script, 120, c.setUp);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(read("save").pixels == read("plain").pixels);
        EXPECT_EQ(recorded("save"), recorded("plain"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.zan")));
    }
    ::close(ends[1]);
}

TEST_F(SlotsThroughTintora, AHeldLockIsWaitedForOnceAndSaid) {
    // The plug-in in a folder with a newline in its name: the line names the lock escaped.
    const std::string folder = dir.file("plug\nins");
    std::filesystem::create_directory(folder);
    plugin = folder + "/Xaltor.8bf";
    std::filesystem::copy_file(XALTOR_PLUGIN, plugin);
    // A writer that took the state file's lock and stopped: this process holds it throughout.
    const std::string lockPath = folder + "/Xaltor.cfg.lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const hosttest::ProgramRun run =
        hosttest::runProgram({"apply", plugin, input, dir.file("out.png")}, 35);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ::close(lock);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    // And that the state file was then not written, once for all its writes.
    const std::string shown = dir.path() + "/plug\\nins/Xaltor.cfg.lock";
    EXPECT_EQ(run.err, "tintora: waiting for the lock " + shown +
                           ", which another process holds\n" +
                           "Error: The state file was not written. " + shown +
                           ": held by another process for longer than 20000 ms\n");
    // One wait of 20 s for all the writes of the state file, not one for each.
    EXPECT_LT(took.count(), 30.0);
    EXPECT_FALSE(read("out").pixels.empty());
}

// A state file or settings store that the system does not take (a full disk, a read-only file
// system, a permission that cannot be given) is said in one line, and the run goes on as it
// would have: its image is written, exit 0, and the file stays as it was.
TEST_F(SlotsThroughTintora, ASharedFileThatIsNotWrittenIsSaid) {
    using testsupport::FailingCalls;
    ASSERT_EQ(dialogRun("plain", kOk).exitCode, 0);
    const std::string state = dir.file("Xaltor.cfg"), before = testsupport::readText(state);
    ASSERT_EQ(::chmod(state.c_str(), 0640), 0);
    const testsupport::TempDir newStore;
    const std::string store = newStore.file("current_user.registry");
    const std::string stateSaid = "Error: The state file was not written. " + state + ": ";
    struct Case {
        const char* name;
        std::string rules;
        bool freshStore; // a store not there yet, which the run makes
        std::string said;
    } cases[] = {
        {"a full disk under the state file",
         FailingCalls::rule("fsync", ".Xaltor.cfg.tmp-", 0, ENOSPC), false,
         stateSaid + std::strerror(ENOSPC) + "\n"},
        {"a read-only file system under the state file",
         FailingCalls::rule("rename", "Xaltor.cfg", 0, EROFS), false,
         stateSaid + std::strerror(EROFS) + "\n"},
        {"a permission of the state file that cannot be given",
         FailingCalls::rule("fchmod", ".Xaltor.cfg.tmp-", 0, EPERM), false,
         stateSaid + "cannot give the new file the permissions 0640 of the old one (" +
             std::strerror(EPERM) + ")\n"},
        {"a full disk under the settings store",
         FailingCalls::rule("fsync", ".current_user.registry.tmp-", 0, ENOSPC), true,
         "Error: The settings were not saved. " + store + ": " + std::strerror(ENOSPC) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentValue storeDir(
            "TINTORA_REGISTRY_DIR", c.freshStore ? newStore.path().c_str() : dir.path().c_str());
        hosttest::ProgramRun run;
        {
            const FailingCalls failing(c.rules);
            run = hosttest::runProgram({"apply", plugin, input, dir.file("out.png")}, 60);
        }
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, c.said);
        EXPECT_FALSE(read("out").pixels.empty());
        EXPECT_EQ(testsupport::readText(state), before);
        EXPECT_FALSE(std::filesystem::exists(store));
        for (const std::string& folder : {dir.path(), newStore.path()})
            for (const std::string& name : testsupport::filesIn(folder))
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        std::filesystem::remove(dir.file("out.png"));
    }
    // A slot set in the dialog that cannot be written is said when it is set, though the run
    // said so before.
    const FailingCalls failing(FailingCalls::rule("fsync", ".Xaltor.cfg.tmp-", 0, ENOSPC));
    const hosttest::ProgramRun set =
        dialogRun("set", std::string(kShowMore) + "answer-text Portrait\n" + kSetSlot0 + kOk);
    EXPECT_EQ(set.exitCode, 0);
    const std::string line = stateSaid + std::strerror(ENOSPC) + "\n";
    EXPECT_EQ(set.err, line + line);
    EXPECT_EQ(testsupport::readText(state), before);
}

TEST_F(SlotsThroughTintora, RunsReadTheirSlotsWhileAnotherProcessWritesTheStateFile) {
    const hosttest::ProgramRun first =
        dialogRun("first", dragSlider(40) + kShowMore + "answer-text Portrait\n" + kSetSlot0 + kOk);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string slot = recorded("first");
    const std::string state = testsupport::readText(dir.file("Xaltor.cfg"));

    // The writer lives beside the plug-in, so that the state file beside it is the plug-in's.
    const std::string program = testsupport::copyOfThisProgram(dir.path());
    testsupport::ChildResult writer;
    std::atomic<bool> done{false};
    std::thread child([&] {
        writer = testsupport::runChild(program, {"TINTORA_TEST_CHILD=rewrite-state"}, 120);
        done = true;
    });
    while (!done && !std::filesystem::exists(dir.file("writing")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Each run reads the state file while the writer writes it, and USE of slot 0 must bring
    // the slot's parameters, never the defaults of a state file taken for unreadable.
    for (int run = 0; run < 12 && !done; ++run) {
        const hosttest::ProgramRun used =
            dialogRun("used", std::string(kShowMore) + kUseSlot0 + kOk, 60);
        EXPECT_EQ(used.exitCode, 0) << "run " << run << ": " << used.err;
        if (used.exitCode != 0) break;
        EXPECT_EQ(recorded("used"), slot)
            << "run " << run << " did not bring slot 0 back; the state file holds:\n"
            << testsupport::readText(dir.file("Xaltor.cfg"));
    }
    testsupport::writeText(dir.file("stop"), "");
    child.join();
    EXPECT_FALSE(writer.timedOut);
    EXPECT_EQ(writer.exitCode, 0) << "the writer's output: " << writer.out;
    EXPECT_GT(std::atol(writer.out.c_str()), 0) << writer.out;
    EXPECT_EQ(testsupport::readText(dir.file("Xaltor.cfg")), state);
}

TEST_F(SlotsThroughTintora, TwoRunsAtOnceEachKeepTheSlotTheySet) {
    // Round after round, two runs at once set a slot each, again and again under new names: the
    // state file keeps both runs' last names, whichever run wrote last.
    const int rounds = 5, sets = 10;
    for (int round = 1; round <= rounds; ++round) {
        std::string names[2], scripts[2];
        for (int slot = 0; slot < 2; ++slot) {
            scripts[slot] = kShowMore;
            for (int k = 1; k <= sets; ++k) {
                names[slot] = std::string(1, char('A' + slot)) + std::to_string(round) + "-" +
                              std::to_string(k);
                scripts[slot] += "answer-text " + names[slot] + "\n" + setSlot(slot);
            }
            scripts[slot] += kOk;
        }
        hosttest::ProgramRun runs[2];
        std::thread other([&] { runs[1] = dialogRun("slot1", scripts[1], 60); });
        runs[0] = dialogRun("slot0", scripts[0], 60);
        other.join();
        for (int slot = 0; slot < 2; ++slot) {
            ASSERT_FALSE(runs[slot].timedOut) << "round " << round << ", the run of slot " << slot;
            ASSERT_EQ(runs[slot].exitCode, 0)
                << "round " << round << ", the run of slot " << slot << ": " << runs[slot].err;
        }
        const std::string state = testsupport::readText(dir.file("Xaltor.cfg"));
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_NE(
                state.find(" Parameter" + std::to_string(4 + slot) + " \"" + names[slot] + "\" "),
                std::string::npos)
                << "round " << round << ": slot " << slot << " lost " << names[slot]
                << "; the state file holds:\n"
                << state;
        if (HasFailure()) break;
    }
}

} // namespace
