// Damaged and hostile files around a real plug-in run by the host program, and a second
// process writing settings while it runs: each run ends in time, and nothing is lost.
#include "host/HostTestSupport.h"
#include "host/ImageFile.h"
#include "host/ImageFixtures.h"
#include "platform/Registry.h"
#include "support/Bounded.h"
#include "support/ChildProcess.h"
#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace reg = platform::registry;

namespace {

// The most memory this test program may have held for a run's peak, which the kernel counts from
// the starting program's, to tell a run of hundreds of megabytes.
constexpr uint64_t kMostOwnPeak = uint64_t(192) << 20;

// The user key every plug-in keeps its settings in, below its root.
const std::vector<std::string> kSettingsKey = {"Software", "Zanovia", "Tintora2_PS_Std"};

// Sets one value of the settings key; closing the key writes it under the store's lock.
bool setSetting(const std::string& name, const std::string& data) {
    reg::Key key = reg::root(reg::Root::currentUser);
    for (const std::string& part : kSettingsKey) {
        reg::Key next = nullptr;
        if (reg::createKey(key, part, next) != reg::Status::ok) return false;
        if (!reg::isRoot(key)) reg::closeKey(key);
        key = next;
    }
    const bool set = reg::setValue(key, name, data) == reg::Status::ok;
    return reg::closeKey(key) == reg::Status::ok && set;
}

std::string setting(const std::string& name) {
    reg::Key key = reg::root(reg::Root::currentUser);
    std::string data = "(missing)";
    for (const std::string& part : kSettingsKey) {
        reg::Key next = nullptr;
        if (reg::openKey(key, part, false, next) != reg::Status::ok) return data;
        if (!reg::isRoot(key)) reg::closeKey(key);
        key = next;
    }
    reg::queryValue(key, name, data);
    reg::closeKey(key);
    return data;
}

// The child side: a copy of this program that adds `count` values, one every 0.15 s.
const int childHook = [] {
    const char* action = std::getenv("TINTORA_TEST_CHILD");
    if (action == nullptr || std::string(action) != "add-settings") return 0;
    const int count = std::atoi(std::getenv("TINTORA_TEST_ARG"));
    for (int i = 0; i < count; ++i) {
        if (!setSetting("writer" + std::to_string(i), std::to_string(i))) {
            std::cerr << "writer: setting writer" << i << " failed: " << std::strerror(errno)
                      << std::endl;
            std::_Exit(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::cout << "added" << std::flush;
    std::_Exit(0);
}();

class HostileFiles : public testing::Test {
protected:
    testsupport::RegistryDir dir;
    const std::string plugin = dir.file("Holvane.8bf");
    const std::string stateFile = dir.file("Holvane.cfg");

    void SetUp() override {
        std::filesystem::copy_file(std::string(FILTER_PLUGIN_DIR) + "/Holvane.8bf", plugin);
        std::string error;
        ASSERT_TRUE(host::writeImage(dir.file("in.png"),
                                     hosttest::patternImage(hostapi::kModeRGB8, 48, 32), error));
    }

    // One headless run of Holvane, bounded in time.
    hosttest::ProgramRun run(double seconds = 60) {
        return hosttest::runProgram(
            {"apply", plugin, dir.file("in.png"), dir.file("out.png"), "--params", "937q"},
            seconds);
    }
};

TEST_F(HostileFiles, ANamedPipeAsStateFileIsLeftAloneAndTheFilterRuns) {
    ASSERT_EQ(::mkfifo(stateFile.c_str(), 0644), 0);
    const hosttest::ProgramRun r = run(30);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::lstat(stateFile.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(stateFile + ".damaged"));
}

TEST_F(HostileFiles, AStateFileThatDoesNotReadBackWholeIsKeptAside) {
    ASSERT_EQ(run().exitCode, 0);
    const std::string written = testsupport::readText(stateFile);
    ASSERT_NE(written.find(" Parameter0 \"\""), std::string::npos) << written;
    // A state file as written reads back whole: nothing is kept aside.
    ASSERT_EQ(run().exitCode, 0);
    EXPECT_EQ(testsupport::readText(stateFile), written);
    EXPECT_FALSE(std::filesystem::exists(stateFile + ".damaged"));

    // Slot 1 holds a blob whose own text names Parameter0, and one byte of the first name is
    // changed: the reader finds Parameter0 inside slot 1's text.
    const std::string damaged =
        " Paramoter0 \"937q Parameter0 55  Parameter1 12 \"  Parameter1 \"937q Parameter0 66 \" "
        " Parameter2 \"\"  Parameter3 \"\"  Parameter4 \"warm\"  Parameter5 \"cool\" "
        " Parameter6 \"available\"  Parameter7 \"available\"  resetScripting \"937q\" ";
    testsupport::writeText(stateFile, damaged);
    const hosttest::ProgramRun r = run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::readText(stateFile + ".damaged"), damaged);
    EXPECT_NE(testsupport::readText(stateFile), damaged);

    // A state file that is a link: the link is replaced, never what it points to.
    testsupport::writeText(dir.file("victim"), "precious");
    std::filesystem::remove(stateFile);
    std::filesystem::create_symlink(dir.file("victim"), stateFile);
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(testsupport::readText(dir.file("victim")), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(stateFile));
}

TEST_F(HostileFiles, SettingsWrittenByAnotherProcessDuringRunsAreAllKept) {
    ASSERT_TRUE(setSetting("defaultpreview", "2"));
    ASSERT_TRUE(setSetting("fromBefore", "kept"));
    const int count = 40;
    testsupport::TempDir programDir;
    const std::string program = testsupport::copyOfThisProgram(programDir.path());
    std::atomic<bool> done{false};
    testsupport::ChildResult writer;
    std::thread child([&] {
        writer = testsupport::runChild(
            program,
            {"TINTORA_TEST_CHILD=add-settings", "TINTORA_TEST_ARG=" + std::to_string(count)}, 120);
        done = true;
    });
    // At least two runs, however slowly the machine runs them: each run reads the settings
    // while the writer writes them, and must leave what the writer wrote as it is.
    int runs = 0;
    while (!done || runs < 2) {
        const hosttest::ProgramRun r = run();
        EXPECT_FALSE(r.timedOut) << "run " << runs;
        EXPECT_EQ(r.exitCode, 0) << "run " << runs << ": " << r.err;
        ++runs;
    }
    child.join();
    EXPECT_FALSE(writer.timedOut);
    EXPECT_EQ(writer.exitCode, 0);
    EXPECT_EQ(writer.out, "added");
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(setting("writer" + std::to_string(i)), std::to_string(i))
            << i << " after " << runs << " runs, in the store:\n"
            << testsupport::readText(dir.file("current_user.registry"));
    }
    EXPECT_EQ(setting("defaultpreview"), "2");
    EXPECT_EQ(setting("fromBefore"), "kept");
}

TEST_F(HostileFiles, TheGoodPluginOfAFolderIsListedBesideATruncatedOne) {
    const std::string whole = testsupport::readText(plugin);
    testsupport::writeText(dir.file("Cut.8bf"), whole.substr(0, whole.size() / 2));
    const hosttest::ProgramRun list = hosttest::runProgram({"list", dir.path()}, 30);
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.out, "Holvane...\tzan Tintora 2.0: stylizing filters\t'q739'\t" + plugin + "\n");
    EXPECT_NE(list.err.find(dir.file("Cut.8bf") + ": not a plug-in: the file is cut short"),
              std::string::npos)
        << list.err;
    const hosttest::ProgramRun apply = hosttest::runProgram(
        {"apply", dir.file("Cut.8bf"), dir.file("in.png"), dir.file("out.png")}, 30);
    EXPECT_EQ(apply.exitCode, 1);
    EXPECT_NE(apply.err.find("not a plug-in"), std::string::npos) << apply.err;
}

// Images whose few kilobytes declare hundreds of megabytes, or samples the host cannot
// present: the program refuses each in one line that names the limit, before it takes memory
// for the pixels.
TEST_F(HostileFiles, ImagesBeyondTheLimitsAreRefusedFromTheirHeaders) {
    hosttest::RawTiff tiff;
    tiff.width = tiff.height = 16;
    tiff.compression = COMPRESSION_ZSTD;
    tiff.tiled = true;
    tiff.write(dir.file("tile.tif"));
    std::string tile = testsupport::readText(dir.file("tile.tif"));
    // One pixel in a tile declared 128 MB.
    hosttest::setTiffTags(tile, {{TIFFTAG_IMAGEWIDTH, 1},
                                 {TIFFTAG_IMAGELENGTH, 1},
                                 {TIFFTAG_TILEWIDTH, 8192},
                                 {TIFFTAG_TILELENGTH, 16384}});
    tile.resize(16 * 1024);
    testsupport::writeText(dir.file("tile.tif"), tile);
    // 120 kB that a decoder holds as 123 MB before the first row.
    testsupport::writeText(dir.file("wide.jpg"), hosttest::progressiveJpeg(60000, 1024));
    hosttest::writeBlackPng(dir.file("wide.png"), 40000, 1600);
    hosttest::writeBlackPng(dir.file("big.png"), 30000, 2000);
    hosttest::RawTiff lab;
    lab.samples = 3;
    lab.bits = 16;
    lab.photometric = PHOTOMETRIC_CIELAB;
    lab.extraTags = [](TIFF* t) { TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP); };
    lab.write(dir.file("float-lab.tif"));
    struct Case {
        const char* file;
        const char* maxPixels;
        std::string says;
    } cases[] = {
        {"tile.tif", "1",
         "the tile size 8192 x 16384 is larger than the 1 x 1 image needs (at most the image "
         "rounded up to 16 pixels a side, or 512 x 512)"},
        {"wide.jpg", "1000000000",
         "the image is 60000 x 1024 pixels, more than 32767 pixels a side"},
        {"wide.png", "1000000000",
         "the image is 40000 x 1600 pixels, more than 32767 pixels a side"},
        {"big.png", "1000000",
         "the image is 30000 x 2000 pixels, more than the limit of 1000000 (see --max-pixels)"},
        {"float-lab.tif", "1000000000",
         "the sample format is floating-point; only unsigned integer samples are supported"},
    };
    const hosttest::ProgramRun normal = run();
    ASSERT_EQ(normal.exitCode, 0) << normal.err;
    // Below this, the runs' peaks are this process's own, not theirs.
    ASSERT_LT(hosttest::ownPeakBytes(), kMostOwnPeak);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const hosttest::ProgramRun r =
            hosttest::runProgram({"apply", plugin, dir.file(c.file), dir.file("refused.png"),
                                  "--params", "937q", "--max-pixels", c.maxPixels},
                                 60);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "tintora: " + dir.file(c.file) + ": " + c.says + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("refused.png")));
        // Refused within what a run over a small image takes, give or take a few megabytes.
        EXPECT_LT(r.peakBytes, normal.peakBytes + (uint64_t(16) << 20))
            << r.peakBytes << " bytes against " << normal.peakBytes;
    }
}

// The about box's screenshot is made in a scratch folder of its own: a signal that ends the
// program meanwhile removes it with the temporaries.
TEST_F(HostileFiles, AnAboutBoxCutShortLeavesNoScratchFolder) {
    const std::string scratch = dir.file("tmp");
    std::filesystem::create_directory(scratch);
    const EnvironmentValue temporaries("TMPDIR", scratch.c_str());
    const auto scratchFolders = [&] {
        int n = 0;
        for (const std::string& name : testsupport::filesIn(scratch))
            n += name.rfind("tintora-about-", 0) == 0;
        return n;
    };
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
        const std::string base = hosttest::programOutputBase();
        const pid_t pid = hosttest::startProgram(
            {"about", plugin, "--screenshot", dir.file("about.png")}, base + ".out", base + ".err");
        ASSERT_NE(pid, 0);
        siginfo_t info = {};
        const auto running = [&] {
            return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == 0;
        };
        while (scratchFolders() == 0 && running())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        caught = running();
        if (caught) ::kill(pid, SIGTERM);
        const hosttest::ProgramRun r =
            hosttest::waitForProgram(pid, base + ".out", base + ".err", 60);
        if (caught) {
            EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err;
            EXPECT_EQ(scratchFolders(), 0);
            EXPECT_FALSE(std::filesystem::exists(dir.file("about.png")));
        }
        std::filesystem::remove(dir.file("about.png"));
    }
    EXPECT_TRUE(caught) << "no run was caught while its scratch folder stood";
}

// Text is of no use to the host: however much a PNG's compressed text chunks inflate to, reading
// the image costs no more than reading one without them.
TEST_F(HostileFiles, APngsTextIsPassedOverUnread) {
    // Written in a child: a run's peak counts the memory of the process that starts it.
    ASSERT_TRUE(testsupport::finishesWithin(60, [&] {
        hosttest::writeBlackPng(dir.file("talkative.png"), 48, 32, 40, 7000000); // 280 MB of text
        hosttest::writeBlackPng(dir.file("quiet.png"), 48, 32);
    }));
    hosttest::ProgramRun runs[2];
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "quiet.png" : "talkative.png";
        runs[i] = hosttest::runProgram(
            {"apply", plugin, dir.file(name), dir.file("out.png"), "--params", "937q"}, 60);
        ASSERT_EQ(runs[i].exitCode, 0) << name << ": " << runs[i].err;
    }
    ASSERT_LT(hosttest::ownPeakBytes(), kMostOwnPeak);
    EXPECT_LT(runs[1].peakBytes, runs[0].peakBytes + (uint64_t(16) << 20))
        << runs[1].peakBytes << " bytes against " << runs[0].peakBytes;
}

// 27000 x 27000 RGB, 2.19 GB of pixels: more than a PNG file of this program holds. The run
// takes a minute and that memory: disabled in the program, registered under the label "slow".
TEST_F(HostileFiles, DISABLED_AnOutputFormatTooSmallForTheImageIsKnownBeforeFiltering) {
    const std::string in = dir.file("big.tif");
    {
        TIFF* t = TIFFOpen(in.c_str(), "w");
        ASSERT_NE(t, nullptr);
        const uint32_t side = 27000, rows = 256;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
        const std::vector<uint8_t> strip(std::size_t(side) * 3 * rows, 128);
        for (uint32_t s = 0; s * rows < side; ++s) {
            const uint32_t n = std::min(rows, side - s * rows);
            ASSERT_GE(TIFFWriteEncodedStrip(t, s, const_cast<uint8_t*>(strip.data()),
                                            tmsize_t(n) * side * 3),
                      0);
        }
        TIFFClose(t);
    }
    const hosttest::ProgramRun r =
        hosttest::runProgram({"apply", plugin, in, dir.file("out.png"), "--params", "937q",
                              "--trace", dir.file("trace.txt")},
                             600);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("a PNG file of this program holds at most 2 GiB of pixels"),
              std::string::npos)
        << r.err;
    // Refused before the plug-in was called at all.
    EXPECT_FALSE(std::filesystem::exists(dir.file("trace.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

} // namespace
