#include "foundation/StringTable.h"

#include "foundation/ModuleHandle.h"
#include "foundation/RegistrySettings.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

namespace {

// A plain pointer, which no destructor of the program's own clears: the module's unload routine
// drops the table, and at the end of a process it runs after those destructors.
cStringTable* current = nullptr;

} // namespace

cStringTable::cStringTable(const std::string& resourceName, platform::ModuleHandle module,
                           const std::string& language)
    : language_(language) {
    std::string text;
    const platform::Resource* resource =
        platform::findResource(module, "XML", resourceName.c_str());
    if (resource == nullptr) {
        std::string error = platform::lastErrorText();
        platform::messageBox(nullptr, error.c_str(), "Error", platform::boxIconInformation);
    } else {
        text.assign(reinterpret_cast<const char*>(resource->data), resource->size);
    }
    cXMLObject languages(text);
    // A language name beyond what a path may be names no language here.
    if (cXMLObject* element = languages.child(language)) root_.assign(*element);
}

std::string cStringTable::getText(const std::string& keyPath) {
    cXMLObject* key = root_.child(keyPath);
    if (key == nullptr) return std::string();
    std::string text = key->text();
    static const std::string lineBreak = "<br></br>";
    for (std::string::size_type at = text.find(lineBreak); at != std::string::npos;
         at = text.find(lineBreak, at + 1)) {
        text.replace(at, lineBreak.size(), "\n");
    }
    return text;
}

void setCurrentStringTable(cStringTable* table) {
    cStringTable* old = current;
    current = table;
    if (old != table) delete old;
}

cStringTable* currentStringTable() {
    return current;
}

void loadStringTable() {
    if (current) return;
    cFilterSettings settings;
    setCurrentStringTable(new cStringTable("STRINGS", getModuleHandle(), settings.language()));
}

void dropStringTable() {
    setCurrentStringTable(nullptr);
}
