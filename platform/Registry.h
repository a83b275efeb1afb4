// The registry: trees of keys holding named text values, one file per tree, shared by every
// plug-in and process.
//
// A process reads a tree's file afresh whenever it opens a key while it holds no other key of
// that tree open, and keeps its changes in memory. They are written at flushKey, or when the
// last open key of the tree is closed: under a file lock the file is read again, this process's
// changes are applied to it in order, and the result replaces the file atomically (temporary
// file and rename). A reader therefore never sees half of another process's changes, and
// changes of different processes to different keys are all kept.
//
// Files live in $TINTORA_REGISTRY_DIR, else $XDG_CONFIG_HOME/tintora, else ~/.config/tintora.
// Key and value names match without case; values enumerate in the order of their creation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
namespace registry {

struct KeyObject;
using Key = KeyObject*;

enum class Root { classesRoot, currentUser, users, localMachine };

enum class Status { ok, notFound, noMoreItems, accessDenied, invalidHandle, ioError };

// The predefined key of a root; it is never closed and is writable.
Key root(Root which);
bool isRoot(Key key);

// Opens the subkey `name` (one component; "" opens the key itself again).
Status openKey(Key parent, const std::string& name, bool writable, Key& out);
// Opens the subkey writable, creating it when missing; the parent must be writable.
Status createKey(Key parent, const std::string& name, Key& out);
// Closes an opened key; closing the last open key of a tree writes its pending changes.
Status closeKey(Key key);

// "" names the key's unnamed default value.
Status setValue(Key key, const std::string& name, const std::string& data);
Status queryValue(Key key, const std::string& name, std::string& data);
Status enumValue(Key key, uint32_t index, std::string& name, std::string& data);
Status enumKey(Key key, uint32_t index, std::string& name);
Status deleteValue(Key key, const std::string& name);
// Refused (accessDenied) while the subkey has subkeys of its own.
Status deleteKey(Key parent, const std::string& name);
// Writes the pending changes of the key's tree.
Status flushKey(Key key);

// The folder holding the tree files, as the environment gives it now.
std::string directory();
// The file holding the tree of a root, in that folder.
std::string treeFile(Root which);

// Switch for tests: operations for which the hook answers true are refused with accessDenied,
// as a registry with access rights refuses them. keyPath is the key's path below its root with
// "/" between the names; name is the value or subkey concerned ("" for none).
enum class Operation { open, openWritable, create, setValue, deleteValue, deleteKey, enumerate };
using RefusalHook =
    std::function<bool(Operation op, const std::string& keyPath, const std::string& name)>;
void setRefusalHook(RefusalHook hook);

} // namespace registry
} // namespace platform
