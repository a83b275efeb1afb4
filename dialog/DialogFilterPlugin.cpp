/*
 * Runs the life of a filter plug-in instance around its state file, its component and its render
 * action. The constructor reads the state file into plain text buffers, and saveState later
 * compares those buffers with a snapshot to find what this run changed. The component, its small
 * version and the render action are made on first use and held by reference count until the
 * destructor. Parameters travel as text blobs: prepare stores the current one as the reset state
 * before the base class goes on, and loadParameters limits the panel's values after applying one.
 */
#include "dialog/DialogFilterPlugin.h"

#include "dialog/AboutWindow.h"
#include "dialog/FilterMainWindow.h"
#include "dialog/PanelFilterComponent.h"
#include "dialog/PreviewHost.h"
#include "dialog/PreviewRenderAction.h"
#include "dialog/SettingsAccess.h"
#include "dialog/StateValues.h"
#include "foundation/File.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "foundation/ValueSet.h"
#include "gui/Cursor.h"
#include "kernel/Host.h"
#include "kernel/NamedValueStore.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"
#include "platform/MessageBox.h"
#include "platform/Utf.h"
#include "platform/Window.h"

#include <cstring>
#include <optional>

namespace {

std::unique_ptr<char[]> emptyText(std::size_t capacity) {
    std::unique_ptr<char[]> text(new char[capacity]);
    std::memset(text.get(), 0, capacity);
    return text;
}

} // namespace

void registerDialogPlugin(PluginFactory factory, const char* menuName, const char* stateFile,
                          ComponentFactory component) {
    setPluginFactory(factory);
    registerPluginAnswers(stateFile, component);
    setAboutBox(runAboutWindow);
    if (menuName != nullptr) platform::setUntitledWindowName(platform::utf8ToUtf16(menuName));
}

cDialogFilterPlugin::cDialogFilterPlugin(const std::string& stateFileName)
    : stateFileName_(stateFileName) {
    settings_ = std::make_unique<cFilterSettings>();
    settingsAccess_ = std::make_unique<cSettingsAccess>(10, 10, 10, 10, settings_.get());
    tiler().setTileSize(kTileSize, kTileSize, kTileOverlap);
    // The table has to be loaded before stateValues below, which takes the text for empty slots
    // from it.
    loadStringTable();
    strings_ = currentStringTable();
    stateFile_ = std::make_unique<cConfigFile>(stateFileName);
    // Noted before the state file is written, so that a hard link of it stays known as it.
    ownFiles_ = platform::keptFiles(cModulePath().path(), stateFile_->path());
    const std::optional<std::string> text = stateFile_->read();
    // All buffers must exist before stateValues, which writes the names and hands out raw pointers
    // into them. They are not reallocated later, so the value set and the window's slot actions
    // can keep those pointers while the instance lives.
    for (auto& slot : slotTexts_) slot = emptyText(kTextCapacity);
    resetText_ = emptyText(kTextCapacity);
    for (auto& name : slotNames_) name = emptyText(kNameCapacity);
    stateValues_ = stateValues();
    // A text that does not read back whole is kept aside when the file is written.
    if (text) readStateText(*stateValues_, *text);
    // The snapshot equals the buffers here, so this first save carries no slot change of its own
    // into the file.
    stateWritten_ = stateEntries();
    saveState();
    namedValues_ = std::make_unique<cNamedValueStore>();
}

cDialogFilterPlugin::~cDialogFilterPlugin() {
    for (auto& slot : slotTexts_) slot.reset();
    for (auto& name : slotNames_) name.reset();
    resetText_.reset();
    // The graph lets go of the component with the action.
    if (renderAction_) static_cast<GUI::cAction*>(renderAction_)->release();
    renderAction_ = nullptr;
    stateFile_.reset();
    settings_.reset(); // writes the user settings back
    stateValues_.reset();
    settingsAccess_.reset();
    strings_ = nullptr;
    // Goes before namedValues_, because createSmallVersion gave the small version a raw pointer to
    // that store.
    if (smallVersion_) smallVersion_->unwrap();
    namedValues_.reset();
    if (component_) component_->unwrap();
}

std::unique_ptr<cValueSet> cDialogFilterPlugin::stateValues() {
    strings_ = currentStringTable();
    const std::string empty = strings_ ? strings_->getText("StatePanel/empty_slot_string") : "";
    // The empty-slot text goes in before the file is read, so a name the file does not supply
    // keeps it.
    for (auto& name : slotNames_) copyStateText(name.get(), kNameCapacity, empty);
    char* texts[kSlotCount];
    char* names[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i) {
        texts[i] = slotTexts_[i].get();
        names[i] = slotNames_[i].get();
    }
    return makeStateValues(texts, names, resetText_.get());
}

void cDialogFilterPlugin::markSlotSet(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    // The marks hold the slot texts first, then the names, then the reset text. With four slots,
    // slot 2 sets marks 2 and 6, and the reset text has the last one.
    stateSet_[std::size_t(slot)] = stateSet_[std::size_t(kSlotCount + slot)] = true;
}

StateEntries cDialogFilterPlugin::stateEntries() {
    const char* texts[kSlotCount];
    const char* names[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i)
        texts[i] = slotTexts_[i].get(), names[i] = slotNames_[i].get();
    return stateEntriesOf(texts, names, resetText_.get());
}

void cDialogFilterPlugin::saveState(const void* owner) {
    if (!stateFile_ || !stateValues_) return;
    // Only what this run changed goes into the file as it stands: other runs of the filter may
    // have set other slots meanwhile.
    const StateEntries now = stateEntries();
    const std::string emptyName = text("StatePanel/empty_slot_string");
    const bool written = stateFile_->update([&](const std::string* standing, std::string& merged) {
        return mergeStateText(standing != nullptr ? *standing : std::string(), stateWritten_, now,
                              stateSet_, emptyName, merged);
    });
    // Snapshot and marks move on only after a successful write. After a failure both stay, so the
    // next saveState offers the same changes again.
    if (written) {
        stateWritten_ = now;
        stateSet_.fill(false);
        return;
    }
    const std::string path = stateFile_->path();
    tellNotWritten(owner, "The state file was not written.",
                   path.empty() ? stateFile_->name() : path, platform::lastErrorText());
}

std::string cDialogFilterPlugin::text(const char* key) {
    return strings_ != nullptr ? strings_->getText(key) : std::string();
}

void cDialogFilterPlugin::parameters() {
    cFilterPlugin::parameters();
    strings_ = currentStringTable();
}

void cDialogFilterPlugin::prepare() {
    if (resetText_) saveParametersInto(resetText_.get(), kTextCapacity);
    stateSet_.back() = true; // the reset text is this run's
    saveState();
    cFilterPlugin::prepare();
}

bool cDialogFilterPlugin::saveParametersInto(char* buffer, std::size_t capacity) {
    cComponentAction* action = renderAction();
    if (action == nullptr || capacity == 0) return false;
    // The blob is first made in a buffer sized by the action, so one that is too long never
    // touches the caller's buffer. A capacity of 100 takes at most 99 characters, the last byte
    // being the terminator.
    std::unique_ptr<char[]> blob = emptyText(std::size_t(action->textSize()) + 5);
    saveParameters(blob.get());
    if (std::strlen(blob.get()) >= capacity) return false;
    copyStateText(buffer, capacity, blob.get());
    return true;
}

void cDialogFilterPlugin::loadParameters(char* blob) {
    cFilterPlugin::loadParameters(blob);
    // The panel is optional; it is null until a filter registers one through setPanelComponent.
    if (panel_) panel_->limitValues();
}

int cDialogFilterPlugin::overviewStep(int width, int height) {
    // 1000 x 600 gives 3.9, rounded to step 4, which makes the longer side 250. 100 x 50 gives
    // 0.39, which rounds to 0 and is raised to 1, so processAll never divides by zero.
    const float larger = std::max(float(width) / 256.0f, float(height) / 256.0f);
    const int step = int(larger + 0.5f);
    return step < 1 ? 1 : step;
}

void cDialogFilterPlugin::processAll() {
    // processor() answers null unless a filter overrides it, so by default no pixels are
    // requested.
    cComponentAction* action = processor();
    cHost* h = host();
    if (action == nullptr || h == nullptr) return;
    cRect rect;
    h->filterRect(rect);
    const int step = overviewStep(rect.width(), rect.height());
    // The region is requested in sampled coordinates, so the rectangle shrinks by the same step
    // that is passed along with it.
    rect.divide(step, step);
    h->requestRegion(rect, step);
    action->notify();
    // A refused region leaves nothing to analyse: the host's buffer may hold older pixels.
    cPixelBlock* input = nullptr;
    if (!h->requestFailed()) h->inputBlock(input);
    if (input) {
        // The block belongs to this method from here on. Input and clone are both deleted once the
        // action has rendered.
        std::unique_ptr<cPixelBlock> block(input);
        std::unique_ptr<cPixelBlock> clone(block->clone());
        action->render(block.get(), clone.get());
    }
    GUI::applyCurrentCursor();
}

cComponentAction* cDialogFilterPlugin::renderAction() {
    if (renderAction_ == nullptr) {
        auto* action = new cPreviewRenderAction();
        action->retain();
        renderAction_ = action;
        // The first call also creates the component. Without one the action is still kept, but has
        // no node.
        if (cProcessorComponent* c = component()) action->setNode(action->image()->feed(c));
    }
    return renderAction_;
}

GUI::cWindow* cDialogFilterPlugin::dialog(int* ok) {
    return new cFilterMainWindow(this, ok);
}

void cDialogFilterPlugin::setPreviewHost(cHost* host) {
    ::setPreviewHost(host);
}

cProcessorComponent* cDialogFilterPlugin::component() {
    if (component_ == nullptr) {
        component_ = createComponent();
        if (component_) component_->wrap();
    }
    return component_;
}

cSmallVersionComponent* cDialogFilterPlugin::smallVersion() {
    if (smallVersion_ == nullptr) {
        smallVersion_ = createSmallVersion();
        if (smallVersion_) smallVersion_->wrap();
    }
    return smallVersion_;
}

cSmallVersionComponent* cDialogFilterPlugin::createSmallVersion() {
    // When memory runs out this gives null; smallVersion then wraps nothing and tries again on its
    // next call.
    return new (std::nothrow) cSmallVersionComponent(namedValues_.get());
}
