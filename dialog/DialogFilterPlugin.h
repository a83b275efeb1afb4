// The plug-in class of every filter: the render action over the filter's component, the user
// settings, the localized strings, and the state file beside the plug-in that keeps the four
// configuration slots and the reset state. A filter supplies the state file's name, its ID and
// its component.
#pragma once

#include "dialog/PluginAnswers.h"
#include "dialog/StateValues.h"
#include "kernel/EntryPoint.h"
#include "kernel/FilterPlugin.h"
#include "platform/RunFiles.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class cConfigFile;
class cFilterSettings;
class cNamedValueStore;
class cPanelFilterComponent;
class cPreviewRenderAction;
class cProcessorComponent;
class cSettingsAccess;
class cSmallVersionComponent;
class cStringTable;
class cValueSet;

// What a plug-in module registers before the host's first call: the filter's factory and the
// dialog layer's about box; with the filter's menu name, the name its windows go by where windows
// are listed; with its state file's name and its component, what the module answers a host
// before any call (registerPluginAnswers).
void registerDialogPlugin(PluginFactory factory, const char* menuName = nullptr,
                          const char* stateFile = nullptr, ComponentFactory component = nullptr);

class cDialogFilterPlugin : public cFilterPlugin {
public:
    static constexpr int kSlotCount = kStateSlotCount;
    static constexpr std::size_t kTextCapacity = kStateTextCapacity;
    static constexpr std::size_t kNameCapacity = kStateNameCapacity;
    static constexpr int kTileSize = 700;
    static constexpr int kTileOverlap = 100;
    // The build number that web links carry.
    static constexpr int kBuildNumber = 754;

    // Reads the state file and writes it back at once in the current form. A state file that
    // does not read back whole is first kept as "<name>.damaged" beside it.
    explicit cDialogFilterPlugin(const std::string& stateFileName);
    ~cDialogFilterPlugin() override;

    void parameters() override;
    // Keeps the parameters as they stand as the reset state and writes the state file before
    // the recorded parameters are applied.
    void prepare() override;
    // Values that feed a control are limited to its range after the blob is applied.
    void loadParameters(char* blob) override;
    // A read of the whole filter rectangle at one sampling step for the analysis action.
    void processAll() override;
    cComponentAction* renderAction() override;
    cComponentAction* processor() override { return nullptr; }
    // The main window; start runs it modally and deletes it.
    GUI::cWindow* dialog(int* ok) override;
    void setPreviewHost(cHost* host) override;

    // Made on first use and wrapped once.
    virtual cProcessorComponent* component();
    virtual cProcessorComponent* createComponent() = 0;
    virtual void setPanelComponent(cPanelFilterComponent* panel) { panel_ = panel; }
    virtual cPanelFilterComponent* panelComponent() { return panel_; }
    virtual cSmallVersionComponent* smallVersion();
    virtual cSmallVersionComponent* createSmallVersion();
    virtual int buildId() { return kBuildNumber; }

    // The current parameter blob into a buffer of that many bytes, terminator included. A blob
    // that does not fit leaves the buffer as it was and answers false.
    bool saveParametersInto(char* buffer, std::size_t capacity);

    // Writes what this run changed in the state values since it last read or wrote the state
    // file (the slots it set, the reset text) into the file as it stands, so that what other
    // runs of the filter wrote meanwhile stays. A state file that exists but cannot be read is
    // never overwritten: its content is unknown. A file not written is told (tellNotWritten),
    // at the window `owner` when a person asked for the write there.
    void saveState(const void* owner = nullptr);
    // The slot's text and name were set by this run: the next saveState writes them whatever
    // the file holds, also when they are what this run read.
    void markSlotSet(int slot);

    char* slotText(int slot) { return slotTexts_[slot].get(); }
    char* slotName(int slot) { return slotNames_[slot].get(); }
    char* resetText() { return resetText_.get(); }
    cSettingsAccess* settingsAccess() { return settingsAccess_.get(); }
    cFilterSettings* settings() { return settings_.get(); }
    cNamedValueStore* namedValues() { return namedValues_.get(); }
    cStringTable* strings() { return strings_; }
    void setStrings(cStringTable* strings) { strings_ = strings; }
    // The current string table's text for the key; empty without a table.
    std::string text(const char* key);
    const std::string& stateFileName() const { return stateFileName_; }
    // The files the plug-in itself uses, with what each is: its module, its state file, the
    // settings store, the locks and damaged copies of the two (platform::keptFiles), as they
    // stood when the instance was made, before it wrote any.
    const std::vector<platform::RunFile>& ownFiles() const { return ownFiles_; }
    // The sampling step that brings the longer side of a width x height rectangle to about 256.
    static int overviewStep(int width, int height);

protected:
    // The value set of the state file, with the slot names set to the empty-slot text.
    std::unique_ptr<cValueSet> stateValues();
    // The state values as they stand in the slot buffers.
    StateEntries stateEntries();

private:
    std::unique_ptr<cFilterSettings> settings_;
    std::unique_ptr<char[]> slotTexts_[kSlotCount];
    std::unique_ptr<char[]> resetText_;
    std::unique_ptr<char[]> slotNames_[kSlotCount];
    std::unique_ptr<cNamedValueStore> namedValues_;
    cSmallVersionComponent* smallVersion_ = nullptr;
    cStringTable* strings_ = nullptr;
    std::unique_ptr<cConfigFile> stateFile_;
    std::unique_ptr<cSettingsAccess> settingsAccess_;
    cPreviewRenderAction* renderAction_ = nullptr;
    cProcessorComponent* component_ = nullptr;
    cPanelFilterComponent* panel_ = nullptr;
    std::string stateFileName_;
    std::vector<platform::RunFile> ownFiles_;
    std::unique_ptr<cValueSet> stateValues_;
    // The state values as this run last read or wrote the state file: what saveState compares
    // with.
    StateEntries stateWritten_;
    StateMarks stateSet_{};
};
