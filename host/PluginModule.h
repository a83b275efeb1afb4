// A plug-in file loaded into the host: its entry point and its resources (the PIPL that
// describes it), read without calling the plug-in.
#pragma once

#include "hostapi/FilterRecord.h"
#include "platform/Resources.h"
#include "platform/RunFiles.h"
#include "platform/WindowControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What a plug-in's PIPL says of it.
struct PluginInfo {
    uint32_t kind = 0;
    std::string name;     // menu name
    std::string category; // menu category
    uint32_t version = 0;
    std::string entryName;
    uint32_t filterId = 0; // the scripting class, also the first four bytes of its blobs
    bool hasFilterId = false;
    uint32_t modeFlags = 0;
    std::string enablingCondition;
};

// Reads a PIPL resource (little-endian, codes as 32-bit integers). False with one line in error
// when the data is damaged; properties it does not know are skipped.
bool parsePipl(const uint8_t* data, std::size_t size, PluginInfo& info, std::string& error);

// "'q714'" for a printable code, otherwise "0x..." .
std::string formatCode(uint32_t code);

// Reads a plug-in file's PIPL without loading the file (ModuleFile), so that a damaged file
// costs a message and never the host. False with one line in error ("PATH: ...").
bool readPluginInfo(const std::string& path, PluginInfo& info, std::string& error);
// readPluginInfo of a filter plug-in: false with one line in error also when its PIPL
// describes another kind of plug-in.
bool readFilterInfo(const std::string& path, PluginInfo& info, std::string& error);

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the file with its own copy of every symbol (local binding), once its structure
    // has been checked (ModuleFile): a file whose headers, segments or sections point outside
    // it is never handed to the loader. False with one line in error when the file is missing
    // or is no loadable module.
    bool load(const std::string& path, std::string& error);
    const std::string& path() const { return path_; }

    // The entry point; null with one line in error when the module exports none.
    hostapi::EntryPoint entryPoint(std::string& error) const;
    // The module's resource table, or null when it carries none.
    const platform::ResourceSection* resources() const;
    // The PIPL's description; false with one line in error when it is missing or damaged.
    bool info(PluginInfo& info, std::string& error) const;
    // The module's window-system control, through which a script drives its dialogs; null when
    // it exports none, or one older than this host needs.
    const platform::WindowControl* windowControl() const;
    // Names the run's files to the module (those with an empty path left out), so that it writes
    // no preset over one of them; a module without the entry for it is told nothing.
    void setRunFiles(const std::vector<platform::RunFile>& files) const;
    // The files the plug-in keeps for itself, as the module tells them (its state file among
    // them); from a module that tells none, the module and the settings store's files with
    // their locks, which every plug-in of this host keeps.
    std::vector<platform::RunFile> keptFiles() const;
    // Whether the plug-in reads all of a parameter text (the blob after its ID): false with why
    // not, a phrase that names what it would pass over; true when the module cannot tell.
    bool checkParameters(const std::string& text, std::string& why) const;

private:
    void unload();

    void* handle_ = nullptr;
    std::string path_;
    void (*cleanup_)() = nullptr; // the module's removePendingFiles, while it is registered
};

} // namespace host
