// A plug-in file read as bytes and never loaded: its structure checked before the loader maps
// it, and its resource table read the way a host reads a module's resources, through the
// symbol that names the table and the relocations that fill its pointers. Every offset, size
// and count comes from the file and is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Why a file that carries no filter PIPL is not a plug-in, in the words the README uses.
constexpr char kNoFilterPipl[] = "no filter PIPL among its resources";

class ModuleFile {
public:
    // Most bytes a module file is read with; plug-ins are a few megabytes.
    static constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

    // Reads a regular file and checks it (parse). False with one line in error ("PATH: ...").
    bool read(const std::string& path, std::string& error);
    // Checks bytes as a module of this machine: an ELF shared object of the host's class, byte
    // order and machine whose headers, loaded segments, dynamic section and the sections used
    // below all lie inside the bytes. False with the reason in error.
    bool parse(std::vector<uint8_t> bytes, std::string& error);

    struct Resource {
        std::string type, name;
        std::vector<uint8_t> data;
    };
    // The module's resource table (found by the exported TintoraResourceSection symbol). False
    // with the reason in error when the module has none (said as kNoFilterPipl says it) or the
    // table points outside the file.
    bool resources(std::vector<Resource>& out, std::string& error) const;

private:
    struct Segment {
        uint64_t address, offset, size; // the part of a loaded segment that the file holds
    };
    struct Relocation {
        uint64_t address, value;
    };

    // The file's bytes at a loaded address, or null when [address, address + count) is not
    // inside one segment's file part.
    const uint8_t* at(uint64_t address, uint64_t count) const;
    // A pointer stored at an address as the loader would set it: from its relocation when it
    // has one, else the bytes themselves. False outside the file.
    bool pointerAt(uint64_t address, uint64_t& value) const;
    bool wordAt(uint64_t address, uint64_t& value) const;
    bool textAt(uint64_t address, std::string& text) const;
    bool findSymbol(const char* name, uint64_t& address, std::string& error) const;

    std::vector<uint8_t> bytes_;
    std::vector<Segment> segments_;
    // Sorted by address.
    std::vector<Relocation> relocations_;
    uint64_t symbols_ = 0, symbolCount_ = 0, strings_ = 0, stringsSize_ = 0;
};

} // namespace host
