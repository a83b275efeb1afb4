// Registry keys opened by "/"-separated paths, and the bridge between a key and the text of a
// dir element: <dir name=".." value=".."> with one <item name=".." value=".."/> per named
// value and one dir per subkey.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <string>

class cXMLObject;

// Raised and caught by value.
class cRegistryError {
public:
    cRegistryError(std::string message, int32_t line) : message_(std::move(message)), line_(line) {}
    virtual ~cRegistryError() = default;

    const std::string& message() const { return message_; }
    int32_t line() const { return line_; }
    // The message, " in line " and the line, or "unknown" when the line is 0.
    std::string text() const;

private:
    std::string message_;
    int32_t line_;
};

class cRegistryKeyNotFoundError : public cRegistryError {
public:
    using cRegistryError::cRegistryError;
};

class cRegistryUnexpectedXMLObjectError : public cRegistryError {
public:
    using cRegistryError::cRegistryError;
};

class cRegistryKey {
public:
    using Handle = platform::registry::Key;

    cRegistryKey(Handle handle, const std::string& name);
    ~cRegistryKey();
    cRegistryKey(const cRegistryKey&) = delete;
    cRegistryKey& operator=(const cRegistryKey&) = delete;

    // A key for a path such as "HKEY_CURRENT_USER/Software/Maker". A path that cannot be
    // opened raises cRegistryKeyNotFoundError whose message is the path from the root name
    // through the component that failed.
    static std::unique_ptr<cRegistryKey> openPath(const std::string& path, bool writable);
    std::unique_ptr<cRegistryKey> openSubPath(const std::string& path, bool writable);
    // Raises cRegistryKeyNotFoundError with the name as message when the subkey cannot be opened.
    static Handle openSubkey(const std::string& name, Handle parent, bool writable);
    // Creates every missing key of the path, the upper ones first.
    static void createPath(const std::string& path);
    void createSubkey(const std::string& name, const std::string& defaultValue);
    void setValue(const std::string& name, const std::string& text);
    void setDefaultValue(const std::string& text);
    std::string defaultValue();
    std::string valueText(const std::string& name);
    // The dir element text of this key, its values and subkeys. Names and data are encoded
    // (encodeText) so that any text survives the XML reader.
    std::string toXmlText();
    // Replaces the key's values and subkeys by the element's items and dirs.
    void writeTree(cXMLObject& dir);
    // Writes what changed from the dir element `before` (null for an empty one) to `after`
    // into the key: new and changed items are set, items gone are deleted, and dirs likewise,
    // level by level. Values and subkeys that neither element names are left as they are.
    void writeChanges(cXMLObject* before, cXMLObject& after);
    // Deletes every named value and subkey; what the registry refuses to delete stays.
    void clear();
    // Writes the key's tree to the store now; raises cRegistryError with the store's reason
    // when it cannot be written (the changes stay pending for the next write).
    void flush();
    void close();

    const std::string& name() const { return name_; }
    Handle handle() const { return handle_; }

    // Double quote, "<", ">", TAB, CR and LF become character entities, and so does an "&"
    // that would read as one; every other text stays byte for byte.
    static std::string encodeText(const std::string& text);
    static std::string decodeText(const std::string& text);

private:
    std::string name_;
    Handle handle_;
};
