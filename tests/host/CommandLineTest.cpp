#include "HostTestSupport.h"

#include "host/ImageFile.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace hosttest;

namespace {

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
        std::string says;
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
         2,
         "the parameters begin with 157q, the filter ID of 'q751'"},
        {"missing preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("none.zan")},
         1,
         "none.zan"},
        {"both parameter sources",
         {"apply", RAW_TEST_PLUGIN, in, out, "--params", "tstq", "--preset", dir.file("short.zan")},
         2,
         "exclude"},
        {"bad rectangle", {"apply", RAW_TEST_PLUGIN, in, out, "--rect", "5,5,2,9"}, 2, "--rect"},
        {"rectangle of three values",
         {"apply", RAW_TEST_PLUGIN, in, out, "--rect", "1,2,3"},
         2,
         "--rect 1,2,3: four values are needed, L,T,R,B (this has 3)"},
        {"rectangle with a comma after its four values",
         {"apply", RAW_TEST_PLUGIN, in, out, "--rect", "1,2,3,4,"},
         2,
         "--rect 1,2,3,4,: four values are needed"},
        {"--dialog that took IN as its script",
         {"apply", RAW_TEST_PLUGIN, "--dialog", in, out},
         2,
         "apply needs PLUGIN IN OUT (see tintora apply --help); --dialog took " + in +
             " as its script"},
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
         "none.txt: No such file or directory (cannot read a dialog script)"},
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
        {"unreadable folder",
         {"list", dir.file("none")},
         1,
         dir.file("none") + ": " + std::strerror(ENOENT) + " (cannot read the plug-in folder)"},
        {"unknown option of list", {"list", "--frob"}, 2, "unknown option --frob"},
        {"two folders to list", {"list", dir.path(), dir.path()}, 2, "at most one folder"},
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

TEST_F(Tintora, AnEmptyFileNameIsRefused) {
    // As a script's unset variable gives it: --preset "$P".
    const std::string in = input(), out = dir.file("out.png");
    writeText(dir.file("ok.txt"), "key Enter\n");
    const std::string script = dir.file("ok.txt");
    const struct {
        const char* option;
        std::vector<std::string> args;
    } cases[] = {
        {"--preset", {"apply", RAW_TEST_PLUGIN, in, out, "--preset", ""}},
        {"--record", {"apply", RAW_TEST_PLUGIN, in, out, "--record", ""}},
        {"--trace", {"apply", RAW_TEST_PLUGIN, in, out, "--trace", ""}},
        {"--dialog", {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", ""}},
        {"--screenshots",
         {"apply", RAW_TEST_PLUGIN, in, out, "--dialog", script, "--screenshots", ""}},
        {"--screenshot", {"about", RAW_TEST_PLUGIN, "--screenshot", ""}},
        {"--dialog", {"about", RAW_TEST_PLUGIN, "--dialog", ""}},
        {"--screenshots", {"about", RAW_TEST_PLUGIN, "--dialog", script, "--screenshots", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.option);
        const ProgramRun run = runProgram(c.args, 20);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err, "tintora: " + std::string(c.option) + ": the file name is empty\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(Tintora, ProblemsAreSaidInTheUsersTerms) {
    const std::string in = input();
    const std::string png = readText(in);
    writeText(dir.file("cut.png"), png.substr(0, png.size() / 2));
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe.zan").c_str(), 0644), 0);
    const std::string out = dir.file("out.png");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {"folder as input",
         {"apply", RAW_TEST_PLUGIN, dir.file("folder"), out},
         1,
         dir.file("folder") + ": is a folder, not an image file"},
        {"named pipe as input",
         {"apply", RAW_TEST_PLUGIN, dir.file("pipe.png"), out},
         1,
         dir.file("pipe.png") + ": is a named pipe, not an image file"},
        {"folder as preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("folder")},
         1,
         dir.file("folder") + ": is a folder, not a preset file"},
        {"named pipe as preset",
         {"apply", RAW_TEST_PLUGIN, in, out, "--preset", dir.file("pipe.zan")},
         1,
         dir.file("pipe.zan") + ": is a named pipe, not a preset file"},
        {"cut PNG",
         {"apply", RAW_TEST_PLUGIN, dir.file("cut.png"), out},
         1,
         "the file ends before the image does (it is cut short or damaged)"},
        {"more pixels than allowed",
         {"apply", RAW_TEST_PLUGIN, in, out, "--max-pixels", "2399"},
         1,
         "the image is 60 x 40 pixels, more than the limit of 2399 (see --max-pixels)"},
        {"bad pixel limit",
         {"apply", RAW_TEST_PLUGIN, in, out, "--max-pixels", "many"},
         2,
         "--max-pixels: expected a whole number of pixels above 0"},
        {"no buffer suite",
         {"apply", RAW_TEST_PLUGIN, in, out, "--buffer-suite", "none"},
         1,
         "the plug-in needs the host's buffer suite (version 2) for its pixel memory, and this "
         "host offers none (-108)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = runProgram(c.args, 20);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    ProgramRun run = runProgram({"apply", RAW_TEST_PLUGIN, in, out, "--max-pixels", "2400"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(Tintora, EachCommandHasItsOwnHelp) {
    for (const char* help : {"--help", "-h"}) {
        ProgramRun apply = runProgram({"apply", help});
        EXPECT_EQ(apply.exitCode, 0);
        EXPECT_EQ(apply.out.rfind("usage: tintora apply PLUGIN IN OUT", 0), 0u) << apply.out;
        EXPECT_NE(apply.out.find("--max-pixels N"), std::string::npos);
        EXPECT_EQ(apply.err, "");
        // Also after other arguments.
        EXPECT_EQ(runProgram({"apply", RAW_TEST_PLUGIN, help}).out, apply.out);
        ProgramRun list = runProgram({"list", help});
        EXPECT_EQ(list.exitCode, 0);
        EXPECT_EQ(list.out, "usage: tintora list [PLUGIN_DIR]\n");
        EXPECT_EQ(runProgram({"list", dir.file("none"), help}).out, list.out);
        ProgramRun about = runProgram({"about", help});
        EXPECT_EQ(about.out.rfind("usage: tintora about PLUGIN [--screenshot FILE", 0), 0u)
            << about.out;
    }
    ProgramRun unknown = runProgram({"apply", RAW_TEST_PLUGIN, "--frob"});
    EXPECT_NE(unknown.err.find("(see tintora apply --help)"), std::string::npos);
}

TEST_F(Tintora, RecordedParametersNeverGoThroughALink) {
    writeText(dir.file("victim"), "precious");
    std::filesystem::create_symlink(dir.file("victim"), dir.file("rec.zan"));
    ProgramRun run = runProgram({"apply", RAW_TEST_PLUGIN, input(), dir.file("out.png"), "--params",
                                 testBlob("op=invert"), "--record", dir.file("rec.zan"), "--trace",
                                 dir.file("victim2")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readText(dir.file("victim")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("rec.zan")));
    EXPECT_EQ(readText(dir.file("rec.zan")), testBlob("op=invert"));
    EXPECT_NE(readText(dir.file("victim2")).find("call finish"), std::string::npos);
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

    // Another filter's parameters, which the plug-in would pass over, are refused as a foreign
    // preset is.
    ProgramRun foreign =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("d.png"), "--params", "157qop=invert"});
    EXPECT_EQ(foreign.exitCode, 2);
    EXPECT_EQ(foreign.err, "tintora: --params: the parameters begin with 157q, the filter ID of "
                           "'q751'; this plug-in is 'qtst', whose parameters begin with tstq\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.png")));

    // With an old handle suite the plug-in runs, but its text cannot be handed over: the run
    // fails, and neither output is written.
    ProgramRun old =
        runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("e.png"), "--params", "tstqop=invert",
                    "--old-handle-suite", "--record", dir.file("e.zan")});
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_NE(old.err.find("recorded no parameters"), std::string::npos) << old.err;
    const std::set<std::string> left = testsupport::filesIn(dir.path());
    EXPECT_EQ(left.count("e.png") + left.count("e.zan"), 0u);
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
    // R and B are exclusive; a rectangle that reaches past the image is filtered where it
    // covers it, and said.
    run = runProgram({"apply", RAW_TEST_PLUGIN, in, dir.file("p.png"), "--params", "tstqop=invert",
                      "--rect", "50,30,100,100"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "tintora: warning: --rect 50,30,100,100 reaches past the 60 x 40 image; "
                       "only 50,30,60,40 is filtered\n");
    const host::Image clipped = load(dir.file("p.png"));
    EXPECT_EQ(clipped.sample(49, 39, 0), before.sample(49, 39, 0));
    EXPECT_EQ(clipped.sample(50, 30, 0), 255 - before.sample(50, 30, 0));
    EXPECT_EQ(clipped.sample(59, 39, 0), 255 - before.sample(59, 39, 0));
}

TEST_F(Tintora, ANameWithControlCharactersStaysOneLineInEveryMessage) {
    const std::string in = input(), out = dir.file("out.png");
    const std::string script = dir.file("scr\nipt.txt");
    writeText(script, "key Enter\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"a missing input with a newline",
         {"apply", RAW_TEST_PLUGIN, dir.file("new\nline.png"), out},
         "tintora: " + dir.path() + "/new\\nline.png: " + std::strerror(ENOENT) + "\n"},
        {"a missing input whose name is no UTF-8 and holds the 8-bit escape",
         {"apply", RAW_TEST_PLUGIN, dir.file("L\xe9on\x9b[2J.png"), out},
         "tintora: " + dir.path() + "/L\\351on\\233[2J.png: " + std::strerror(ENOENT) + "\n"},
        {"a record in a missing folder with a tab and a bell",
         {"apply", RAW_TEST_PLUGIN, in, out, "--record", dir.file("t\tb\a/rec.txt")},
         "tintora: " + dir.path() + "/t\\tb\\007/rec.txt: no folder " + dir.path() +
             "/t\\tb\\007 (" + std::strerror(ENOENT) + ") (--record; left as it is)\n"},
        {"the steps left in a script with a newline",
         {"apply", SLOW_WRITER_PLUGIN, in, out, "--dialog", script},
         "tintora: warning: " + dir.path() +
             "/scr\\nipt.txt: the steps from line 1 on were not "
             "needed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.args, 30);
        EXPECT_EQ(run.err, c.line);
    }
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

TEST_F(Tintora, ATruncatedPluginIsOneLineAndTheRestStillLists) {
    // The first half of a real plug-in file: its segments end past its end.
    const std::string whole = readText(RAW_TEST_PLUGIN);
    writeText(dir.file("Cut.8bf"), whole.substr(0, whole.size() / 2));
    writeText(dir.file("Raw.8bf"), whole);
    ProgramRun list = runProgram({"list", dir.path()}, 20);
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.out, "Raw Test...\tHost tests\t'qtst'\t" + dir.file("Raw.8bf") + "\n");
    EXPECT_EQ(list.err.rfind("tintora: " + dir.file("Cut.8bf") +
                                 ": not a plug-in: the file is cut short or damaged: its segment ",
                             0),
              0u)
        << list.err;
    EXPECT_EQ(lineCount(list.err), 1);

    const std::string out = dir.file("out.png");
    ProgramRun apply = runProgram({"apply", dir.file("Cut.8bf"), input(), out}, 20);
    EXPECT_EQ(apply.exitCode, 1);
    EXPECT_EQ(apply.err.rfind("tintora: " + dir.file("Cut.8bf") + ": not a plug-in: ", 0), 0u)
        << apply.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}
