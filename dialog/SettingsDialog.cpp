#include "dialog/SettingsDialog.h"

#include "dialog/DialogFilterPlugin.h"
#include "dialog/PanelFilterComponent.h"
#include "dialog/SettingsAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"
#include "platform/MessageBox.h"

#include <string>
#include <utility>

namespace {

constexpr int kFontHeight = 12;
constexpr int kFontWeight = 400;
constexpr int kLeftAligned = 5;
constexpr int kTextWidth = 400, kTextHeight = 18;
constexpr int kHeadingX = 25, kRadioX = 39, kOptionTextX = 55;

struct Option {
    const char* key;
    int radioY; // the text lies one row higher
    int value;
};
struct Group {
    const char* heading;
    int headingY;
    int type;
    Option options[2];
};
// The real-time group lists its second text first.
constexpr Group kGroups[cSettingsDialog::kGroupCount] = {
    {"settingsDialog/text0",
     44,
     cSettingsAccess::defaultPreview,
     {{"settingsDialog/text1", 63, 0}, {"settingsDialog/text2", 81, 1}}},
    {"settingsDialog/text3",
     100,
     cSettingsAccess::previewBehaviour,
     {{"settingsDialog/text5", 120, 0}, {"settingsDialog/text4", 140, 1}}},
    {"settingsDialog/text6",
     160,
     cSettingsAccess::showMoreBehaviour,
     {{"settingsDialog/text7", 180, 0}, {"settingsDialog/text8", 200, 1}}},
};

constexpr int kSettingTypes[] = {cSettingsAccess::defaultPreview, cSettingsAccess::previewBehaviour,
                                 cSettingsAccess::showMoreBehaviour};

GUI::cBitmap* bitmap(const char* name) {
    return new GUI::cBitmap(name, 0);
}

// Copies the three settings.
void copySettings(cSettingsAccess& from, cSettingsAccess& to) {
    for (int type : kSettingTypes) to.set(type, from.get(type));
}

} // namespace

void cRadioGroup::add(GUI::cGUIButton* button, int index, bool selected) {
    if (selected) {
        selected_ = index;
        std::swap(button->upBitmap, button->downBitmap);
    }
    buttons.push_back(button);
}

void cRadioGroup::select(int index) {
    if (index == selected_) return;
    for (int i : {selected_, index})
        if (i >= 0 && i < int(buttons.size()))
            std::swap(buttons[std::size_t(i)]->upBitmap, buttons[std::size_t(i)]->downBitmap);
    selected_ = index;
}

int cRadioOptionAction::execute() {
    access->set(type, value);
    group->select(index);
    group->value = value;
    root->invalidate(false);
    return 1;
}

cSettingsCancelAction::cSettingsCancelAction(GUI::cWindow* dialog, cSettingsAccess* live)
    : snapshot(std::make_unique<cFilterSettings>()),
      snapshotAccess(std::make_unique<cSettingsAccess>(0, 0, 0, 0, snapshot.get())), dialog(dialog),
      live(live) {
    copySettings(*live, *snapshotAccess);
    // Only a snapshot: written, it would put this run's values over those another run chose
    // since this one started.
    snapshot->forgetChanges();
}

cSettingsCancelAction::~cSettingsCancelAction() {
    snapshotAccess.reset();
    snapshot.reset();
}

int cSettingsCancelAction::execute() {
    copySettings(*snapshotAccess, *live);
    dialog->close();
    return 1;
}

cSettingsOkAction::cSettingsOkAction(cFilterSettings* settings, cSettingsDialog* dialog,
                                     cDialogFilterPlugin* plugin)
    : settings(settings), dialog(dialog), plugin(plugin) {}

int cSettingsOkAction::execute() {
    // What the window showed is kept: a setting the person changed there becomes a change to
    // write, even where this run's own value was already that; the others take the value the
    // store held at opening, which is no change.
    for (int g = 0; g < cSettingsDialog::kGroupCount; ++g) {
        const int type = kGroups[g].type;
        dialog->access->takeStored(type, dialog->opened[g]);
        if (dialog->groups[g].value != dialog->opened[g])
            dialog->access->set(type, dialog->groups[g].value);
    }
    plugin->saveState(dialog->hwnd);
    // The choices are written now, so that a store that cannot take them is told while the
    // person still looks at them. The plug-in's own store writes them: it writes only what this
    // run changed and has not written yet, so that a choice another run makes later is not put
    // back when this one ends; one the store could not take is written again then.
    settings->saveTelling(dialog->hwnd);
    if (cPanelFilterComponent* panel = plugin->panelComponent())
        panel->applyPreviewBehaviour(settings->getPreviewBehaviour());
    dialog->close();
    return 1;
}

cSettingsDialog::cSettingsDialog(GUI::cWindow* parent, cDialogFilterPlugin* plugin)
    : GUI::cDialogModalWindow(nullptr, parent), plugin(plugin), access(plugin->settingsAccess()),
      strings(currentStringTable()) {}

cSettingsDialog::~cSettingsDialog() {
    cancelAction = nullptr;
    delete root;
    root = nullptr;
}

void cSettingsDialog::build() {
    auto* area = new GUI::cFilterArea(0, 0, bitmap("SETTINGS_BMP"));
    area->setWindow(this);
    setRoot(area);

    // The window shows the settings as the store holds them now: another run may have chosen
    // since this one read them.
    {
        cFilterSettings stored;
        cSettingsAccess storedAccess(0, 0, 0, 0, &stored);
        for (int g = 0; g < kGroupCount; ++g) opened[g] = storedAccess.get(kGroups[g].type);
    }

    root->addChild(new GUI::cGUIActionButton(
        309, 240, bitmap("SETTINGS_OK_BUTTON"), bitmap("SETTINGS_OK_BUTTON_DOWN"),
        new cSettingsOkAction(plugin->settings(), this, plugin)));
    cancelAction = new cSettingsCancelAction(this, access);
    root->addChild(new GUI::cGUIActionButton(239, 240, bitmap("SETTINGS_CANCEL_BUTTON"),
                                             bitmap("SETTINGS_CANCEL_BUTTON_DOWN"), cancelAction));

    const std::string face = strings != nullptr ? strings->getText("Font") : std::string();
    std::vector<GUI::cFilterText*> texts;
    auto addText = [&](int x, int y, const char* key) {
        const std::string shown = strings != nullptr ? strings->getText(key) : std::string();
        auto* text = new GUI::cFilterText(x, y, kTextWidth, kTextHeight, "", face.c_str(),
                                          kFontHeight, kFontWeight, kLeftAligned);
        text->setText("%s", shown.c_str());
        text->setTransparent();
        texts.push_back(text);
    };

    // The buttons lie above the texts, so that a click on an option's text reaches its button.
    GUI::cBitmap* radioUp = bitmap("SETTINGS_RADIO_BUTTON");
    GUI::cBitmap* radioDown = bitmap("SETTINGS_RADIO_BUTTON_DOWN");
    radioUp->retain();
    radioDown->retain();
    for (int g = 0; g < kGroupCount; ++g) {
        const Group& group = kGroups[g];
        addText(kHeadingX, group.headingY, group.heading);
        const int32_t current = opened[g];
        groups[g].value = current;
        for (int i = 0; i < 2; ++i) {
            const Option& option = group.options[i];
            auto* action =
                new cRadioOptionAction(root, &groups[g], i, access, group.type, option.value);
            auto* radio =
                new GUI::cGUIActionButton(kRadioX, option.radioY, radioUp, radioDown, action);
            const int textY = option.radioY - 1;
            auto* overText = new GUI::cGUIActionButton(i == 0 ? 0 : kOptionTextX, textY, kTextWidth,
                                                       kTextHeight, action);
            groups[g].add(radio, i, (current != 0) == (i == 1));
            root->addChild(radio);
            root->addChild(overText);
            addText(kOptionTextX, textY, option.key);
        }
    }
    radioUp->release();
    radioDown->release();
    for (GUI::cFilterText* text : texts) root->addChild(text);

    // Dragging the background moves the dialog.
    auto* bar = new GUI::cGUIWindowBar(0, 0, root->width, root->height, this);
    bar->disablePainting();
    root->addChild(bar);
}

intptr_t cSettingsDialog::handleMessage(platform::WindowHandle h, platform::Message message,
                                        uintptr_t wParam, intptr_t lParam) {
    if (message == platform::Message::close && cancelAction != nullptr) {
        cancelAction->execute();
        return 1;
    }
    return GUI::cDialogModalWindow::handleMessage(h, message, wParam, lParam);
}

int cOpenSettingsAction::execute() {
    auto dialog = std::make_unique<cSettingsDialog>(window, plugin);
    dialog->open();
    return 1;
}
