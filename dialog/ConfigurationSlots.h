// Keeping parameter sets: the four configuration slots of the state file (SET stores the current
// parameters under a typed name, USE brings them back, RESET the ones of prepare), and preset
// files "*.zan" (SAVE and LOAD), each holding exactly one parameter blob. A blob of another
// filter is ignored wherever it comes from.
#pragma once

#include "gui/Action.h"
#include "gui/IntReloader.h"

#include <cstddef>
#include <string>

class cDialogFilterPlugin;
namespace GUI {
class cFilterText;
class cGUIArea;
class cWindow;
} // namespace GUI

// The file dialogs' list of preset files (description and pattern) and their extension.
extern const char kPresetFilter[];
extern const char kPresetExtension[];
// The buffer a preset is made in and read into; a preset file holds at most one byte less.
constexpr std::size_t kPresetBufferSize = 10096;

// SET: asks for the slot's name, then stores the current parameters in the slot and writes the
// state file.
class cSetSlotAction : public GUI::cGUIAction {
public:
    cSetSlotAction(GUI::cGUIArea* area, char* name, int nameLength, GUI::cFilterText* label,
                   cDialogFilterPlugin* plugin, char* text);
    int execute() override;

    GUI::cGUIArea* area; // its window owns the naming dialog
    char* name;          // the slot's name buffer in the plug-in
    int nameLength;      // the longest name accepted
    GUI::cFilterText* label;
    cDialogFilterPlugin* plugin;
    char* text; // the slot's text buffer in the plug-in
};

// USE and RESET: applies the stored blob, redraws the registered views and reloads the area's
// controls. A slot never set does nothing.
class cUseSlotAction : public GUI::cIntReloader {
public:
    cUseSlotAction(cDialogFilterPlugin* plugin, const char* blob, GUI::cGUIArea* area);
    int execute() override;

    cDialogFilterPlugin* plugin;
    const char* blob; // a slot's text or the reset text, never changed here
    GUI::cGUIArea* area;
};

// SAVE: the current blob into a file the user chooses, replacing the file as a whole; never a
// file the run itself uses.
class cSavePresetAction : public GUI::cGUIAction {
public:
    cSavePresetAction(GUI::cWindow* window, cDialogFilterPlugin* plugin);
    int execute() override;

    GUI::cWindow* window; // owns the file dialog
    cDialogFilterPlugin* plugin;

private:
    // The box that tells why the preset was not saved.
    void notSaved(const std::string& why);
};

// LOAD: the blob of a file the user chooses; then the area's controls reload and the registered
// views redraw.
class cLoadPresetAction : public GUI::cIntReloader {
public:
    cLoadPresetAction(GUI::cWindow* window, cDialogFilterPlugin* plugin, GUI::cGUIArea* area);
    int execute() override;

    GUI::cWindow* window;
    cDialogFilterPlugin* plugin;
    GUI::cGUIArea* area;
};
