// The settings dialog behind the main window's SETTINGS button: three groups of two radio
// options for the user settings that every plug-in shares (default preview, real-time preview,
// information strip at open). OK keeps the choices and applies the real-time one at once;
// Cancel restores the values that held when the dialog opened.
#pragma once

#include "gui/Action.h"
#include "gui/Window.h"

#include <cstdint>
#include <memory>
#include <vector>

class cDialogFilterPlugin;
class cFilterSettings;
class cSettingsAccess;
class cSettingsDialog;
class cStringTable;
namespace GUI {
class cGUIArea;
class cGUIButton;
} // namespace GUI

// The buttons of one group of options, in the order they were added; the selected one shows
// its bitmaps swapped, which is the checked look.
class cRadioGroup {
public:
    void add(GUI::cGUIButton* button, int index, bool selected);
    void select(int index);
    int selected() const { return selected_; }

    std::vector<GUI::cGUIButton*> buttons; // owned by the widget tree
    // The setting's value as the window shows it: as the store held it when the window opened,
    // then the value of the option chosen last.
    int32_t value = 0;

private:
    int selected_ = 0;
};

// Chooses one option: the setting takes the option's value and the group checks it and holds
// it.
class cRadioOptionAction : public GUI::cGUIAction {
public:
    cRadioOptionAction(GUI::cGUIArea* root, cRadioGroup* group, int index, cSettingsAccess* access,
                       int type, int value)
        : root(root), group(group), index(index), access(access), type(type), value(value) {}
    int execute() override;

    GUI::cGUIArea* root;
    cRadioGroup* group;
    int index;
    cSettingsAccess* access;
    int type;
    int value;
};

// Takes a snapshot of the three settings when made; restores them and closes.
class cSettingsCancelAction : public GUI::cGUIAction {
public:
    cSettingsCancelAction(GUI::cWindow* dialog, cSettingsAccess* live);
    ~cSettingsCancelAction() override;
    int execute() override;

    std::unique_ptr<cFilterSettings> snapshot;
    std::unique_ptr<cSettingsAccess> snapshotAccess;
    GUI::cWindow* dialog;
    cSettingsAccess* live;
};

// Keeps what the window shows: writes each setting whose value there differs from what the
// store held when the window opened, and leaves the others as the store holds them, so that a
// choice another run made meanwhile stays. Writes the plug-in's state file and the settings (a
// store that cannot take them is told in a message box), applies the real-time choice to the
// panel's sliders, closes.
class cSettingsOkAction : public GUI::cGUIAction {
public:
    cSettingsOkAction(cFilterSettings* settings, cSettingsDialog* dialog,
                      cDialogFilterPlugin* plugin);
    int execute() override;

    cFilterSettings* settings;
    cSettingsDialog* dialog;
    cDialogFilterPlugin* plugin;
};

class cSettingsDialog : public GUI::cDialogModalWindow {
public:
    static constexpr int kWidth = 362;
    static constexpr int kHeight = 274;
    static constexpr int kGroupCount = 3;

    cSettingsDialog(GUI::cWindow* parent, cDialogFilterPlugin* plugin);
    ~cSettingsDialog() override;

    void build() override;
    // The close button is Cancel: the values that held when the dialog opened come back.
    intptr_t handleMessage(platform::WindowHandle hwnd, platform::Message message, uintptr_t wParam,
                           intptr_t lParam) override;

    cDialogFilterPlugin* plugin;
    cSettingsAccess* access;
    cStringTable* strings;
    cRadioGroup groups[kGroupCount];
    // The settings as the store held them when the window opened, by group.
    int32_t opened[kGroupCount] = {};
    cSettingsCancelAction* cancelAction = nullptr; // held by its button
};

// SETTINGS: the dialog over the main window, run modally and deleted.
class cOpenSettingsAction : public GUI::cGUIAction {
public:
    cOpenSettingsAction(GUI::cWindow* window, cSettingsAccess* access, cDialogFilterPlugin* plugin)
        : window(window), access(access), plugin(plugin) {}
    int execute() override;

    GUI::cWindow* window;
    cSettingsAccess* access;
    cDialogFilterPlugin* plugin;
};
