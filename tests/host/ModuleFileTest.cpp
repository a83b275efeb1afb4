/*
 * Checks that a plug-in's resources can be read straight from its ELF file and that broken files
 * are refused with a fitting reason. The tests share RAW_TEST_PLUGIN as their sound file: one
 * compares what the file gives with what the loaded module gives, one damages copies of its bytes
 * at chosen places, and one cuts it at many lengths. Resources are asked for once reading or
 * parsing has succeeded.
 */
#include "HostTestSupport.h"

#include "host/ModuleFile.h"
#include "host/PluginModule.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstring>

using namespace hosttest;

namespace {

std::vector<uint8_t> bytesOf(const std::string& path) {
    const std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// memcpy allows an unaligned offset. No bound is checked, so at + sizeof value must lie within
// bytes.
template <class T> void patch(std::vector<uint8_t>& bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

TEST(ModuleFile, ReadsTheResourceTableWithoutLoading) {
    host::ModuleFile file;
    std::string error;
    ASSERT_TRUE(file.read(RAW_TEST_PLUGIN, error)) << error;
    std::vector<host::ModuleFile::Resource> resources;
    ASSERT_TRUE(file.resources(resources, error)) << error;
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type, "PIPL");
    EXPECT_EQ(resources[0].name, "16000");
    // The same bytes the loaded module answers.
    const platform::Resource* loaded =
        platform::findResource(testPlugin().resources(), "PIPL", "16000");
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(resources[0].data, std::vector<uint8_t>(loaded->data, loaded->data + loaded->size));

    host::PluginInfo info;
    ASSERT_TRUE(host::readPluginInfo(RAW_TEST_PLUGIN, info, error)) << error;
    EXPECT_EQ(info.name, "Raw Test...");
    EXPECT_EQ(host::formatCode(info.filterId), "'qtst'");
}

TEST(ModuleFile, DamagedModulesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> good = bytesOf(RAW_TEST_PLUGIN);
    ElfW(Ehdr) header;
    std::memcpy(&header, good.data(), sizeof header);
    // Changes a fresh copy of the header and bytes, so the damage of one case does not reach the
    // next.
    auto withHeader = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        ElfW(Ehdr) h = header;
        change(h);
        patch(bytes, 0, h);
        return bytes;
    };
    // The first loaded segment made to reach past the end of the file.
    std::vector<uint8_t> longSegment = good;
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
        ElfW(Phdr) p;
        std::memcpy(&p, good.data() + at, sizeof p);
        if (p.p_type != PT_LOAD) continue;
        // One byte more than the whole file is too long from whatever offset the segment starts
        // at. Both sizes are raised because ELF forbids a loaded segment whose file size exceeds
        // its memory size.
        p.p_filesz = p.p_memsz = good.size() + 1;
        patch(longSegment, at, p);
        break;
    }
    // Pairs damaged bytes with a part of the reason expected. XOR with 3 turns ELF class 1 into 2
    // and 2 into 1, so the class is wrong on 32-bit and 64-bit hosts alike. A section table
    // starting 8 bytes before the end has no room for even one header.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"text", {'t', 'e', 'x', 't'}, "no module file"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + sizeof header),
         "its program headers lie outside it"},
        {"first half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         "ends past the end of the file"},
        {"other class", withHeader([](ElfW(Ehdr) & h) { h.e_ident[EI_CLASS] ^= 3; }),
         "another kind of machine"},
        {"other machine", withHeader([](ElfW(Ehdr) & h) { h.e_machine ^= 1; }),
         "another kind of machine"},
        {"a program", withHeader([](ElfW(Ehdr) & h) { h.e_type = ET_EXEC; }), "no shared module"},
        {"headers far away", withHeader([](ElfW(Ehdr) & h) { h.e_phoff = ~0ull >> 1; }),
         "its program headers lie outside it"},
        {"many headers", withHeader([](ElfW(Ehdr) & h) { h.e_phnum = 0xffff; }),
         "its program headers lie outside it"},
        {"sections far away", withHeader([&](ElfW(Ehdr) & h) { h.e_shoff = good.size() - 8; }),
         "its section headers lie outside it"},
        {"long segment", longSegment, "its segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ModuleFile file;
        std::string error;
        EXPECT_FALSE(file.parse(c.bytes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ModuleFile, EveryCutOfAModuleIsRefusedOrReadWithinIt) {
    // Whatever part of a file is there, nothing outside it is read (the sanitizers watch). A cut
    // is refused as cut short (as no module file when even its ELF header is cut), unless it
    // keeps every byte the headers point at: then it gives the whole file's resources.
    const std::vector<uint8_t> good = bytesOf(RAW_TEST_PLUGIN);
    host::ModuleFile whole;
    std::string error;
    std::vector<host::ModuleFile::Resource> expected;
    ASSERT_TRUE(whole.parse(good, error) && whole.resources(expected, error)) << error;
    const std::string cutShort = "the file is cut short or damaged: ";
    // An odd step takes the cuts through varying alignments (0, 997, 1994 and on) without parsing
    // the file once for every byte.
    for (std::size_t cut = 0; cut < good.size(); cut += 997) {
        SCOPED_TRACE(cut);
        host::ModuleFile file;
        std::vector<host::ModuleFile::Resource> resources;
        // The cut gets a vector of its own, so a read past it leaves the allocation, where a
        // sanitizer can see it. The && keeps resources from being asked of a file that did not
        // parse.
        if (file.parse(std::vector<uint8_t>(good.begin(), good.begin() + cut), error) &&
            file.resources(resources, error)) {
            // Fatal, so that the loop below cannot index past a shorter list.
            ASSERT_EQ(resources.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(resources[i].type, expected[i].type);
                EXPECT_EQ(resources[i].name, expected[i].name);
                EXPECT_EQ(resources[i].data, expected[i].data);
            }
        } else if (cut < sizeof(ElfW(Ehdr))) {
            // With steps of 997 just the empty cut comes here, as an ELF header has at most 64
            // bytes.
            EXPECT_EQ(error, "no module file");
        } else {
            // Compares the common beginning and leaves the detail after it open.
            EXPECT_EQ(error.compare(0, cutShort.size(), cutShort), 0) << error;
        }
    }
}
