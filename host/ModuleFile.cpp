/*
 * Reads a shared ELF module as plain bytes, without loading it or running its code, and copies out
 * the resources its table lists. ModuleFile::read fetches the file and hands it to parse, which
 * checks the headers against the file's size and records the loadable segments, the dynamic
 * symbols and the relocations that set pointers. The lookups then work on that shared state: at
 * turns a module address into file bytes, and pointerAt gives the value a loader would put there,
 * counted from a base of zero. The method resources follows these pointers from one exported
 * symbol to the table and its entries, so a successful read or parse has to come first.
 */
#include "host/ModuleFile.h"

#include "platform/File.h"
#include "platform/Resources.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace host {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);
using Sym = ElfW(Sym);
using Rela = ElfW(Rela);

constexpr unsigned char kClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;

// A relocation's symbol and type, packed into r_info as the native class packs them.
constexpr unsigned kSymbolShift = __ELF_NATIVE_CLASS == 64 ? 32 : 8;
// Keeps the bits below the symbol index: with a shift of 32, an r_info of 0x0000000500000001 gives
// type 1 and, through relocationSymbol, symbol 5.
uint32_t relocationType(uint64_t info) {
    return uint32_t(info & ((uint64_t(1) << kSymbolShift) - 1));
}
uint64_t relocationSymbol(uint64_t info) {
    return info >> kSymbolShift;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// The machine the host runs on, and its relocations that set a pointer: to the module's base
// plus an addend, or to a symbol's address plus an addend.
#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
constexpr uint32_t kRelative = R_X86_64_RELATIVE, kAbsolute = R_X86_64_64,
                   kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
constexpr uint32_t kRelative = R_AARCH64_RELATIVE, kAbsolute = R_AARCH64_ABS64,
                   kGlobalData = R_AARCH64_GLOB_DAT;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
constexpr uint32_t kRelative = R_386_RELATIVE, kAbsolute = R_386_32, kGlobalData = R_386_GLOB_DAT;
#else
#error "the module reader knows no relocations of this machine"
#endif

// Resource tables hold a few dozen entries; names and types are short.
constexpr uint64_t kMaxResources = 4096;
constexpr std::size_t kMaxName = 256;

const char kDamaged[] = "the file is cut short or damaged: ";

// [offset, offset + count) lies inside size bytes.
bool inside(uint64_t offset, uint64_t count, uint64_t size) {
    // Subtracting after the first test keeps the sum from overflowing: in 100 bytes, offset 90
    // with count 20 fails because 20 is more than the 10 left. An empty range at offset 100
    // passes.
    return offset <= size && count <= size - offset;
}

// Copies the value out because an offset taken from the file need not be aligned for T. No bounds
// are tested here; the caller must have shown that the whole of T lies inside bytes.
template <class T> T load(const std::vector<uint8_t>& bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

bool ModuleFile::read(const std::string& path, std::string& error) {
    std::string why;
    std::vector<uint8_t> bytes;
    switch (platform::readRegularFile(path, kMaxFileBytes, bytes, why)) {
    case platform::WholeFile::read:
        break;
    case platform::WholeFile::tooLarge:
        error = path + ": not a plug-in: larger than any plug-in file";
        return false;
    case platform::WholeFile::notOpened:
    case platform::WholeFile::unreadable:
        error = path + ": " + why;
        return false;
    }
    if (!parse(std::move(bytes), why)) {
        error = path + ": not a plug-in: " + why;
        return false;
    }
    return true;
}

// Starts by dropping what an earlier module left behind. After a failure the members hold whatever
// was stored up to that point, so the lookups are meant for a successful parse.
bool ModuleFile::parse(std::vector<uint8_t> bytes, std::string& error) {
    bytes_ = std::move(bytes);
    segments_.clear();
    relocations_.clear();
    symbols_ = symbolCount_ = strings_ = stringsSize_ = 0;
    const uint64_t size = bytes_.size();
    if (size < sizeof(Ehdr) || std::memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0) {
        error = "no module file";
        return false;
    }
    const Ehdr header = load<Ehdr>(bytes_, 0);
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder ||
        header.e_machine != kMachine) {
        error = "a module for another kind of machine";
        return false;
    }
    if (header.e_type != ET_DYN) {
        error = "no shared module";
        return false;
    }
    // The entry size must equal the host's own struct, since the loop below steps by sizeof(Phdr).
    // The count is a 16-bit field, so the product cannot overflow.
    if (header.e_phentsize != sizeof(Phdr) ||
        !inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Phdr), size)) {
        error = std::string(kDamaged) + "its program headers lie outside it";
        return false;
    }
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        const Phdr p = load<Phdr>(bytes_, header.e_phoff + i * sizeof(Phdr));
        if (p.p_type != PT_LOAD && p.p_type != PT_DYNAMIC) continue;
        if (!inside(p.p_offset, p.p_filesz, size) || p.p_filesz > p.p_memsz) {
            error = std::string(kDamaged) + "its segment " + std::to_string(i) +
                    " ends past the end of the file";
            return false;
        }
        // The size kept is the one in the file, not the one in memory: an address in a segment's
        // zero-filled tail has no bytes here, and at returns null for it. A dynamic segment is
        // checked for its bounds but not stored.
        if (p.p_type == PT_LOAD) segments_.push_back({p.p_vaddr, p.p_offset, p.p_filesz});
    }
    if (segments_.empty()) {
        error = "a module without code";
        return false;
    }
    // Without section headers the module still parses, but with no symbols or relocations, so
    // resources later reports that it carries none.
    if (header.e_shnum == 0) return true;
    if (header.e_shentsize != sizeof(Shdr) ||
        !inside(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Shdr), size)) {
        error = std::string(kDamaged) + "its section headers lie outside it";
        return false;
    }
    std::vector<Shdr> sections;
    for (uint64_t i = 0; i < header.e_shnum; ++i) {
        const Shdr s = load<Shdr>(bytes_, header.e_shoff + i * sizeof(Shdr));
        // A section without file contents (SHT_NOBITS) may state an offset and size that the file
        // does not back. The other types are bounded here, which lets the loops below load symbols
        // and relocations without testing each one against the file's size.
        if (s.sh_type != SHT_NOBITS && !inside(s.sh_offset, s.sh_size, size)) {
            error = std::string(kDamaged) + "its section " + std::to_string(i) +
                    " ends past the end of the file";
            return false;
        }
        sections.push_back(s);
    }
    for (const Shdr& s : sections) {
        // A dynamic symbol table's sh_link is the index of the section with its names. The first
        // table whose link leads to a string table is taken.
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size()) continue;
        const Shdr& names = sections[s.sh_link];
        if (names.sh_type != SHT_STRTAB) continue;
        symbols_ = s.sh_offset;
        symbolCount_ = s.sh_size / sizeof(Sym);
        strings_ = names.sh_offset;
        stringsSize_ = names.sh_size;
        break;
    }
    // Runs after the symbol table is found, because relocations against a symbol are bounded by
    // symbolCount_ and read its value.
    for (const Shdr& s : sections) {
        if (s.sh_type != SHT_RELA) continue;
        for (uint64_t at = s.sh_offset; at + sizeof(Rela) <= s.sh_offset + s.sh_size;
             at += sizeof(Rela)) {
            const Rela r = load<Rela>(bytes_, at);
            const uint32_t type = relocationType(r.r_info);
            const uint64_t addend = uint64_t(r.r_addend);
            // A relative relocation stores base plus addend. With the base taken as zero the
            // addend is itself a module address, in the same terms as the segments' p_vaddr.
            if (type == kRelative) {
                relocations_.push_back({r.r_offset, addend});
                continue;
            }
            if (type != kAbsolute && type != kGlobalData) continue;
            const uint64_t symbol = relocationSymbol(r.r_info);
            if (symbol >= symbolCount_) continue;
            const Sym sym = load<Sym>(bytes_, symbols_ + symbol * sizeof(Sym));
            // A symbol defined outside this module has no address here, so its relocation is left
            // out and pointerAt falls back to the word in the file.
            if (sym.st_shndx != SHN_UNDEF)
                relocations_.push_back({r.r_offset, sym.st_value + addend});
        }
    }
    // pointerAt searches by address with a binary search, which needs this order.
    std::sort(relocations_.begin(), relocations_.end(),
              [](const Relocation& a, const Relocation& b) { return a.address < b.address; });
    return true;
}

// The range must lie within a single segment's file bytes, otherwise the result is null. The
// pointer leads into bytes_ and lasts until the next parse replaces them. Because parse bounded
// each segment by the file's size, no further test is needed.
const uint8_t* ModuleFile::at(uint64_t address, uint64_t count) const {
    for (const Segment& s : segments_) {
        if (address >= s.address && inside(address - s.address, count, s.size))
            return bytes_.data() + s.offset + (address - s.address);
    }
    return nullptr;
}

bool ModuleFile::wordAt(uint64_t address, uint64_t& value) const {
    const uint8_t* p = at(address, sizeof(uintptr_t));
    if (p == nullptr) return false;
    uintptr_t word;
    std::memcpy(&word, p, sizeof word);
    value = word;
    return true;
}

// A relocation's value takes precedence over the stored word, since the relocations read here
// carry their addend themselves and the word in the file need not hold the pointer. The slot must
// still lie in a segment's file bytes; value may be set even when the result is false.
bool ModuleFile::pointerAt(uint64_t address, uint64_t& value) const {
    auto it = std::lower_bound(relocations_.begin(), relocations_.end(), address,
                               [](const Relocation& r, uint64_t a) { return r.address < a; });
    if (it != relocations_.end() && it->address == address) {
        value = it->value;
        return at(address, sizeof(uintptr_t)) != nullptr;
    }
    return wordAt(address, value);
}

// Tests one byte at a time, so a text close to the end of a segment is not refused for bytes it
// does not use. A text of 256 characters and its terminator is accepted; one of 257 is not.
bool ModuleFile::textAt(uint64_t address, std::string& text) const {
    for (std::size_t n = 0; n <= kMaxName; ++n) {
        const uint8_t* p = at(address + n, 1);
        if (p == nullptr) return false;
        if (*p == 0) {
            text.assign(reinterpret_cast<const char*>(at(address, n)), n);
            return true;
        }
    }
    return false;
}

bool ModuleFile::findSymbol(const char* name, uint64_t& address, std::string& error) const {
    const std::size_t length = std::strlen(name);
    // Index 0 is ELF's reserved null symbol.
    for (uint64_t i = 1; i < symbolCount_; ++i) {
        const Sym sym = load<Sym>(bytes_, symbols_ + i * sizeof(Sym));
        // The length includes the terminating zero, so the comparison below stays inside the
        // string table and a name that merely begins with the wanted one does not match.
        if (sym.st_shndx == SHN_UNDEF || !inside(sym.st_name, length + 1, stringsSize_)) continue;
        const uint8_t* text = bytes_.data() + strings_ + sym.st_name;
        if (std::memcmp(text, name, length + 1) == 0) {
            address = sym.st_value;
            return true;
        }
    }
    error = std::string("the module carries no ") + name;
    return false;
}

// Entries gather in a local list and reach out after the last one has been read, so a failure
// leaves the caller's list as it was.
bool ModuleFile::resources(std::vector<Resource>& out, std::string& error) const {
    using platform::ResourceSection;
    uint64_t symbol = 0, table = 0, count = 0, entries = 0;
    if (!findSymbol(TINTORA_RESOURCE_SECTION_SYMBOL, symbol, error)) {
        error = std::string(kNoFilterPipl) + " (it carries no resources)";
        return false;
    }
    // The symbol's address holds a pointer to the table, hence two steps to reach it. The count is
    // a plain number and is read with wordAt, while the pointer to the entries may be relocated.
    if (!pointerAt(symbol, table) || !wordAt(table + offsetof(ResourceSection, count), count) ||
        !pointerAt(table + offsetof(ResourceSection, entries), entries)) {
        error = std::string(kDamaged) + "its resource table lies outside it";
        return false;
    }
    // Bounds the loop and the entry offsets before a count from the file is used.
    if (count > kMaxResources) {
        error = std::string(kDamaged) + "its resource table claims " + std::to_string(count) +
                " entries";
        return false;
    }
    std::vector<Resource> found;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t entry = entries + i * sizeof(platform::Resource);
        uint64_t type = 0, name = 0, data = 0, size = 0;
        Resource r;
        const uint8_t* bytes = nullptr;
        // The order matters: each address must be read before textAt or at follows it, and the
        // first failure ends the chain. A resource of size 0 still needs a data address within a
        // segment.
        const bool ok = pointerAt(entry + offsetof(platform::Resource, type), type) &&
                        pointerAt(entry + offsetof(platform::Resource, name), name) &&
                        pointerAt(entry + offsetof(platform::Resource, data), data) &&
                        wordAt(entry + offsetof(platform::Resource, size), size) &&
                        textAt(type, r.type) && textAt(name, r.name) &&
                        (bytes = at(data, size)) != nullptr;
        if (!ok) {
            error =
                std::string(kDamaged) + "its resource " + std::to_string(i) + " lies outside it";
            return false;
        }
        r.data.assign(bytes, bytes + size);
        found.push_back(std::move(r));
    }
    out = std::move(found);
    return true;
}

} // namespace host
