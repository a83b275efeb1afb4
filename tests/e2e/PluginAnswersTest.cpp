// What tintora learns from Xaltor.8bf before any work: the files the plug-in keeps for itself
// (its state file, the settings store and their locks), which no output of a command may land
// on, and the names of its parameters, which a parameter text may not miss.
#include "PluginRun.h"
#include "host/HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

class PluginAnswers : public XaltorInFolder {
protected:
    void SetUp() override {
        XaltorInFolder::SetUp();
        if (HasFatalFailure()) return;
        // A first run makes the state file, the settings store and their locks.
        const hosttest::ProgramRun first =
            hosttest::runProgram({"apply", plugin, input, dir.file("first.png")});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_TRUE(std::filesystem::exists(dir.file("Xaltor.cfg.lock")));
        ASSERT_TRUE(std::filesystem::exists(dir.file("current_user.registry.lock")));
    }

    std::vector<std::string> apply(std::vector<std::string> more) const {
        std::vector<std::string> args = {"apply", plugin, input, dir.file("out.png")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Each file of the folder, its content and the file on disk: a file put in place anew,
    // as an empty lock would be, differs from the old one.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            struct stat st;
            if (::lstat(entry.path().c_str(), &st) != 0) continue;
            const std::string content =
                S_ISREG(st.st_mode) ? testsupport::readText(entry.path().string()) : "";
            files[entry.path().string()] =
                std::to_string(st.st_ino) + " " + std::to_string(std::hash<std::string>{}(content));
        }
        return files;
    }

    struct Refusal {
        std::string name;
        std::vector<std::string> args;
        std::string says;
    };
    // Each command is refused (exit 2) in one line that says what it should, and leaves every
    // file of the folder as it was.
    void expectRefused(const std::vector<Refusal>& refusals) const {
        const std::map<std::string, std::string> before = snapshot();
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            const hosttest::ProgramRun run =
                hosttest::runProgram(r.args, 60, hosttest::ProgramSetUp::workingIn(dir.path()));
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
            EXPECT_EQ(hosttest::lineCount(run.err), 1) << run.err;
            EXPECT_EQ(snapshot(), before);
        }
    }
};

TEST_F(PluginAnswers, NoOutputLandsOnAFileThePluginKeeps) {
    const std::string state = dir.file("Xaltor.cfg");
    ASSERT_EQ(::link(state.c_str(), dir.file("hard.cfg").c_str()), 0);
    std::filesystem::create_symlink("Xaltor.cfg", dir.file("state.png"));
    std::filesystem::create_symlink("current_user.registry", dir.file("store.png"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("shots"));
    std::filesystem::create_symlink("../current_user.registry.lock", dir.file("shots/first.png"));
    testsupport::writeText(dir.file("script.txt"), "screenshot first\nkey Enter\n");
    // The plug-in reached through a link keeps its state file beside the file it is.
    std::filesystem::create_directory(dir.file("links"));
    std::filesystem::create_symlink(plugin, dir.file("links/Xaltor.8bf"));
    expectRefused({
        {"--record the state file", apply({"--record", "Xaltor.cfg"}),
         "--record Xaltor.cfg is the plug-in's state file (" + state + "); it is not written over"},
        {"--trace the settings store", apply({"--trace", dir.file("current_user.registry")}),
         "is the settings store"},
        {"--record the state file's lock", apply({"--record", "Xaltor.cfg.lock"}),
         "is the lock of the state file"},
        {"--trace the store's lock", apply({"--trace", "./local_machine.registry.lock"}),
         "is the lock of the settings store"},
        // Where a damaged file is kept aside, which a run that finds the file damaged writes.
        {"--record the state file's damaged copy", apply({"--record", "Xaltor.cfg.damaged"}),
         "is the copy of a damaged state file"},
        {"--trace the store's damaged copy", apply({"--trace", "current_user.registry.damaged"}),
         "is the copy of a damaged settings store"},
        {"--record a hard link of the state file", apply({"--record", "hard.cfg"}),
         "is the plug-in's state file"},
        {"--record the state file spelled through a folder",
         apply({"--record", "sub/../Xaltor.cfg"}), "is the plug-in's state file"},
        {"OUT a link to the state file",
         {"apply", plugin, input, "state.png"},
         "is the plug-in's state file"},
        {"a screenshot through a link to the store's lock",
         apply({"--dialog", "script.txt", "--screenshots", "shots"}),
         "is the lock of the settings store"},
        {"--record the state file of a plug-in reached through a link",
         {"apply", "links/Xaltor.8bf", input, "out.png", "--record", "Xaltor.cfg"},
         "is the plug-in's state file"},
        // A screenshot folder not there yet is made where the run starts, parents and all.
        {"a new screenshot folder where the state file's damaged copy goes",
         apply({"--dialog", "script.txt", "--screenshots", "Xaltor.cfg.damaged/"}),
         "is the copy of a damaged state file"},
        {"a new screenshot folder inside a new folder where the store's damaged copy goes",
         apply({"--dialog", "script.txt", "--screenshots", "current_user.registry.damaged/in"}),
         "is the copy of a damaged settings store"},
        {"a new screenshot folder where OUT goes",
         apply({"--dialog", "script.txt", "--screenshots", "out.png"}), "is also the output image"},
        {"the about box's screenshot through a link to the store",
         {"about", plugin, "--screenshot", "store.png"},
         "is the settings store"},
    });
}

TEST_F(PluginAnswers, ParametersThePluginWouldPassOverAreRefused) {
    testsupport::writeText(dir.file("foreign.zan"), "157q Parameter0 30 ");
    testsupport::writeText(dir.file("lower.zan"), "667q parameter0 30 ");
    testsupport::writeText(dir.file("zero.zan"), std::string("667q\0Parameter0 30 ", 19));
    expectRefused({
        {"--params with a name in the wrong case", apply({"--params", "667q parameter0 30 "}),
         "--params: the plug-in has no parameter parameter0"},
        {"--params with a name the plug-in lacks",
         apply({"--params", "667q Parameter0 30  Nudge 4 ", "--record", "rec.txt"}),
         "the plug-in has no parameter Nudge"},
        {"--params beyond the last parameter", apply({"--params", "667q Parameter16 1 "}),
         "the plug-in has no parameter Parameter16"},
        {"--preset with a name in the wrong case", apply({"--preset", "lower.zan"}),
         "lower.zan: the plug-in has no parameter parameter0"},
        // Each value looks for its name from where the one before it stopped reading.
        {"--params with names out of order",
         apply({"--params", "667q Parameter1 100  Parameter0 30 "}),
         "--params: Parameter1 stands out of its place or twice, and the plug-in would pass it "
         "over"},
        {"--params with a quoted name", apply({"--params", "667q \"Parameter0\" 30 "}),
         "--params: the plug-in reads nothing from \"Parameter0\""},
        {"--params with quoted text for a number",
         apply({"--params", "667q Parameter1 \"Nudge parameter0\"  Parameter3 9 "}),
         "--params: Parameter1 has no value right after it"},
        {"--preset with text after a zero byte", apply({"--preset", "zero.zan"}),
         "zero.zan: the plug-in reads nothing after the zero byte at offset 4"},
        {"--params of another filter", apply({"--params", "157q Parameter0 30 "}),
         "--params: the parameters begin with 157q, the filter ID of 'q751'; this plug-in is "
         "'q766', whose parameters begin with 667q"},
        {"--preset of another filter", apply({"--preset", "foreign.zan"}),
         "foreign.zan: the parameters begin with 157q"},
    });
    // What --record writes plays back; so do numbers of any sign, and the filter ID alone.
    const std::string record = dir.file("rec.txt");
    const hosttest::ProgramRun recorded = hosttest::runProgram(apply({"--record", record}));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    for (const std::string& text :
         {testsupport::readText(record), std::string("667q Parameter0 -30  Parameter2 +5 "),
          std::string("667q")}) {
        SCOPED_TRACE(text);
        const hosttest::ProgramRun run = hosttest::runProgram(apply({"--params", text}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
