#include "foundation/RegistrySettings.h"

#include "foundation/File.h"
#include "foundation/RegistryKey.h"
#include "platform/Registry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

std::string attributeOf(const cXMLObject& element, const char* name) {
    auto it = element.attributes().find(name);
    return it != element.attributes().end() ? cRegistryKey::decodeText(it->second) : std::string();
}

// Calls `f` for every item element of the root whose name attribute is `name`, in order.
void forEachItem(cXMLObject& root, const std::string& name,
                 const std::function<void(cXMLObject&)>& f) {
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        cXMLObject* item = dynamic_cast<cXMLObject*>(root.childAt(i));
        if (item != nullptr && item->name() == "item" && attributeOf(*item, "name") == name) {
            f(*item);
        }
    }
}

// A standard decimal conversion: leading blanks, a sign, digits; no digits give 0.
int32_t decimal(const std::string& text) {
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The key at the path; a missing one is created (`created` then says so) and opened writable.
std::unique_ptr<cRegistryKey> openCreating(const std::string& path, bool writable,
                                           bool* created = nullptr) {
    try {
        return cRegistryKey::openPath(path, writable);
    } catch (const cRegistryKeyNotFoundError&) {
        cRegistryKey::createPath(path);
        if (created != nullptr) *created = true;
        return cRegistryKey::openPath(path, true);
    }
}

// The file of the store that holds the keys below a root path.
std::string storeOf(const std::string& rootPath) {
    namespace registry = platform::registry;
    return registry::treeFile(rootPath.rfind("HKEY_LOCAL_MACHINE", 0) == 0
                                  ? registry::Root::localMachine
                                  : registry::Root::currentUser);
}

void tellNotSaved(const void* owner, const std::string& rootPath, const std::string& why) {
    tellNotWritten(owner, "The settings were not saved.", storeOf(rootPath), why);
}

std::string itemText(const std::string& name, const std::string& value) {
    return "<item name=\"" + cRegistryKey::encodeText(name) + "\" value=\"" +
           cRegistryKey::encodeText(value) + "\"/>";
}

// Gives every item of that name the value, or appends one when there is none.
void setItem(cXMLObject& root, const char* item, const std::string& value) {
    bool found = false;
    forEachItem(root, item, [&](cXMLObject& existing) {
        existing.setAttribute("value", value);
        found = true;
    });
    if (!found) root.append(itemText(item, value));
}

} // namespace

// --- cRegistrySettings ---

cRegistrySettings::cRegistrySettings(const std::string& productSubkey,
                                     const std::string& makerSubkey)
    : userRootPath_("HKEY_CURRENT_USER/Software/" + makerSubkey),
      machineRootPath_("HKEY_LOCAL_MACHINE/Software/" + makerSubkey), productSubkey_(productSubkey),
      makerSubkey_(makerSubkey) {
    userTreeLoaded_ = load(userRootPath_, userTree_);
    if (userTreeLoaded_) userTreeRead_ = userTree_.toText();
    load(machineRootPath_, machineTree_);
    findLanguage();
}

cRegistrySettings::~cRegistrySettings() {
    saveTelling();
}

std::string cRegistrySettings::keyPath(const std::string& rootPath) const {
    if (!rootPath.empty() && rootPath.back() == '/') return rootPath + productSubkey_;
    return rootPath + "/" + productSubkey_;
}

bool cRegistrySettings::load(const std::string& rootPath, cXMLObjectHolder& tree) {
    try {
        bool created = false;
        std::unique_ptr<cRegistryKey> key = openCreating(keyPath(rootPath), false, &created);
        try {
            // Made in memory; the store must take it now, or the run says so.
            if (created) key->flush();
        } catch (const cRegistryError& e) {
            tellNotSaved(nullptr, rootPath, e.message());
        }
        tree.setElement(new cXMLObject(key->toXmlText()));
        return true;
    } catch (const cRegistryError&) {
    } catch (const cXMLError&) {
    }
    tree.setElement(nullptr);
    return false;
}

void cRegistrySettings::findLanguage() {
    bool found = false;
    forEachItem(*machineTree_.element(), "language", [&](cXMLObject& item) {
        // The language is looked up as a path in the string resource: one that no path can
        // be counts as no language item.
        const std::string value = attributeOf(item, "value");
        if (!cXMLObject::isUsablePath(value)) return;
        language_ = value;
        found = true;
    });
    if (!found) machineTree_.append(itemText("language", language_));
}

void cRegistrySettings::save() {
    if (!userTreeLoaded_) return;
    // Only what this object changed is written: the store applies it to the key as the key
    // stands when the store writes, under its lock, so values that other settings objects or
    // processes wrote meanwhile stay.
    cXMLObject read(userTreeRead_);
    std::unique_ptr<cRegistryKey> key = openCreating(keyPath(userRootPath_), true);
    key->writeChanges(&read, *userTree_.element());
    key->flush();
    key->close();
    userTreeRead_ = userTree_.toText();
}

void cRegistrySettings::saveTelling(const void* owner) {
    try {
        save();
    } catch (const cRegistryError& e) {
        tellNotSaved(owner, userRootPath_, e.message());
    } catch (const cXMLError&) {
        // A tree that does not read back as XML writes nothing.
    }
}

void cRegistrySettings::forgetChanges() {
    if (userTreeLoaded_) userTreeRead_ = userTree_.toText();
}

// --- cFilterSettings ---

cFilterSettings::cFilterSettings() : cRegistrySettings("Tintora2_PS_Std", "Zanovia") {
    // An absolute folder already starts with the "/" that ends "file:///".
    std::string folder = cModulePath::folderOf(cModulePath().path());
    folderUrl_ = (!folder.empty() && folder[0] == '/' ? "file://" : "file:///") + folder;
}

int32_t cFilterSettings::readInt(const char* item, int32_t& last) {
    forEachItem(*userTree_.element(), item,
                [&](cXMLObject& found) { last = decimal(attributeOf(found, "value")); });
    return last;
}

void cFilterSettings::writeInt(const char* item, int32_t& last, int32_t value) {
    last = value;
    if (userTreeLoaded_) {
        // Back at the value the store was read with (0 where it had none), however it is spelled
        // now: no change, so saving writes nothing of it and a value another run chose meanwhile
        // stays.
        cXMLObject read(userTreeRead_);
        int32_t before = 0;
        forEachItem(read, item,
                    [&](cXMLObject& found) { before = decimal(attributeOf(found, "value")); });
        if (value == before) {
            takeStored(item, value);
            return;
        }
    }
    setItem(*userTree_.element(), item, std::to_string(value));
}

void cFilterSettings::takeStored(const char* item, int32_t value) {
    const std::string text = std::to_string(value);
    setItem(*userTree_.element(), item, text);
    if (!userTreeLoaded_) return;
    cXMLObject read(userTreeRead_);
    setItem(read, item, text);
    userTreeRead_ = read.toText();
}

std::string cFilterSettings::getWebLanguage() {
    std::string web;
    bool found = false;
    forEachItem(*machineTree_.element(), "weblanguage", [&](cXMLObject& item) {
        if (!found) web = attributeOf(item, "value");
        found = true;
    });
    return found ? web : "usa";
}
