// The localized texts: one language's element of the module's "STRINGS" XML resource, looked
// up by key paths such as "AdvancedPanel/slider1". One table is current per process.
#pragma once

#include "foundation/XMLObject.h"
#include "platform/Module.h"

#include <string>

class cStringTable {
public:
    // A missing resource is reported in a box titled "Error" and gives a table whose texts
    // are all empty. A missing end tag in the resource raises cXMLError.
    cStringTable(const std::string& resourceName, platform::ModuleHandle module,
                 const std::string& language);

    // The key's text, with every line break element turned into a line feed; "" for a key
    // that the language lacks.
    std::string getText(const std::string& keyPath);
    const std::string& language() const { return language_; }

private:
    std::string language_;
    cXMLObject root_;
};

// Deletes the current table, if any, and makes the given one (owned from now on) current.
void setCurrentStringTable(cStringTable* table);
cStringTable* currentStringTable();
// When no table is current, makes one for the language of the settings.
void loadStringTable();
void dropStringTable();
