#include "dialog/ConfigurationSlots.h"

#include "dialog/DialogFilterPlugin.h"
#include "foundation/File.h"
#include "gui/FileWindow.h"
#include "gui/FilterText.h"
#include "gui/GUIArea.h"
#include "gui/TextLineWindow.h"
#include "gui/Window.h"
#include "platform/MessageBox.h"
#include "platform/RunFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

const char kPresetFilter[] = "zan filterfiles {*.zan}\0*.zan\0";
const char kPresetExtension[] = "zan";

namespace {

// The whole file when it holds a blob that fits the preset buffer with its terminator; empty
// for an empty, unreadable or longer file (a cut blob would apply half a parameter set).
std::vector<char> readPreset(cFile& file) {
    std::vector<char> buffer(kPresetBufferSize, '\0');
    if (!file.open()) return {};
    const int64_t size = file.size();
    if (size <= 0 || size > int64_t(kPresetBufferSize - 1)) return {};
    int64_t done = 0;
    while (done < size) {
        const int64_t n = file.read(buffer.data() + done, std::size_t(size - done));
        if (n <= 0) return {};
        done += n;
    }
    return buffer;
}

} // namespace

// --- cSetSlotAction ---

cSetSlotAction::cSetSlotAction(GUI::cGUIArea* area, char* name, int nameLength,
                               GUI::cFilterText* label, cDialogFilterPlugin* plugin, char* text)
    : area(area), name(name), nameLength(nameLength), label(label), plugin(plugin), text(text) {}

int cSetSlotAction::execute() {
    const std::string message = plugin->text("SetDialog/Message");
    const std::string cancel = plugin->text("SetDialog/Cancel");
    const std::string ok = plugin->text("SetDialog/OK");
    GUI::cTextLineWindow naming(name, nameLength, message.c_str(), cancel.c_str(), ok.c_str(),
                                nullptr);
    if (!naming.run(area != nullptr ? area->getWindow() : nullptr)) return 0;
    std::snprintf(name, cDialogFilterPlugin::kNameCapacity, "%s", naming.text());
    if (label != nullptr) {
        label->setText("%s", name);
        label->invalidate(false);
    }
    plugin->saveParametersInto(text, cDialogFilterPlugin::kTextCapacity);
    for (int slot = 0; slot < cDialogFilterPlugin::kSlotCount; ++slot)
        if (plugin->slotText(slot) == text) plugin->markSlotSet(slot);
    GUI::cWindow* window = area != nullptr ? area->getWindow() : nullptr;
    plugin->saveState(window != nullptr ? window->hwnd : nullptr);
    return 1;
}

// --- cUseSlotAction ---

cUseSlotAction::cUseSlotAction(cDialogFilterPlugin* plugin, const char* blob, GUI::cGUIArea* area)
    : plugin(plugin), blob(blob), area(area) {}

int cUseSlotAction::execute() {
    if (blob == nullptr || blob[0] == '\0') return 0;
    // Applying strips the ID in place: the slot keeps its blob as stored.
    std::vector<char> copy(blob, blob + std::strlen(blob) + 1);
    plugin->loadParameters(copy.data());
    GUI::cIntReloader::execute();
    if (area != nullptr) area->reload();
    return 1;
}

// --- cSavePresetAction ---

cSavePresetAction::cSavePresetAction(GUI::cWindow* window, cDialogFilterPlugin* plugin)
    : window(window), plugin(plugin) {}

int cSavePresetAction::execute() {
    GUI::cSaveWindow dialog(kPresetFilter, kPresetExtension, window);
    std::unique_ptr<cFile> file(dialog.show());
    if (!file) return 0;
    // Never over a file the run itself uses: its images, its script, the plug-in, its state.
    const std::vector<platform::RunFile>& own = plugin->ownFiles();
    const platform::RunFile* used = platform::findRunFile(file->path(), platform::runFiles());
    if (used == nullptr) used = platform::findRunFile(file->path(), own);
    if (used != nullptr) {
        notSaved(file->path() + ": is " + used->what + "; it is not written over");
        return 0;
    }
    std::vector<char> blob(kPresetBufferSize, '\0');
    if (!plugin->saveParametersInto(blob.data(), blob.size())) return 0;
    // No terminator; a longer file before is replaced as a whole, and a failure leaves it.
    if (file->replace(blob.data(), std::strlen(blob.data()))) return 1;
    std::string why = platform::lastErrorText();
    if (why.find(file->path()) == std::string::npos) why = file->path() + ": " + why;
    notSaved(why);
    return 0;
}

void cSavePresetAction::notSaved(const std::string& why) {
    // The person must not go on believing the preset is kept.
    const std::string text = "The preset was not saved.\n" + platform::oneLine(why);
    platform::messageBox(window != nullptr ? window->hwnd : nullptr, text.c_str(), "Error",
                         platform::boxOk | platform::boxIconError);
}

// --- cLoadPresetAction ---

cLoadPresetAction::cLoadPresetAction(GUI::cWindow* window, cDialogFilterPlugin* plugin,
                                     GUI::cGUIArea* area)
    : window(window), plugin(plugin), area(area) {}

int cLoadPresetAction::execute() {
    GUI::cOpenWindow dialog(kPresetFilter, kPresetExtension, window);
    std::unique_ptr<cFile> file(dialog.show());
    if (!file) return 0;
    if (!file->open()) {
        // Any other file that cannot be opened changes nothing, without a word; a folder is a
        // choice the person must hear was no preset.
        if (file->openError() == EISDIR) {
            const std::string text =
                "The preset was not loaded.\n" + file->path() + ": is a folder";
            platform::messageBox(window != nullptr ? window->hwnd : nullptr, text.c_str(), "Error",
                                 platform::boxOk | platform::boxIconError);
        }
        return 0;
    }
    std::vector<char> blob = readPreset(*file);
    file->close();
    if (blob.empty()) return 0;
    plugin->loadParameters(blob.data());
    if (area != nullptr) area->reload();
    GUI::cIntReloader::execute();
    return 1;
}
