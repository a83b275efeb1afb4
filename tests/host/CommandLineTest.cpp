#include "HostTestSupport.h"

#include "host/ImageFile.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

using namespace hosttest;

namespace {

int lineCount(const std::string& text) {
    return int(std::count(text.begin(), text.end(), '\n'));
}

class Tintora : public testing::Test {
protected:
    ScratchDir dir;

    std::string input(int mode = hostapi::kModeRGB8, const char* name = "in.png", int extra = 0) {
        std::string error;
        EXPECT_TRUE(host::writeImage(dir.file(name), patternImage(mode, 60, 40, extra), error))
            << error;
        return dir.file(name);
    }
    host::Image load(const std::string& path) {
        host::Image image;
        std::string error;
        EXPECT_TRUE(host::readImage(path, image, error)) << error;
        return image;
    }
};

} // namespace

TEST_F(Tintora, BadInputEndsWithOneLineAndAnExitCode) {
    // Without a display, a dialog without a script cannot be run, whatever this machine has.
    const EnvironmentValue noDisplay("DISPLAY", nullptr);
    const std::string in = input();
    writeText(dir.file("text.8bf"), "not a plug-in\n");
    writeText(dir.file("corrupt.png"), "\x89PNG\r\n\x1a\n garbage");
    writeText(dir.file("short.zan"), "ab");
    writeText(dir.file("foreign.zan"), "157qop=invert");
    writeText(dir.file("ok.txt"), "key Enter\n");
    writeText(dir.file("bad.txt"), "# fine\nclick 1 2\nbogus 3\n");
    writeText(dir.file("shots.txt"), "screenshot open\n");
    const std::string out = dir.file("out.png");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"no command", {}, 2, "usage"},
        {"unknown command", {"frobnicate"}, 2, "unknown command"},
        {"missing plug-in", {"apply", dir.file("none.8bf"), in, out}, 1, "none.8bf"},
        {"text file as plug-in", {"apply", dir.file("text.8bf"), in, out}, 1, "not a plug-in"},
        {"plug-in without entry point", {"apply", NO_ENTRY_PLUGIN, in, out}, 1, "ENTRYPOINT"},
        {"corrupt PNG", {"apply", RAW_TEST_PLUGIN, dir.file("corrupt.png"), out}, 1, "corrupt"},
        {"missing image", {"apply", RAW_TEST_PLUGIN, dir.file("none.png"), out}, 1, "none.png"},
        {"unknown output format", {"apply", RAW_TEST_PLUGIN, in, dir.file("o.bmp")}, 2, "format"},
        {"short parameters", {"apply", RAW_TEST_PLUGIN, in, out, "--params", "ab"}, 2, "4-byte"},
        {"short preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("short.zan")},
         2,
         "4-byte"},
        {"foreign preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("foreign.zan")},
         1,
         "'q751'"},
        {"missing preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("none.zan")},
         1,
         "none.zan"},
        {"both parameter sources",
         {"apply", RAW_TEST_PLUGIN, in, out, "--params", "tstq", "--preset", dir.file("short.zan")},
         2,
         "exclude"},
        {"bad rectangle", {"apply", RAW_TEST_PLUGIN, in, out, "--rect", "5,5,2,9"}, 2, "--rect"},
        {"rectangle outside",
         {"apply", RAW_TEST_PLUGIN, in, out, "--rect", "100,100,200,200"},
         1,
         "selection"},
        {"bad mode", {"apply", RAW_TEST_PLUGIN, in, out, "--mode", "rgb12"}, 2, "--mode"},
        {"unknown option", {"apply", RAW_TEST_PLUGIN, in, out, "--frob"}, 2, "--frob"},
        {"missing value", {"apply", RAW_TEST_PLUGIN, in, out, "--mode"}, 2, "missing value"},
        {"no script",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", "--rect", "1,1,2,2"},
         2,
         "no script given"},
        {"missing script",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", dir.file("none.txt")},
         2,
         "none.txt: cannot read a dialog script"},
        // The script is read before the plug-in is loaded.
        {"unreadable script line",
         {"apply", dir.file("none.8bf"), in, out, "--dialog", dir.file("bad.txt")},
         2,
         "bad.txt: line 3: unknown step \"bogus\""},
        {"screenshots without a folder",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", dir.file("shots.txt")},
         2,
         "give --screenshots DIR"},
        {"screenshots without a dialog",
         {"apply", RAW_TEST_PLUGIN, in, out, "--screenshots", dir.path()},
         2,
         "--screenshots goes with --dialog"},
        {"dialog with a play-info",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", dir.file("ok.txt"), "--play-info", "2"},
         2,
         "exclude"},
        {"plug-in without window control",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", dir.file("ok.txt")},
         1,
         "this plug-in cannot be driven by a script"},
        {"no buffer suite", {"apply", RAW_TEST_PLUGIN, in, out, "--no-buffer-suite"}, 1, "-108"},
        {"cancelled", {"apply", RAW_TEST_PLUGIN, in, out, "--params", "tstqcancel=1"}, 1, "-128"},
        {"about with both ways",
         {"about", RAW_TEST_PLUGIN, "--screenshot", dir.file("a.png"), "--dialog",
          dir.file("ok.txt")},
         2,
         "give --screenshot FILE or --dialog SCRIPT"},
        {"about screenshots without a script",
         {"about", RAW_TEST_PLUGIN, "--screenshot", dir.file("a.png"), "--screenshots", dir.path()},
         2,
         "--screenshots goes with --dialog"},
        {"about of a plug-in without window control",
         {"about", RAW_TEST_PLUGIN, "--screenshot", dir.file("a.png")},
         1,
         "this plug-in cannot be driven by a script"},
        {"about of a missing plug-in",
         {"about", dir.file("none.8bf"), "--dialog", dir.file("ok.txt")},
         1,
         "none.8bf"},
        {"unreadable folder", {"list", dir.file("none")}, 1, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        if (c.exitCode == 1) {
            EXPECT_EQ(lineCount(run.err), 1) << run.err;
        }
        EXPECT_FALSE(std::ifstream(out).good()) << "no output after a failure";
    }
}

TEST_F(Tintora, AppliesInTheRequestedModeAndWritesTheOutputFormat) {
    const std::string in = input(hostapi::kModeRGB8, "in.png", 1);
    const host::Image original = load(in);
    struct Case {
        const char* mode;
        const char* out;
        int expectedMode;
    } cases[] = {
        {"rgb8", "o1.png", hostapi::kModeRGB8},     {"rgb16", "o2.tif", hostapi::kModeRGB16},
        {"gray16", "o3.tif", hostapi::kModeGray16}, {"4", "o4.tif", hostapi::kModeCMYK8},
        {"lab16", "o5.tif", hostapi::kModeLab16},   {"cmyk8", "o6.png", hostapi::kModeRGB8},
        {"9", "o7.jpg", hostapi::kModeRGB8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ProgramRun run =
            runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file(c.out), "--mode", c.mode});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        host::Image out = load(dir.file(c.out));
        EXPECT_EQ(out.mode, c.expectedMode);
        EXPECT_EQ(out.width, original.width);
    }
    // The copy keeps an 8-bit RGB image and its alpha plane exactly.
    EXPECT_EQ(load(dir.file("o1.png")).pixels, original.pixels);
}

TEST_F(Tintora, RecordedParametersReplayThroughParamsAndPresets) {
    const std::string in = input();
    ProgramRun first = runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("a.png"), "--params",
                                   "tstqop=invert tile=16,4", "--record", dir.file("rec.zan")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::ifstream recorded(dir.file("rec.zan"), std::ios::binary);
    std::string blob((std::istreambuf_iterator<char>(recorded)), {});
    EXPECT_EQ(blob, "tstqop=invert tile=16,4");

    ProgramRun replay =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("b.png"), "--params", blob});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    ProgramRun preset = runProgram(
        {"apply", RAW_TEST_PLUGIN, in, dir.file("c.png"), "--preset", dir.file("rec.zan")});
    ASSERT_EQ(preset.exitCode, 0) << preset.err;
    const host::Image a = load(dir.file("a.png"));
    EXPECT_NE(a.pixels, load(in).pixels);
    EXPECT_EQ(load(dir.file("b.png")).pixels, a.pixels);
    EXPECT_EQ(load(dir.file("c.png")).pixels, a.pixels);

    // Another filter's parameters reach the plug-in, which ignores them; the host warns.
    ProgramRun foreign =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("d.png"), "--params", "157qop=invert"});
    ASSERT_EQ(foreign.exitCode, 0) << foreign.err;
    EXPECT_NE(foreign.err.find("warning"), std::string::npos);
    EXPECT_EQ(load(dir.file("d.png")).pixels, load(in).pixels);

    // With an old handle suite the plug-in runs, but its text cannot be handed over.
    ProgramRun old =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("e.png"), "--params", "tstqop=invert",
                    "--old-handle-suite", "--record", dir.file("e.zan")});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_NE(old.err.find("recorded no parameters"), std::string::npos) << old.err;
    EXPECT_EQ(load(dir.file("e.png")).pixels, a.pixels);
}

TEST_F(Tintora, SelectionAndTraceShowWhatWasDelivered) {
    const std::string in = input(hostapi::kModeGray8);
    ProgramRun run =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("o.png"), "--params", "tstqop=invert",
                    "--rect", "10,5,30,25", "--trace", dir.file("trace.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> trace = readLines(dir.file("trace.txt"));
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "deliver in 10,5,30,25 out 10,5,30,25 mask 0,0,0,0 planes 0-0 rate 65536"),
              trace.end());
    const host::Image before = load(in), after = load(dir.file("o.png"));
    EXPECT_EQ(after.sample(9, 5, 0), before.sample(9, 5, 0));
    EXPECT_EQ(after.sample(10, 5, 0), 255 - before.sample(10, 5, 0));
    EXPECT_EQ(after.sample(29, 24, 0), 255 - before.sample(29, 24, 0));
    EXPECT_EQ(after.sample(30, 24, 0), before.sample(30, 24, 0));
}

TEST_F(Tintora, TimeIsReportedOnOneLineOfStandardError) {
    const std::string in = input();
    ProgramRun run = runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("o.png"), "--time"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::regex_match(run.err, std::regex("tintora: filter time [0-9]+\\.[0-9]{3} s\n")))
        << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(Tintora, ListsPluginsFromTheirPipl) {
    std::string copy = "cp '" + std::string(RAW_TEST_PLUGIN) + "' '" + dir.file("Raw.8bf") + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    ProgramRun run = runProgram({"list", dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Raw Test...\tHost tests\t'qtst'\t" + dir.file("Raw.8bf") + "\n");

    writeText(dir.file("Broken.8bf"), "text");
    run = runProgram({"list", dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineCount(run.out), 1);
    EXPECT_NE(run.err.find("Broken.8bf"), std::string::npos);
}
