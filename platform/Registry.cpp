#include "platform/Registry.h"

#include "platform/File.h"
#include "platform/LockedUpdate.h"
#include "platform/MessageBox.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
namespace registry {

namespace {

const char kHeader[] = "tintora-registry 1";
// Larger files and deeper keys are not ours: they are read as damaged. The trees hold a few
// settings; the bounds keep what a damaged file costs to read (as XML, too) small.
constexpr std::size_t kMaxFileSize = 1 << 20;
constexpr std::size_t kMaxDepth = 64;

using Path = std::vector<std::string>;

// Names match without case: the index of a table is kept by the folded name.
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
}

// Named entries in the order of their creation, found by name in constant time, so that a
// key of many values reads, changes and writes in time linear in them. An erased entry leaves
// a hole that the next access by position closes.
template <class T> class Table {
public:
    T* find(const std::string& name) {
        auto it = index_.find(folded(name));
        return it != index_.end() ? &entries_[it->second].item : nullptr;
    }
    // The entry of that name, made (under this spelling) when there is none.
    T& make(const std::string& name) {
        auto [it, made] = index_.try_emplace(folded(name), entries_.size());
        if (made) entries_.push_back({name, T(), true});
        return entries_[it->second].item;
    }
    // The name as the entry was made, or null.
    const std::string* spelling(const std::string& name) const {
        auto it = index_.find(folded(name));
        return it != index_.end() ? &entries_[it->second].name : nullptr;
    }
    bool erase(const std::string& name) {
        auto it = index_.find(folded(name));
        if (it == index_.end()) return false;
        Entry& e = entries_[it->second];
        e.live = false;
        e.item = T();
        index_.erase(it);
        ++holes_;
        return true;
    }
    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }
    // The n-th live entry in creation order.
    const std::string& nameAt(std::size_t n) { return entry(n).name; }
    T& at(std::size_t n) { return entry(n).item; }
    template <class F> void forEach(F f) const {
        for (const Entry& e : entries_) {
            if (e.live) f(e.name, e.item);
        }
    }

private:
    struct Entry {
        std::string name;
        T item;
        bool live;
    };
    Entry& entry(std::size_t n) {
        if (holes_ > 0) {
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return !e.live; }),
                           entries_.end());
            for (std::size_t i = 0; i < entries_.size(); ++i) index_[folded(entries_[i].name)] = i;
            holes_ = 0;
        }
        return entries_[n];
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t holes_ = 0;
};

struct Node {
    Table<std::string> values;
    Table<std::unique_ptr<Node>> subkeys;

    Node* subkey(const std::string& n) {
        std::unique_ptr<Node>* k = subkeys.find(n);
        return k != nullptr ? k->get() : nullptr;
    }
    Node* makeSubkey(const std::string& n) {
        std::unique_ptr<Node>& k = subkeys.make(n);
        if (!k) k = std::make_unique<Node>();
        return k.get();
    }
    const std::string* value(const std::string& n) { return values.find(n); }
    void set(const std::string& n, const std::string& data) { values.make(n) = data; }
    bool erase(const std::string& n) { return values.erase(n); }
};

Node* find(Node& root, const Path& path) {
    Node* node = &root;
    for (const std::string& n : path) {
        node = node->subkey(n);
        if (node == nullptr) return nullptr;
    }
    return node;
}

Node* make(Node& root, const Path& path) {
    Node* node = &root;
    for (const std::string& n : path) node = node->makeSubkey(n);
    return node;
}

// One change, kept until it is written so that it can be applied to a fresher file.
struct Change {
    enum Kind { createKey, deleteKey, setValue, deleteValue } kind;
    Path path;
    std::string name;
    std::string data;
};

void apply(Node& root, const Change& c) {
    switch (c.kind) {
    case Change::createKey:
        make(root, c.path);
        break;
    case Change::setValue:
        make(root, c.path)->set(c.name, c.data);
        break;
    case Change::deleteValue:
        if (Node* n = find(root, c.path)) n->erase(c.name);
        break;
    case Change::deleteKey:
        if (Node* n = find(root, c.path)) n->subkeys.erase(c.name);
        break;
    }
}

// --- file form ---

void writeQuoted(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void writeNode(std::string& out, const Node& node, Path& path) {
    if (!path.empty() || !node.values.empty()) {
        out += "key";
        for (const std::string& n : path) {
            out += ' ';
            writeQuoted(out, n);
        }
        out += '\n';
        node.values.forEach([&](const std::string& name, const std::string& data) {
            out += "value ";
            writeQuoted(out, name);
            out += ' ';
            writeQuoted(out, data);
            out += '\n';
        });
    }
    node.subkeys.forEach([&](const std::string& name, const std::unique_ptr<Node>& k) {
        path.push_back(name);
        writeNode(out, *k, path);
        path.pop_back();
    });
}

std::string toFileText(const Node& root) {
    std::string out = std::string(kHeader) + "\n";
    Path path;
    writeNode(out, root, path);
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads blank-separated quoted strings to the end of the line; false on anything else.
bool readQuotedList(const std::string& line, std::size_t pos, std::vector<std::string>& out) {
    for (;;) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos == line.size()) return true;
        if (line[pos] != '"') return false;
        std::string s;
        for (++pos;; ++pos) {
            if (pos >= line.size()) return false;
            char c = line[pos];
            if (c == '"') break;
            if (c != '\\') {
                s += c;
                continue;
            }
            if (++pos >= line.size()) return false;
            switch (line[pos]) {
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            case '"':
                s += '"';
                break;
            case '\\':
                s += '\\';
                break;
            case 'x': {
                int hi = pos + 2 < line.size() ? hexDigit(line[pos + 1]) : -1;
                int lo = hi >= 0 ? hexDigit(line[pos + 2]) : -1;
                if (lo < 0) return false;
                s += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default:
                return false;
            }
        }
        out.push_back(std::move(s));
        ++pos;
        if (pos < line.size() && line[pos] != ' ') return false;
    }
}

// Reads a tree file's text. Lines that do not read are skipped (values after a bad key line
// with them); a text without the header is not a tree file at all. False for damage.
bool fromFileText(const std::string& text, Node& root) {
    std::size_t pos = text.find('\n');
    if (text.compare(0, pos, kHeader) != 0) return false;
    bool intact = true;
    Node* current = nullptr;
    while (pos != std::string::npos && pos + 1 < text.size()) {
        std::size_t start = pos + 1;
        pos = text.find('\n', start);
        std::string line = text.substr(start, pos == std::string::npos ? pos : pos - start);
        std::vector<std::string> items;
        // A key has a name: an empty one would open its parent again, and enumerating it
        // would never end.
        if (line.compare(0, 3, "key") == 0 && (line.size() == 3 || line[3] == ' ') &&
            readQuotedList(line, 3, items) && items.size() <= kMaxDepth &&
            std::none_of(items.begin(), items.end(),
                         [](const std::string& n) { return n.empty(); })) {
            current = make(root, items);
        } else if (line.compare(0, 6, "value ") == 0 && readQuotedList(line, 6, items) &&
                   items.size() == 2) {
            if (current != nullptr) current->set(items[0], items[1]);
        } else {
            intact = false;
            if (line.compare(0, 3, "key") == 0) current = nullptr;
        }
    }
    return intact;
}

// --- files ---

// Reads a tree file as far as it reads. A missing or unreadable file, and one too large to be
// ours, is an empty tree. No lock is needed: writers rename whole files into place.
void load(const std::string& path, Node& root) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (readRegularFile(path, kMaxFileSize, bytes, why) == WholeFile::read)
        fromFileText(std::string(bytes.begin(), bytes.end()), root);
}

bool makeDirectories(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// --- trees ---

struct Tree {
    explicit Tree(const char* file) : fileName(file) {}

    const char* fileName;
    Node root;
    std::vector<Change> pending;
    int openKeys = 0;

    std::string path() const { return directory() + "/" + fileName; }

    // Reads the file again, keeping this process's pending changes on top. The files are
    // small; reading them whole is simpler and safer than guessing from their time stamps.
    void refresh() {
        Node fresh;
        load(path(), fresh);
        for (const Change& c : pending) apply(fresh, c);
        root = std::move(fresh);
    }

    Status flush() {
        if (pending.empty()) return Status::ok;
        std::string dir = directory();
        if (!makeDirectories(dir)) {
            setLastError(dir + ": " + std::strerror(errno));
            return Status::ioError;
        }
        // This process's changes go into the file as it stands under the store's lock, so the
        // changes other processes made meanwhile stay.
        Node merged;
        const bool written =
            updateLocked(path(), kMaxFileSize, [&](const std::string* standing, std::string& out) {
                const bool whole = standing == nullptr || fromFileText(*standing, merged);
                for (const Change& c : pending) apply(merged, c);
                out = toFileText(merged);
                return whole;
            });
        if (!written) return Status::ioError;
        pending.clear();
        root = std::move(merged);
        return Status::ok;
    }

    // Applies a change in memory and keeps it for the next write; without an open key the
    // change is written at once.
    Status change(Change c) {
        apply(root, c);
        pending.push_back(std::move(c));
        return openKeys == 0 ? flush() : Status::ok;
    }

    ~Tree() { flush(); }
};

Tree& tree(Root which) {
    static Tree trees[] = {Tree("classes_root.registry"), Tree("current_user.registry"),
                           Tree("users.registry"), Tree("local_machine.registry")};
    return trees[static_cast<int>(which)];
}

} // namespace

struct KeyObject {
    Tree* tree;
    Path path;
    bool writable;
    bool predefined;
};

namespace {

RefusalHook& refusalHook() {
    static RefusalHook hook;
    return hook;
}

bool refused(Operation op, Key key, const std::string& name) {
    if (!refusalHook()) return false;
    std::string path;
    for (const std::string& n : key->path) path += (path.empty() ? "" : "/") + n;
    return refusalHook()(op, path, name);
}

KeyObject* predefined(Root which) {
    static KeyObject keys[] = {{&tree(Root::classesRoot), {}, true, true},
                               {&tree(Root::currentUser), {}, true, true},
                               {&tree(Root::users), {}, true, true},
                               {&tree(Root::localMachine), {}, true, true}};
    return &keys[static_cast<int>(which)];
}

// The key's node, read afresh when the process holds no key of the tree open.
Node* nodeOf(Key key) {
    if (key == nullptr) return nullptr;
    if (key->tree->openKeys == 0) key->tree->refresh();
    return find(key->tree->root, key->path);
}

Status openChild(Key parent, const std::string& name, bool writable, bool create, Key& out) {
    out = nullptr;
    if (parent == nullptr) return Status::invalidHandle;
    Node* node = nodeOf(parent);
    if (node == nullptr) return Status::notFound;
    Operation op = create     ? Operation::create
                   : writable ? Operation::openWritable
                              : Operation::open;
    if (refused(op, parent, name)) return Status::accessDenied;
    Path path = parent->path;
    if (!name.empty()) {
        if (path.size() >= kMaxDepth) return Status::accessDenied;
        Node* child = node->subkey(name);
        if (child == nullptr) {
            if (!create) return Status::notFound;
            if (!parent->writable) return Status::accessDenied;
        }
        path.push_back(child != nullptr ? *node->subkeys.spelling(name) : name);
    }
    Tree* t = parent->tree;
    ++t->openKeys;
    if (create) t->change({Change::createKey, path, {}, {}});
    out = new KeyObject{t, std::move(path), writable, false};
    return Status::ok;
}

} // namespace

Key root(Root which) {
    return predefined(which);
}

bool isRoot(Key key) {
    return key != nullptr && key->predefined;
}

Status openKey(Key parent, const std::string& name, bool writable, Key& out) {
    return openChild(parent, name, writable, false, out);
}

Status createKey(Key parent, const std::string& name, Key& out) {
    if (parent != nullptr && !parent->writable) {
        out = nullptr;
        return Status::accessDenied;
    }
    return openChild(parent, name, true, true, out);
}

Status closeKey(Key key) {
    if (key == nullptr) return Status::invalidHandle;
    if (key->predefined) return Status::ok;
    Tree* t = key->tree;
    delete key;
    if (--t->openKeys > 0) return Status::ok;
    return t->flush();
}

Status setValue(Key key, const std::string& name, const std::string& data) {
    if (key == nullptr) return Status::invalidHandle;
    if (!key->writable || refused(Operation::setValue, key, name)) return Status::accessDenied;
    if (nodeOf(key) == nullptr) return Status::notFound;
    return key->tree->change({Change::setValue, key->path, name, data});
}

Status queryValue(Key key, const std::string& name, std::string& data) {
    if (key == nullptr) return Status::invalidHandle;
    Node* node = nodeOf(key);
    const std::string* found = node != nullptr ? node->value(name) : nullptr;
    if (found == nullptr) return Status::notFound;
    data = *found;
    return Status::ok;
}

Status enumValue(Key key, uint32_t index, std::string& name, std::string& data) {
    if (key == nullptr) return Status::invalidHandle;
    if (refused(Operation::enumerate, key, "")) return Status::accessDenied;
    Node* node = nodeOf(key);
    if (node == nullptr) return Status::notFound;
    if (index >= node->values.size()) return Status::noMoreItems;
    name = node->values.nameAt(index);
    data = node->values.at(index);
    return Status::ok;
}

Status enumKey(Key key, uint32_t index, std::string& name) {
    if (key == nullptr) return Status::invalidHandle;
    if (refused(Operation::enumerate, key, "")) return Status::accessDenied;
    Node* node = nodeOf(key);
    if (node == nullptr) return Status::notFound;
    if (index >= node->subkeys.size()) return Status::noMoreItems;
    name = node->subkeys.nameAt(index);
    return Status::ok;
}

Status deleteValue(Key key, const std::string& name) {
    if (key == nullptr) return Status::invalidHandle;
    if (!key->writable || refused(Operation::deleteValue, key, name)) return Status::accessDenied;
    Node* node = nodeOf(key);
    if (node == nullptr || node->value(name) == nullptr) return Status::notFound;
    return key->tree->change({Change::deleteValue, key->path, name, {}});
}

Status deleteKey(Key parent, const std::string& name) {
    if (parent == nullptr) return Status::invalidHandle;
    if (!parent->writable || refused(Operation::deleteKey, parent, name)) {
        return Status::accessDenied;
    }
    Node* node = nodeOf(parent);
    if (node == nullptr) return Status::notFound;
    Node* child = node->subkey(name);
    if (child == nullptr) return Status::notFound;
    if (!child->subkeys.empty()) return Status::accessDenied;
    return parent->tree->change({Change::deleteKey, parent->path, name, {}});
}

Status flushKey(Key key) {
    if (key == nullptr) return Status::invalidHandle;
    return key->tree->flush();
}

void setRefusalHook(RefusalHook hook) {
    refusalHook() = std::move(hook);
}

std::string treeFile(Root which) {
    return tree(which).path();
}

std::string directory() {
    const char* dir = std::getenv("TINTORA_REGISTRY_DIR");
    if (dir != nullptr && dir[0] != '\0') return dir;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/tintora";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        struct passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/tintora";
}

} // namespace registry
} // namespace platform
