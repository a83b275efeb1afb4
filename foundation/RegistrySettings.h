// Settings kept in the registry: the user tree is read when a settings object is made,
// changed in memory, and what changed in it is written back when it is destroyed; the machine
// tree is only read.
#pragma once

#include "foundation/XMLObject.h"

#include <cstdint>
#include <string>

class cRegistrySettings {
public:
    // Reads HKEY_CURRENT_USER/Software/<maker>/<product> and the same path below
    // HKEY_LOCAL_MACHINE, creating missing keys. Registry and XML errors are not raised: a tree
    // that cannot be read stays without items, so every default applies.
    cRegistrySettings(const std::string& productSubkey, const std::string& makerSubkey);
    // Saves the user tree (saveTelling).
    virtual ~cRegistrySettings();
    cRegistrySettings(const cRegistrySettings&) = delete;
    cRegistrySettings& operator=(const cRegistrySettings&) = delete;

    // Writes the items of the user tree that changed since it was read (or last saved) into
    // the user key; values that others wrote to the key meanwhile stay. Does nothing when the
    // user tree was not read whole, so that a failed read never wipes the key. Raises
    // cRegistryError when the store cannot take them; they are written again at the next save.
    virtual void save();
    // save, telling (tellNotWritten) that the store could not take the changes instead of
    // raising: at the window `owner` when a person asked for them there.
    void saveTelling(const void* owner = nullptr);
    // Takes the user tree as it stands for what was read: save then writes none of it, so that
    // a store made to hold values for a moment never puts them over what others wrote.
    void forgetChanges();

    std::string language() const { return language_; }
    // Reads the key <rootPath>/<product> into the tree; false when it could not be read whole
    // (the tree then holds an element without items). A key made for it that the store cannot
    // take is told (tellNotWritten).
    bool load(const std::string& rootPath, cXMLObjectHolder& tree);
    void findLanguage();

    cXMLObjectHolder& userTree() { return userTree_; }
    cXMLObjectHolder& machineTree() { return machineTree_; }

protected:
    std::string keyPath(const std::string& rootPath) const;

    std::string language_ = "english";
    cXMLObjectHolder userTree_;
    cXMLObjectHolder machineTree_;
    std::string userRootPath_;
    std::string machineRootPath_;
    std::string productSubkey_;
    std::string makerSubkey_;
    bool userTreeLoaded_ = false;
    // The user tree as read or last saved: what save compares with.
    std::string userTreeRead_;
};

// The settings shared by every filter of the product.
class cFilterSettings : public cRegistrySettings {
public:
    cFilterSettings();

    // The items of the three shared choices in the user tree.
    static constexpr const char* kDefaultPreview = "defaultpreview";
    static constexpr const char* kPreviewBehaviour = "previewbehaviour";
    static constexpr const char* kShowMoreBehaviour = "showmorebehaviour";

    int32_t getDefaultPreview() { return readInt(kDefaultPreview, lastDefaultPreview_); }
    int32_t getPreviewBehaviour() { return readInt(kPreviewBehaviour, lastPreviewBehaviour_); }
    int32_t getShowMoreBehaviour() { return readInt(kShowMoreBehaviour, lastShowMoreBehaviour_); }
    void setDefaultPreview(int32_t v) { writeInt(kDefaultPreview, lastDefaultPreview_, v); }
    void setPreviewBehaviour(int32_t v) { writeInt(kPreviewBehaviour, lastPreviewBehaviour_, v); }
    void setShowMoreBehaviour(int32_t v) {
        writeInt(kShowMoreBehaviour, lastShowMoreBehaviour_, v);
    }
    // Takes the item's value as the store holds it now (read by another settings object): the
    // getter answers it, and saving writes nothing of it until it is set to another value.
    void takeStored(const char* item, int32_t value);
    // The machine tree's "weblanguage", "usa" without one.
    std::string getWebLanguage();
    // "file:///" followed by the plug-in's folder.
    const std::string& folderUrl() const { return folderUrl_; }

private:
    int32_t readInt(const char* item, int32_t& last);
    void writeInt(const char* item, int32_t& last, int32_t value);

    int32_t lastDefaultPreview_ = 0;
    int32_t lastPreviewBehaviour_ = 0;
    int32_t lastShowMoreBehaviour_ = 0;
    std::string folderUrl_;
};
