/*
 * Opens registry keys along "/"-separated paths and converts between a key's tree and the XML text
 * of a dir element. openPath finds the root and openSubPath descends one component at a time; when
 * one fails, each level puts its own name before the message, and createPath reads from that
 * message which key to create next. toXmlText encodes names and data, and writeTree and
 * writeChanges decode them again, the first after emptying the key, the second by comparing two
 * element trees. Failed reads and writes are raised as cRegistryError or a type derived from it,
 * while refused deletions are passed over.
 */
#include "foundation/RegistryKey.h"

#include "foundation/XMLObject.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace reg = platform::registry;

namespace {

struct RootName {
    const char* name;
    reg::Root root;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", reg::Root::classesRoot},
    {"HKEY_CURRENT_USER", reg::Root::currentUser},
    {"HKEY_USERS", reg::Root::users},
    {"HKEY_LOCAL_MACHINE", reg::Root::localMachine},
};

struct Entity {
    char c;
    const char* text;
};

// "&amp;" first: an "&" is encoded only when one of these follows it.
const Entity kEntities[] = {
    {'&', "&amp;"}, {'"', "&quot;"}, {'<', "&lt;"},   {'>', "&gt;"},
    {'\t', "&#9;"}, {'\r', "&#13;"}, {'\n', "&#10;"},
};

// The entity whose whole text starts at this index, or null. Near the end of the text the shorter
// remainder compares unequal, so no separate length check is needed.
const Entity* entityAt(const std::string& text, std::string::size_type at) {
    for (const Entity& e : kEntities) {
        if (text.compare(at, std::char_traits<char>::length(e.text), e.text) == 0) return &e;
    }
    return nullptr;
}

// The attribute as stored, still encoded; a missing one reads as the empty text, just like one
// that is present but empty.
std::string attributeOf(const cXMLObject& element, const char* name) {
    auto it = element.attributes().find(name);
    return it != element.attributes().end() ? it->second : std::string();
}

} // namespace

std::string cRegistryError::text() const {
    // Sixteen characters hold any 32-bit number with its sign and terminator, which take twelve at
    // most.
    char line[16] = "unknown";
    if (line_ != 0) std::snprintf(line, sizeof line, "%i", line_);
    return message_ + " in line " + line;
}

std::string cRegistryKey::encodeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char c = text[i];
        const Entity* e = nullptr;
        if (c == '&') {
            // A lone "&" stays, so "a&b" is unchanged, but "&lt;" becomes "&amp;lt;" and decodes
            // to "&lt;" again instead of "<". This relies on "&amp;" being at index 0 of the
            // table.
            if (entityAt(text, i) != nullptr) e = &kEntities[0];
        } else {
            for (const Entity& candidate : kEntities) {
                if (candidate.c == c) e = &candidate;
            }
        }
        if (e != nullptr) {
            out += e->text;
        } else {
            out += c;
        }
    }
    return out;
}

// Goes through the text once and never looks at its own output again, which is what makes it the
// inverse of encodeText: "&amp;lt;" gives "&lt;" and stops there. An "&" that starts no known
// entity is copied.
std::string cRegistryKey::decodeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size();) {
        const Entity* e = text[i] == '&' ? entityAt(text, i) : nullptr;
        if (e != nullptr) {
            out += e->c;
            i += std::char_traits<char>::length(e->text);
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Takes over the handle: the destructor closes it, so the caller must not close it as well.
cRegistryKey::cRegistryKey(Handle handle, const std::string& name) : name_(name), handle_(handle) {}

cRegistryKey::~cRegistryKey() {
    close();
}

void cRegistryKey::close() {
    // Root handles are not closed here. The handle is set to null afterwards, so the destructor
    // does nothing more after an explicit close.
    if (handle_ != nullptr && !reg::isRoot(handle_)) reg::closeKey(handle_);
    handle_ = nullptr;
    name_.clear();
}

void cRegistryKey::flush() {
    if (handle_ != nullptr && reg::flushKey(handle_) != reg::Status::ok)
        throw cRegistryError(platform::lastErrorText(), __LINE__);
}

std::unique_ptr<cRegistryKey> cRegistryKey::openPath(const std::string& path, bool writable) {
    // Slashes at both ends are dropped, so "/HKEY_USERS/A/" is read as "HKEY_USERS/A"; doubled
    // ones inside stay and give an empty component. A path of slashes alone becomes empty and
    // fails as an unknown root.
    std::string::size_type first = path.find_first_not_of('/');
    std::string::size_type last = path.find_last_not_of('/');
    std::string p =
        first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    std::string::size_type slash = p.find('/');
    std::string rootName = p.substr(0, slash);
    const RootName* root = nullptr;
    for (const RootName& r : kRoots) {
        if (rootName == r.name) {
            root = &r;
            break;
        }
    }
    if (root == nullptr) throw cRegistryKeyNotFoundError(rootName, __LINE__);
    auto rootKey = std::make_unique<cRegistryKey>(reg::root(root->root), rootName);
    if (slash == std::string::npos) return rootKey;
    try {
        return rootKey->openSubPath(p.substr(slash + 1), writable);
    } catch (const cRegistryKeyNotFoundError& e) {
        throw cRegistryKeyNotFoundError(rootName + "/" + e.message(), e.line());
    }
}

// Opens the first component and lets that key open the rest. Each key on the way is closed when
// its level returns, and the caller owns just the last one. With "A/B/C" and C missing, the
// message grows from "C" to "B/C" to "A/B/C", while the line stays that of the first throw.
std::unique_ptr<cRegistryKey> cRegistryKey::openSubPath(const std::string& path, bool writable) {
    std::string::size_type slash = path.find('/');
    std::string first = path.substr(0, slash);
    Handle handle = openSubkey(first, handle_, writable);
    auto key = std::make_unique<cRegistryKey>(handle, first);
    if (slash == std::string::npos) return key;
    try {
        return key->openSubPath(path.substr(slash + 1), writable);
    } catch (const cRegistryKeyNotFoundError& e) {
        throw cRegistryKeyNotFoundError(first + "/" + e.message(), e.line());
    }
}

// Returns a bare handle that the caller has to close; the callers here do so by wrapping it in a
// cRegistryKey at once.
cRegistryKey::Handle cRegistryKey::openSubkey(const std::string& name, Handle parent,
                                              bool writable) {
    Handle handle = nullptr;
    if (reg::openKey(parent, name, writable, handle) != reg::Status::ok) {
        throw cRegistryKeyNotFoundError(name, __LINE__);
    }
    return handle;
}

// Each round tries the whole path and creates the one key reported missing. With A and B missing
// from "HKEY_USERS/A/B", the first round creates A, the second creates B and the third opens the
// path and returns. This depends on the error message being the exact path up to the failing
// component.
void cRegistryKey::createPath(const std::string& path) {
    std::string previous;
    bool tried = false;
    for (;;) {
        try {
            openPath(path, true)->close();
            return;
        } catch (const cRegistryKeyNotFoundError& e) {
            // The same key missing twice: creating it did not help. An error, not a quiet
            // stop, so that no caller takes the path for made.
            if (tried && e.message() == previous) {
                throw cRegistryError("Could not create " + path + ": " + e.message(), __LINE__);
            }
            tried = true;
            previous = e.message();
        }
        // Splits the missing path into parent and name: "HKEY_USERS/A" gives "HKEY_USERS" and "A".
        // An unknown root has no slash, so the parent is empty, opening it fails and the loop ends
        // with an error.
        std::string::size_type slash = previous.rfind('/');
        std::string parentPath =
            slash == std::string::npos ? std::string() : previous.substr(0, slash);
        std::string name = previous.substr(slash == std::string::npos ? 0 : slash + 1);
        try {
            openPath(parentPath, true)->createSubkey(name, "");
        } catch (const cRegistryError& e) {
            // The parts run together without blanks: the text is kept exactly as it has
            // always read.
            throw cRegistryError("Could not create" + e.text() + " from " + path + e.message(),
                                 e.line());
        }
    }
}

void cRegistryKey::createSubkey(const std::string& name, const std::string& defaultValue) {
    Handle handle = nullptr;
    if (reg::createKey(handle_, name, handle) != reg::Status::ok) {
        throw cRegistryError(name, __LINE__);
    }
    reg::Status set = reg::setValue(handle, "", defaultValue);
    // Closed before the status is checked, so that a failed write does not leave the handle open.
    reg::closeKey(handle);
    if (set != reg::Status::ok) throw cRegistryError(name, __LINE__);
}

void cRegistryKey::setValue(const std::string& name, const std::string& text) {
    if (reg::setValue(handle_, name, text) != reg::Status::ok) throw cRegistryError(text, __LINE__);
}

void cRegistryKey::setDefaultValue(const std::string& text) {
    setValue("", text);
}

std::string cRegistryKey::defaultValue() {
    std::string name, data;
    // The default value is the one without a name, and it is looked for at index 0 alone. When the
    // first value has a name, or there is none, the result is empty.
    if (reg::enumValue(handle_, 0, name, data) == reg::Status::ok && name.empty()) return data;
    return std::string();
}

// A named value wins over a subkey of the same name, whose default value is the second choice. The
// empty text can therefore mean either an empty value or that neither exists.
std::string cRegistryKey::valueText(const std::string& name) {
    std::string data;
    if (reg::queryValue(handle_, name, data) == reg::Status::ok) return data;
    Handle sub = nullptr;
    if (reg::openKey(handle_, name, false, sub) == reg::Status::ok) {
        cRegistryKey subkey(sub, name);
        return subkey.defaultValue();
    }
    return std::string();
}

std::string cRegistryKey::toXmlText() {
    std::string out =
        "<dir name=\"" + encodeText(name_) + "\" value=\"" + encodeText(defaultValue()) + "\">";
    std::string name, data;
    reg::Status s;
    uint32_t i = 0;
    for (; (s = reg::enumValue(handle_, i, name, data)) == reg::Status::ok; ++i) {
        // The nameless value is already in the dir's value attribute.
        if (name.empty()) continue;
        out += "<item name=\"" + encodeText(name) + "\" value=\"" + encodeText(data) + "\"/>";
    }
    // A key that cannot be read whole must not pass for one that was.
    if (s != reg::Status::noMoreItems) throw cRegistryError(name_, __LINE__);
    for (i = 0; (s = reg::enumKey(handle_, i, name)) == reg::Status::ok; ++i) {
        // A subkey that cannot be opened raises an error and so ends the whole text, instead of
        // being left out.
        cRegistryKey subkey(openSubkey(name, handle_, false), name);
        out += subkey.toXmlText();
    }
    if (s != reg::Status::noMoreItems) throw cRegistryError(name_, __LINE__);
    return out + "</dir>";
}

// Fills this key from the children of the element. The element's own name and value are not
// applied here; for a nested dir the level above has already done that through createSubkey.
void cRegistryKey::writeTree(cXMLObject& dir) {
    clear();
    for (std::size_t i = 0; i < dir.childCount(); ++i) {
        cXMLNode* node = dir.childAt(i);
        cXMLObject* child = dynamic_cast<cXMLObject*>(node);
        // A node that is not an element gets the empty kind and is refused below like an element
        // of another name.
        std::string kind = child != nullptr ? child->name() : std::string();
        if (kind == "dir") {
            std::string name = decodeText(attributeOf(*child, "name"));
            createSubkey(name, decodeText(attributeOf(*child, "value")));
            cRegistryKey subkey(openSubkey(name, handle_, true), name);
            subkey.writeTree(*child);
        } else if (kind == "item") {
            setValue(decodeText(attributeOf(*child, "name")),
                     decodeText(attributeOf(*child, "value")));
        } else {
            throw cRegistryUnexpectedXMLObjectError(node->value(), __LINE__);
        }
    }
}

void cRegistryKey::clear() {
    // The names are taken first and deleted after: deleting while enumerating would restart
    // the enumeration at every value. What the registry refuses to delete stays.
    std::vector<std::string> names;
    std::string name, data;
    for (uint32_t i = 0; reg::enumValue(handle_, i, name, data) == reg::Status::ok; ++i) {
        if (!name.empty()) names.push_back(name);
    }
    if (!names.empty()) setDefaultValue("");
    for (const std::string& n : names) reg::deleteValue(handle_, n);
    names.clear();
    for (uint32_t i = 0; reg::enumKey(handle_, i, name) == reg::Status::ok; ++i) {
        names.push_back(name);
    }
    for (const std::string& n : names) {
        {
            cRegistryKey subkey(openSubkey(n, handle_, true), n);
            subkey.clear();
        }
        reg::deleteKey(handle_, n);
    }
}

namespace {

// The item values and dir elements of a dir element by name; a later one of a name wins.
struct DirContent {
    std::map<std::string, std::string> items;
    // Points into the XML tree without owning it, so that tree must outlive this content.
    std::map<std::string, cXMLObject*> dirs;
};

DirContent contentOf(cXMLObject* dir) {
    DirContent content;
    // A null element gives empty content, which lets writeChanges treat a new dir as one that had
    // nothing before.
    for (std::size_t i = 0; dir != nullptr && i < dir->childCount(); ++i) {
        cXMLObject* child = dynamic_cast<cXMLObject*>(dir->childAt(i));
        if (child == nullptr) continue;
        const std::string name = cRegistryKey::decodeText(attributeOf(*child, "name"));
        if (child->name() == "item") {
            content.items[name] = cRegistryKey::decodeText(attributeOf(*child, "value"));
        } else if (child->name() == "dir") {
            content.dirs[name] = child;
        }
    }
    return content;
}

} // namespace

// Compares the two elements with each other, not with the key, so another writer's change to an
// untouched value survives. With a=1, b=2 before and a=1, b=3, c=4 after, only b and c are set,
// even if the key now holds a=9.
void cRegistryKey::writeChanges(cXMLObject* before, cXMLObject& after) {
    const DirContent was = contentOf(before);
    std::set<std::string> items, dirs;
    for (std::size_t i = 0; i < after.childCount(); ++i) {
        cXMLNode* node = after.childAt(i);
        cXMLObject* child = dynamic_cast<cXMLObject*>(node);
        const std::string kind = child != nullptr ? child->name() : std::string();
        if (kind != "dir" && kind != "item") {
            throw cRegistryUnexpectedXMLObjectError(node->value(), __LINE__);
        }
        const std::string name = decodeText(attributeOf(*child, "name"));
        const std::string value = decodeText(attributeOf(*child, "value"));
        if (kind == "item") {
            // Noted even when unchanged, because names absent from this set are deleted at the
            // end.
            items.insert(name);
            auto old = was.items.find(name);
            if (old == was.items.end() || old->second != value) setValue(name, value);
            continue;
        }
        dirs.insert(name);
        auto old = was.dirs.find(name);
        const bool same =
            old != was.dirs.end() && decodeText(attributeOf(*old->second, "value")) == value;
        // A dir that another writer removed meanwhile is made again, rather than the rest of
        // the changes being given up.
        Handle handle = nullptr;
        // An unchanged dir is just opened. When its value differs or it is new, openKey is not
        // called, and createSubkey writes the value before the key is opened.
        if (!same || reg::openKey(handle_, name, true, handle) != reg::Status::ok) {
            createSubkey(name, value);
            handle = openSubkey(name, handle_, true);
        }
        cRegistryKey subkey(handle, name);
        // A dir that was not there before is compared with null, so all its content counts as new.
        subkey.writeChanges(old != was.dirs.end() ? old->second : nullptr, *child);
    }
    // Deletes just the names that `before` had and `after` lacks; a value that another writer
    // added is in neither and stays.
    for (const auto& item : was.items) {
        if (items.count(item.first) == 0) reg::deleteValue(handle_, item.first);
    }
    for (const auto& dir : was.dirs) {
        if (dirs.count(dir.first) != 0) continue;
        {
            Handle handle = nullptr;
            // A dir that no longer opens, for instance because another writer removed it, is
            // skipped. One that opens is emptied completely, including what others added to it.
            if (reg::openKey(handle_, dir.first, true, handle) != reg::Status::ok) continue;
            cRegistryKey subkey(handle, dir.first);
            subkey.clear();
        }
        reg::deleteKey(handle_, dir.first);
    }
}
