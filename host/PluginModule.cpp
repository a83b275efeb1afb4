/*
 * Describes and binds plug-ins in two ways. readPluginInfo takes the description from the file's
 * bytes alone, while load opens the file with dlopen, after which the accessors look up its
 * symbols through the handle. Both ways meet in piplInfo, which finds the PIPL in a resource table
 * and passes it to parsePipl. The accessors depend on handle_, so load has to succeed before they
 * find anything. load also links the signal cleanups of module and host, and unload takes the
 * module's back before closing it.
 */
#include "host/PluginModule.h"

#include "host/ModuleFile.h"
#include "hostapi/Types.h"
#include "platform/TemporaryFile.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

constexpr const char* kPiplType = "PIPL";
constexpr const char* kPiplName = "16000";

// Bounds-checked little-endian reader over outside data.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // On a short read neither v nor the position changes; the same holds for u32 and skip.
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = uint16_t(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 | uint32_t(data_[at_ + 2]) << 16 |
            uint32_t(data_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        at_ += n;
        return true;
    }
    const uint8_t* here() const { return data_ + at_; }
    // Each advance is checked against this first, so at_ never passes size_ and the subtraction
    // cannot wrap.
    std::size_t left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The first byte is the length, cut to the bytes really there: a length byte of 10 in a 5-byte
// property gives 4 characters.
std::string pascalString(const uint8_t* data, std::size_t size) {
    if (size == 0) return std::string();
    std::size_t n = std::min<std::size_t>(data[0], size - 1);
    return std::string(reinterpret_cast<const char*>(data + 1), n);
}

// Text without a closing zero is taken to the end of the property, so the search never leaves it.
std::string cString(const uint8_t* data, std::size_t size) {
    const void* end = std::memchr(data, 0, size);
    std::size_t n = end ? std::size_t(static_cast<const uint8_t*>(end) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), n);
}

// Reads four bytes unchecked: the caller tests the length first, as parsePipl does for each
// number.
uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The PIPL among a plug-in's resources (matched without case), read into info. False with one
// line in error ("PATH: ...") when it is missing or damaged.
bool piplInfo(const std::string& path, const platform::ResourceSection* resources, PluginInfo& info,
              std::string& error) {
    const platform::Resource* pipl = platform::findResource(resources, kPiplType, kPiplName);
    if (!pipl) {
        error = path + ": not a plug-in: " + kNoFilterPipl;
        return false;
    }
    std::string why;
    if (!parsePipl(pipl->data, pipl->size, info, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

} // namespace

std::string formatCode(uint32_t code) {
    // The highest byte comes first, so 0x3842464d reads '8BFM'.
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    bool printable = true;
    for (int i = 0; i < 4; ++i)
        printable = printable && std::isprint(static_cast<unsigned char>(text[i]));
    // One unprintable byte turns the whole code to hex: 1 becomes 0x00000001.
    if (printable) return std::string("'") + text + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", code);
    return hex;
}

// Walks a 10-byte header, then count properties, each a 16-byte head followed by length bytes of
// value. A huge count costs nothing by itself, since the first read past the end stops the loop.
bool parsePipl(const uint8_t* data, std::size_t size, PluginInfo& info, std::string& error) {
    Reader in(data, size);
    uint16_t leading;
    uint32_t version, count;
    if (!in.u16(leading) || !in.u32(version) || !in.u32(count) || leading != 1) {
        error = "damaged PIPL header";
        return false;
    }
    // Filled apart from info, so damage in a late property leaves the caller's info as it was.
    PluginInfo result;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t vendor, key, id, length;
        if (!in.u32(vendor) || !in.u32(key) || !in.u32(id) || !in.u32(length) ||
            length > in.left()) {
            error = "damaged PIPL property " + std::to_string(i);
            return false;
        }
        // The length was checked against what is left, so p has length readable bytes. A number
        // property that is too short keeps its default, and of a repeated key the last one counts.
        const uint8_t* p = in.here();
        if (key == hostapi::fourCharCode("kind") && length >= 4) result.kind = littleEndian32(p);
        if (key == hostapi::fourCharCode("name")) result.name = pascalString(p, length);
        if (key == hostapi::fourCharCode("catg")) result.category = pascalString(p, length);
        if (key == hostapi::fourCharCode("vers") && length >= 4) result.version = littleEndian32(p);
        if (key == hostapi::fourCharCode("wx86")) result.entryName = cString(p, length);
        if (key == hostapi::fourCharCode("mode") && length >= 4)
            result.modeFlags = littleEndian32(p);
        if (key == hostapi::fourCharCode("enbl")) result.enablingCondition = cString(p, length);
        // The ID is the second four bytes of the value, hence the minimum of 8.
        if (key == hostapi::fourCharCode("hstm") && length >= 8) {
            result.filterId = littleEndian32(p + 4);
            result.hasFilterId = true;
        }
        // Cannot fail, as the length was checked above.
        in.skip(length);
    }
    info = result;
    return true;
}

PluginModule::~PluginModule() {
    unload();
}

// The cleanup is a function inside the module, so it must be withdrawn before dlclose: a signal
// arriving later would otherwise call unmapped code. Clearing both pointers lets this run again,
// from load and then from the destructor.
void PluginModule::unload() {
    if (cleanup_) platform::removeSignalCleanup(cleanup_);
    cleanup_ = nullptr;
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

bool readPluginInfo(const std::string& path, PluginInfo& info, std::string& error) {
    ModuleFile file;
    std::vector<ModuleFile::Resource> resources;
    std::string why;
    if (!file.read(path, error)) return false;
    if (!file.resources(resources, why)) {
        error = path + ": not a plug-in: " + why;
        return false;
    }
    // The same table as the loaded module would hold, over the file's bytes.
    std::vector<platform::Resource> entries;
    // The entries only point into the strings and data of resources, which therefore has to stay
    // alive and unchanged until piplInfo returns.
    entries.reserve(resources.size());
    for (const ModuleFile::Resource& r : resources)
        entries.push_back({r.type.c_str(), r.name.c_str(), r.data.data(), r.data.size()});
    const platform::ResourceSection section{entries.size(), entries.data()};
    return piplInfo(path, &section, info, error);
}

// When only the kind is wrong, info has already been filled, although the result is false.
bool readFilterInfo(const std::string& path, PluginInfo& info, std::string& error) {
    if (!readPluginInfo(path, info, error)) return false;
    if (info.kind == hostapi::fourCharCode("8BFM")) return true;
    error = path + ": not a filter plug-in (its PIPL is of kind " + formatCode(info.kind) + ")";
    return false;
}

bool PluginModule::load(const std::string& path, std::string& error) {
    ModuleFile file;
    if (!file.read(path, error)) return false;
    // A relative name without a slash would be searched on the library path.
    std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call in the middle of a run.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror must be asked before another dl call replaces its text. Its line breaks become
        // spaces below because callers are promised one line.
        const char* why = dlerror();
        error = path + ": not a plug-in (" + std::string(why ? why : "cannot load") + ")";
        for (char& c : error)
            if (c == '\n') c = ' ';
        return false;
    }
    // The former module goes only once the new one is open, so a failed load leaves it in use.
    unload();
    handle_ = handle;
    path_ = path;
    // The module's files being written go with the host's when a signal ends the process.
    const platform::WindowControl* control = windowControl();
    // The version is tested before the member is read, since an older module's table may end
    // before it. cleanup_ is set only when registration succeeded, so unload withdraws nothing
    // that was not added.
    if (control && control->version >= platform::windowControlWithPendingFiles &&
        control->removePendingFiles && platform::addSignalCleanup(control->removePendingFiles))
        cleanup_ = control->removePendingFiles;
    // And the host's go with the module's when the module ends the process (a lost display).
    if (control && control->version >= platform::windowControlWithRunFiles &&
        control->addEndingCleanup)
        control->addEndingCleanup(platform::removeAllPendingFiles);
    return true;
}

// Without a loaded module the symbol counts as missing, which gives the same error.
hostapi::EntryPoint PluginModule::entryPoint(std::string& error) const {
    void* symbol = handle_ ? dlsym(handle_, hostapi::kEntryPointName) : nullptr;
    if (!symbol) {
        error = path_ + ": the plug-in exports no " + hostapi::kEntryPointName;
        return nullptr;
    }
    return reinterpret_cast<hostapi::EntryPoint>(symbol);
}

const platform::ResourceSection* PluginModule::resources() const {
    void* symbol = handle_ ? dlsym(handle_, TINTORA_RESOURCE_SECTION_SYMBOL) : nullptr;
    if (!symbol) return nullptr;
    // The exported symbol is a pointer variable, so dlsym gives the address of the pointer and not
    // of the table. The table belongs to the module and is gone after unload.
    return *static_cast<const platform::ResourceSection* const*>(symbol);
}

const platform::WindowControl* PluginModule::windowControl() const {
    void* symbol = handle_ ? dlsym(handle_, TINTORA_WINDOW_CONTROL_SYMBOL) : nullptr;
    if (!symbol) return nullptr;
    // This symbol is a function: asking for the control runs module code, anew on each call.
    const platform::WindowControl* control =
        reinterpret_cast<decltype(&TintoraWindowControl)>(symbol)();
    // These four entries are required of every control; callers test the later ones themselves, by
    // version and then for null.
    const bool usable = control && control->version >= platform::windowControlOldestDriven &&
                        control->installScript && control->scriptEnding && control->removeScript &&
                        control->useDisplay;
    return usable ? control : nullptr;
}

void PluginModule::setRunFiles(const std::vector<platform::RunFile>& files) const {
    const platform::WindowControl* control = windowControl();
    if (!control || control->version < platform::windowControlWithRunFiles || !control->setRunFiles)
        return;
    // The entries borrow their text from files and end with this call, so the module has to copy
    // whatever it keeps.
    std::vector<platform::WindowRunFile> entries;
    for (const platform::RunFile& file : files)
        if (!file.path.empty()) entries.push_back({file.path.c_str(), file.what.c_str()});
    control->setRunFiles(entries.data(), uint32_t(entries.size()));
}

std::vector<platform::RunFile> PluginModule::keptFiles() const {
    const platform::WindowControl* control = windowControl();
    if (!control || control->version < platform::windowControlWithPluginAnswers ||
        !control->keptFiles)
        return platform::keptFiles(path_, "");
    std::vector<platform::RunFile> files;
    // A lambda that captures nothing converts to the plain function pointer wanted here, so the
    // vector travels through context.
    control->keptFiles(
        [](const char* path, const char* what, void* context) {
            if (path != nullptr && what != nullptr)
                static_cast<std::vector<platform::RunFile>*>(context)->push_back({path, what});
        },
        &files);
    return files;
}

bool PluginModule::checkParameters(const std::string& text, std::string& why) const {
    const platform::WindowControl* control = windowControl();
    if (!control || control->version < platform::windowControlWithPluginAnswers ||
        !control->checkParameters)
        return true;
    // The plug-in reads the text up to its first zero byte.
    const std::size_t zero = text.find('\0');
    // Only blanks and further zero bytes may follow the first zero. The length 7 is given because
    // the set itself contains a zero byte, at which a plain literal would end.
    if (zero != std::string::npos &&
        text.find_first_not_of(std::string(" \t\n\v\f\r\0", 7), zero) != std::string::npos) {
        // The offset is counted in the blob, whose four-byte ID precedes this text: a zero at
        // index 10 is reported as 14.
        why = "the plug-in reads nothing after the zero byte at offset " +
              std::to_string(zero + 4) + ", and would pass the rest over";
        return false;
    }
    // Starts empty, so that a module which refuses without writing a reason leaves why empty. A
    // negative answer is the refusal.
    char passedOver[1024] = "";
    if (control->checkParameters(text.c_str(), passedOver, sizeof passedOver) >= 0) return true;
    why = passedOver;
    return false;
}

bool PluginModule::info(PluginInfo& info, std::string& error) const {
    return piplInfo(path_, resources(), info, error);
}

} // namespace host
