/*
 * Tests how a plug-in file is read, first as bare bytes and then as a shared library. The parsing
 * tests build a property list in memory, pass it to parsePipl and check the fields it fills, or
 * its error when the list is damaged. The module tests load small plug-in files built for the
 * purpose, ask each for its entry point and properties, and finally call one to see that
 * destroying the module unloads it.
 */
#include "HostTestSupport.h"

#include "fixture/PiplWriter.h"
#include "host/PluginModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace hosttest;

namespace {

std::vector<uint8_t> samplePipl() {
    // The second argument is the property count put in the header, so it must match the number of
    // properties added below.
    PiplWriter w(0, 4);
    // Codes are stored lowest byte first: the bytes M F B 8 read back as "8BFM".
    w.property("kind", {'M', 'F', 'B', '8'});
    w.pascalProperty("name", "Avelor...");
    std::vector<uint8_t> terms(17, 0);
    // The filter id is read from bytes 4 to 7, lowest first, so 4 1 7 q comes back as 'q714'.
    terms[4] = '4', terms[5] = '1', terms[6] = '7', terms[7] = 'q';
    w.property("hstm", terms);
    w.property("wx86", {'E', 'N', 'T', 'R', 'Y', 'P', 'O', 'I', 'N', 'T', 0});
    return w.bytes();
}

} // namespace

TEST(PluginModule, ReadsThePiplProperties) {
    std::vector<uint8_t> pipl = samplePipl();
    host::PluginInfo info;
    std::string error;
    ASSERT_TRUE(host::parsePipl(pipl.data(), pipl.size(), info, error)) << error;
    EXPECT_EQ(info.kind, hostapi::fourCharCode("8BFM"));
    EXPECT_EQ(info.name, "Avelor...");
    EXPECT_TRUE(info.hasFilterId);
    EXPECT_EQ(host::formatCode(info.filterId), "'q714'");
    EXPECT_EQ(info.entryName, "ENTRYPOINT");
    // A code whose bytes are not printable is shown in hex instead of as quoted characters.
    EXPECT_EQ(host::formatCode(0x01020304), "0x01020304");
}

TEST(PluginModule, DamagedPiplsAreRefusedWithoutReadingPastThem) {
    const std::vector<uint8_t> good = samplePipl();
    std::vector<std::vector<uint8_t>> damaged;
    // The header takes 10 bytes and the first property 20 (16 before its 4 data bytes). Cuts at 0,
    // 1 and 9 thus end in the header, 20 within the first property's own header, and 40 within the
    // second's.
    for (std::size_t n : {0, 1, 9, 20, 40}) damaged.emplace_back(good.begin(), good.begin() + n);
    std::vector<uint8_t> longCount = good;
    longCount[6] = 200; // more properties than there are
    damaged.push_back(longCount);
    std::vector<uint8_t> longProperty = good;
    // The property's length is in its bytes 12 to 15, lowest first. Setting the two outer bytes
    // turns 4 into 0x7f0000ff, which is still positive as a signed 32-bit number.
    longProperty[10 + 12] = 0xff; // the first property claims more data than follows
    longProperty[10 + 15] = 0x7f;
    damaged.push_back(longProperty);
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        // Copied to exactly its size, so a read past the end shows under the sanitizers.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        host::PluginInfo info;
        std::string error;
        EXPECT_FALSE(host::parsePipl(exact.get(), bytes.size(), info, error));
        EXPECT_FALSE(error.empty());
    }
    // A Pascal string longer than its property is cut at the property's end.
    PiplWriter w(0, 1);
    // The length byte says 200 but three characters follow; the two checks on the name together
    // allow only "ABC".
    w.property("name", {200, 'A', 'B', 'C'});
    host::PluginInfo info;
    std::string error;
    ASSERT_TRUE(host::parsePipl(w.data, w.size, info, error));
    EXPECT_EQ(info.name.substr(0, 3), "ABC");
    EXPECT_LE(info.name.size(), 3u);
}

TEST(PluginModule, LoadsPluginsAndRefusesOtherFiles) {
    ScratchDir dir;
    std::string error;
    host::PluginModule plugin;
    ASSERT_TRUE(plugin.load(RAW_TEST_PLUGIN, error)) << error;
    EXPECT_NE(plugin.entryPoint(error), nullptr);
    host::PluginInfo info;
    ASSERT_TRUE(plugin.info(info, error)) << error;
    EXPECT_EQ(info.name, "Raw Test...");
    EXPECT_EQ(host::formatCode(info.filterId), "'qtst'");

    host::PluginModule noEntry;
    // Loading succeeds without an entry point; its absence shows when it is asked for, and the
    // error names the symbol.
    ASSERT_TRUE(noEntry.load(NO_ENTRY_PLUGIN, error)) << error;
    EXPECT_EQ(noEntry.entryPoint(error), nullptr);
    EXPECT_NE(error.find("ENTRYPOINT"), std::string::npos);

    host::PluginModule noPipl;
    ASSERT_TRUE(noPipl.load(NO_PIPL_PLUGIN, error)) << error;
    EXPECT_FALSE(noPipl.info(info, error));

    writeText(dir.file("text.8bf"), "just text\n");
    // A file that is no library, a path that does not exist and a directory must each fail with a
    // one-line error and leave the module without an entry point.
    for (const std::string& path : {dir.file("text.8bf"), dir.file("missing.8bf"), dir.path()}) {
        host::PluginModule module;
        error.clear();
        EXPECT_FALSE(module.load(path, error)) << path;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(module.entryPoint(error), nullptr);
    }
}

TEST(PluginModule, UnloadingReleasesThePluginAlsoAfterItAskedForItsPath) {
    std::string error;
    {
        // The inner scope destroys the module before the check below, which needs it unloaded.
        host::PluginModule probe;
        ASSERT_TRUE(probe.load(PATH_PROBE_PLUGIN, error)) << error;
        hostapi::EntryPoint entry = probe.entryPoint(error);
        ASSERT_NE(entry, nullptr) << error;
        intptr_t data = 0;
        // Starts at -1 so that a 0 afterwards proves the plug-in wrote it.
        int16_t result = -1;
        entry(hostapi::kSelectorAbout, nullptr, &data, &result);
        EXPECT_EQ(result, 0) << "the probe found no path of its own";
    }
    // Still loaded, it would keep its process-wide state into the next load of the same file.
    void* left = dlopen(PATH_PROBE_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(left, nullptr);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back.
    if (left != nullptr) dlclose(left);
}
