/*
 * Builds a filter's modal main window and connects its widgets to the plug-in. Five previews are
 * spread over three arrangements, of which the mode actions choose the one to show; each preview
 * has its own render action and a switch between the filtered and the plain image. The build order
 * matters: previews come first, then the actions that refresh them, then the component's panel,
 * and the render actions last. OK reports success by writing 0 through the result pointer, while
 * Cancel closes the window and leaves that value alone. The destructor drops the held actions and
 * switches and makes the component forget its widgets before they are deleted.
 */
#include "dialog/FilterMainWindow.h"

#include "dialog/AboutWindow.h"
#include "dialog/ConfigurationSlots.h"
#include "dialog/DialogFilterPlugin.h"
#include "dialog/HistogramWindow.h"
#include "dialog/OpenUrl.h"
#include "dialog/PanelFilterComponent.h"
#include "dialog/PipetteAction.h"
#include "dialog/PipetteColorArea.h"
#include "dialog/PreviewArrangement.h"
#include "dialog/PreviewHost.h"
#include "dialog/PreviewRenderAction.h"
#include "dialog/PreviewSwitch.h"
#include "dialog/PreviewToolbar.h"
#include "dialog/PreviewView.h"
#include "dialog/SettingsDialog.h"
#include "dialog/ShowMore.h"
#include "dialog/StatusPanel.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/Bitmap.h"
#include "gui/DialogAction.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "gui/FilterText.h"
#include "gui/Frame.h"
#include "gui/GUIButton.h"
#include "gui/PopUp.h"
#include "kernel/Host.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

namespace {

constexpr int kFontHeight = 12;
constexpr int kFontWeight = 400;
constexpr int kLeftAligned = 5;

GUI::cBitmap* bitmap(const char* name) {
    return new GUI::cBitmap(name, 0);
}

// A black outline around the widget, grown by `by` pixels on every side.
GUI::cFrame* frameAround(GUI::cGUIObject* widget, int by) {
    return new GUI::cFrame(widget, -by, 0, 0, 0);
}

// Without a preview host the rectangle keeps its default value.
cRect hostFilterRect() {
    cRect r;
    if (cHost* host = previewHost()) host->filterRect(r);
    return r;
}

// Where the five previews sit in their arrangements, and which show the filtered image at first.
struct PreviewPlace {
    int arrangement;
    int x, y, width, height;
    bool initiallyOn;
};
// The order fixes the preview indices: 0 is the single view, 1 and 2 stand side by side, 3 and 4
// are stacked. The coordinates count within the arrangement's area. The last field sets both the
// button's first bitmap and the switch's first state, so the two agree.
constexpr PreviewPlace kPreviewPlaces[cFilterMainWindow::kPreviewCount] = {
    {cFilterMainWindow::single, 2, 15, 350, 360, true},
    {cFilterMainWindow::sideBySide, 2, 15, 171, 361, false},
    {cFilterMainWindow::sideBySide, 181, 15, 171, 361, true},
    {cFilterMainWindow::stacked, 2, 15, 350, 170, false},
    {cFilterMainWindow::stacked, 2, 205, 350, 170, true},
};

} // namespace

int cOkAction::execute() {
    // A disabled OK leaves the window open and the result untouched.
    if (!isEnabled()) return 0;
    if (result != nullptr) *result = 0;
    if (window != nullptr) window->close();
    return 1;
}

int cCloseDialogAction::execute() {
    if (window != nullptr) window->close();
    return 1;
}

cFilterMainWindow::cFilterMainWindow(cDialogFilterPlugin* p, int* r)
    : GUI::cDialogModalWindow(nullptr, nullptr), result(r), plugin(p),
      settings_(std::make_unique<cFilterSettings>()) {}

cFilterMainWindow::~cFilterMainWindow() {
    GUI::replaceHeld(showMoreAction, nullptr);
    // Closed while armed: the cursor and the presses are given back.
    if (pipetteAction != nullptr) pipetteAction->disarm();
    GUI::replaceHeld(pipetteAction, nullptr);
    // The component's panel and views go with the widgets.
    if (auto* component = dynamic_cast<cDialogComponent*>(plugin->component()))
        component->forgetArea();
    // The root takes the arrangements, previews, info strip and panel with it, so the raw pointers
    // to them must not be used after this.
    delete root;
    root = nullptr;
    if (previewSwitches[0] != nullptr)
        for (cPreviewSwitch*& s : previewSwitches) {
            // Gives back the reference taken by wrap in setUpRenderActions.
            if (s != nullptr) s->unwrap();
            s = nullptr;
        }
}

void cFilterMainWindow::open() {
    // The key action added in build writes its outcome here. Starting from 1 means that only a
    // keyboard confirmation, which leaves 0, is passed on as OK after the window closes.
    keyResult_ = 1;
    GUI::cDialogModalWindow::open();
    if (keyResult_ == 0 && result != nullptr) *result = 0;
}

void cFilterMainWindow::moveTo(int x, int y) {
    GUI::cDialogModalWindow::moveTo(x, y);
    // The window can be moved before build has made the action, hence the null check.
    if (showMoreAction != nullptr && settings_->getShowMoreBehaviour() != 0)
        showMoreAction->execute();
}

GUI::cGUIActionButton* cFilterMainWindow::addButton(GUI::cGUIArea* parent, int x, int y,
                                                    const char* up, const char* down,
                                                    GUI::cGUIAction* action) {
    auto* button = new GUI::cGUIActionButton(x, y, bitmap(up), bitmap(down), action);
    parent->addChild(button);
    return button;
}

void cFilterMainWindow::build() {
    auto* mainScreen = new GUI::cFilterArea(0, 0, bitmap("MAINSCREEN"));
    mainScreen->setWindow(this);
    setRoot(mainScreen);

    // Kept in a member because the calls below and the text widgets get only a pointer to its
    // characters, which has to stay valid while the window lives.
    face_ = plugin->text("Font");
    GUI::setSliderFontFace(face_.c_str());
    GUI::setPopUpFontFace(face_.c_str());
    cPipetteColorArea::setDefaultFontName(face_.c_str());

    root->setAction(GUI::evChar, new GUI::cDialogAction(root, this, &keyResult_));

    addButton(root, 613, 440, "OK_UP", "OK_DOWN", new cOkAction(this, result));
    addButton(root, 529, 440, "CANCEL_UP", "CANCEL_DOWN", new cCloseDialogAction(this));
    // Kept in a variable because its views can be added only after addPreviews has made them.
    auto* load = new cLoadPresetAction(this, plugin, root);
    addButton(root, 334, 440, "LOAD_UP", "LOAD_DOWN", load);
    addButton(root, 269, 440, "SAVE_UP", "SAVE_DOWN", new cSavePresetAction(this, plugin));
    addButton(root, 635, 11, "LOGO_BMP", "LOGO_BMP", new cAboutAction(this));
    addButton(root, 400, 440, "HELP_UP", "HELP_DOWN", new cOpenUrlAction(helpAddress()));
    addSettingsButton();
    addPreviews(root);
    addInfoStrip();
    // The views are registered before addFilterPanel, whose replaceArea runs buildPanel; reloaders
    // made there would otherwise have no views to redraw.
    if (auto* component = dynamic_cast<cDialogComponent*>(plugin->component()))
        component->add("%d%d%d%d%d", previews[0], previews[1], previews[2], previews[3],
                       previews[4]);
    addPreviewsTo(load);
    addFilterPanel();
    setUpRenderActions();

    // Dragging any free part of the screen moves the window.
    auto* bar = new GUI::cGUIWindowBar(0, 0, root->width, root->height, this);
    bar->disablePainting();
    root->addChild(bar);
}

void cFilterMainWindow::addSettingsButton() {
    addButton(root, 18, 432, "SETTINGS_UP", "SETTINGS_DOWN",
              new cOpenSettingsAction(this, plugin->settingsAccess(), plugin));
}

void cFilterMainWindow::addPreviews(GUI::cGUIArea* parent) {
    const cRect r = hostFilterRect();
    Arrangement selected = single;
    // With a nonzero default preview the image's shape decides: 2000 x 3000 is shown side by side,
    // 3000 x 2000 stacked. A square image is stacked too.
    if (settings_->getDefaultPreview() != 0)
        selected = r.width() < r.height() ? sideBySide : stacked;

    // All three areas start hidden and must exist before the mode actions, which take pointers to
    // them. Only the selected one is shown afterwards.
    for (cDragArea*& area : arrangements) {
        area = new cDragArea(272, 55, 354, 382);
        area->hide();
    }
    for (int i = 0; i < 3; ++i)
        modeActions[i] = new cPreviewModeAction(arrangements[i], i == selected);
    // Each action learns of the other two. This needs a loop of its own, since all three actions
    // have to exist first.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            if (j != i) modeActions[i]->addPeer(modeActions[j]);
    }
    arrangements[selected]->show();

    static const char* const kModeButtons[3][2] = {{"MODE_1_BUTTON", "MODE_1_BUTTON_DOWN"},
                                                   {"MODE_2_BUTTON", "MODE_2_BUTTON_DOWN"},
                                                   {"MODE_3_BUTTON", "MODE_3_BUTTON_DOWN"}};
    for (cDragArea* area : arrangements) {
        // Every arrangement has its own chooser, but all of them share the same three actions, so
        // the selected mode is the same whichever chooser is used.
        auto* chooser = new cPreviewModePopUp(2, 1);
        for (int i = 0; i < 3; ++i)
            chooser->addItem(bitmap(kModeButtons[i][0]), bitmap(kModeButtons[i][1]),
                             modeActions[i]);
        area->addBackground(chooser);
        area->addBackground(frameAround(chooser, 1));
        parent->addChild(area);
    }

    for (int i = 0; i < kPreviewCount; ++i) {
        const PreviewPlace& place = kPreviewPlaces[i];
        GUI::cFilterText* text =
            createPreview(place.x, place.y, place.width, place.height,
                          arrangements[place.arrangement], i, place.initiallyOn);
        // The zoom is fitted to the filter rectangle first, so that the text shows the fitted
        // value and not the one createPreview displayed.
        previews[i]->fitZoom(r);
        previews[i]->showZoom(text);
    }

    GUI::replaceHeld(pipetteAction, new cPipetteAction(pipetteTarget));
    pipetteAction->addPreviews("%p%p%p%p%p", previews[0], previews[1], previews[2], previews[3],
                               previews[4]);
}

GUI::cFilterText* cFilterMainWindow::createPreview(int x, int y, int width, int height,
                                                   cDragArea* area, int index, bool initiallyOn) {
    // The toolbar is placed from the view's right edge and sits above its top. For the single view
    // at x 2, y 15 and width 350, r is 352 and t is 1, so the zoom text starts at 314, the plus
    // button at 334 and the minus button at 342.
    const int r = x + width, t = y - 14;
    auto* text = new GUI::cFilterText(r - 38, t, 27, 10, "", face_.c_str(), kFontHeight,
                                      kFontWeight, kLeftAligned);
    auto* view = new cPreviewView(x, y, width, height);
    previews[index] = view;
    zoomTexts[index] = text;
    GUI::cFrame* viewFrame = frameAround(view, 2);

    auto* plus = new GUI::cGUIActionButton(r - 18, t, bitmap("PLUS_BUTTON"), bitmap("PLUS_BUTTON"),
                                           new cZoomInAction(view, text));
    auto* minus = new GUI::cGUIActionButton(r - 10, t, bitmap("MINUS_BUTTON"),
                                            bitmap("MINUS_BUTTON"), new cZoomOutAction(view, text));
    auto* fit = new GUI::cGUIActionButton(r - 46, y - 13, 26, 13,
                                          new cZoomFitAction(view, text, hostFilterRect()));
    // Made before the on/off button, whose action takes a pointer to it.
    auto* histogram = new GUI::cGUIActionButton(r - 80, t, bitmap("HISTO_UP"), bitmap("HISTO_DOWN"),
                                                new cHistogramButtonAction(this, view));
    // The action gets the address of the array entry, not its content, because the switch itself
    // is made only later, in setUpRenderActions.
    auto* onOff = new GUI::cGUIActionButton(
        r - 65, t, bitmap("ON_BUTTON"), bitmap("OFF_BUTTON"),
        new cPreviewOnOffAction(view, histogram, &previewSwitches[index]));
    // A view that starts with the plain image starts with the other bitmap, matching its switch.
    if (!initiallyOn) onOff->swapBitmaps();
    onOff->setToggle();
    view->showZoom(text);

    // Encloses the row from the on/off button to the minus button with one pixel to spare on
    // either side. For the single view it starts at x 286, y 0 and is 14 high.
    auto* toolbarFrame = new GUI::cFrame(
        onOff->x - 1, onOff->y - 1, minus->x + minus->width - onOff->x + 2, y - onOff->y, 0, 0, 0);
    // The hot spot lies over the zoom text, so that a click on the text reaches it.
    GUI::cGUIObject* toolbar[] = {fit,         text,
                                  plus,        minus,
                                  histogram,   frameAround(histogram, 1),
                                  onOff,       frameAround(onOff, 1),
                                  toolbarFrame};
    for (GUI::cGUIObject* piece : toolbar) area->addBackground(piece);
    area->addDraggable(view);
    area->addBackground(viewFrame);
    return text;
}

void cFilterMainWindow::addInfoStrip() {
    infoStrip = new GUI::cFilterArea(0, root->height - 2, bitmap("INFO_BMP"));
    root->addChild(infoStrip);
    // The four rows share their bitmaps.
    GUI::cBitmap* slotBitmaps[4] = {bitmap("SET_UP"), bitmap("SET_DOWN"), bitmap("USE_UP"),
                                    bitmap("USE_DOWN")};
    // This extra reference keeps the shared bitmaps alive while the buttons are being made; it is
    // given back once all rows are in the strip.
    for (GUI::cBitmap* b : slotBitmaps) b->retain();
    const int nameHeight = GUI::heightOf(slotBitmaps[0]);
    // Grouped by kind: SET buttons, USE buttons, then names. The widgets join the strip in that
    // order, not slot by slot.
    GUI::cGUIObject* rows[3][cDialogFilterPlugin::kSlotCount];
    cUseSlotAction* uses[cDialogFilterPlugin::kSlotCount];
    for (int i = 0; i < cDialogFilterPlugin::kSlotCount; ++i) {
        // Rows are 12 pixels apart, so the name of slot 3 sits at y 40 and its buttons at y 43.
        auto* name = new GUI::cFilterText(48, 4 + 12 * i, 200, nameHeight, "", face_.c_str(),
                                          kFontHeight, kFontWeight, kLeftAligned);
        name->setText("%s", plugin->slotName(i));
        name->setTransparent();
        rows[2][i] = name;
        rows[0][i] = new GUI::cGUIActionButton(11, 7 + 12 * i, slotBitmaps[0], slotBitmaps[1],
                                               new cSetSlotAction(infoStrip, plugin->slotName(i),
                                                                  kSlotNameLength, name, plugin,
                                                                  plugin->slotText(i)));
        uses[i] = new cUseSlotAction(plugin, plugin->slotText(i), root);
        rows[1][i] =
            new GUI::cGUIActionButton(28, 7 + 12 * i, slotBitmaps[2], slotBitmaps[3], uses[i]);
    }
    for (auto& row : rows)
        for (GUI::cGUIObject* widget : row) infoStrip->addChild(widget);
    for (GUI::cBitmap* b : slotBitmaps) b->release();

    infoStrip->addChild(new cStatusPanel(281, 5, 300, 70, plugin, plugin->host()));
    for (cUseSlotAction* use : uses) addPreviewsTo(use);

    auto* showMore = new cShowMoreAction(this, root, infoStrip);
    // The window holds its own reference, because moveTo runs this action too and the destructor
    // has to drop it.
    GUI::replaceHeld(showMoreAction, showMore);
    auto* toggle =
        new cToggleButton(18, 448, bitmap("SHOWMOREUP_ON"), bitmap("SHOWMOREDOWN_ON"),
                          bitmap("SHOWMOREUP_OFF"), bitmap("SHOWMOREDOWN_OFF"), showMore);
    toggle->setToggle();
    root->addChild(toggle);

    // RESET is a USE over the reset text, which the plug-in's prepare fills with the parameters as
    // they stood then.
    auto* reset = new cUseSlotAction(plugin, plugin->resetText(), root);
    addButton(root, 133, 432, "RESET_UP", "RESET_DOWN", reset);
    addPreviewsTo(reset);
}

void cFilterMainWindow::addPreviewsTo(GUI::cIntReloader* reloader) {
    GUI::add(reloader, "%d%d%d%d%d", previews[0], previews[1], previews[2], previews[3],
             previews[4]);
}

void cFilterMainWindow::addFilterPanel() {
    // Set before replaceArea, so that the controls made in buildPanel can already use the window's
    // pipette.
    if (cPanelFilterComponent* panel = plugin->panelComponent())
        panel->setPipetteAction(pipetteAction);
    if (auto* component = dynamic_cast<cDialogComponent*>(plugin->component()))
        component->replaceArea(10, 90, 260, 309, root);
}

void cFilterMainWindow::setUpRenderActions() {
    cProcessorComponent* filter = plugin->component();
    for (int i = 0; i < kPreviewCount; ++i) {
        auto* action = new cPreviewRenderAction();
        // The action stays disabled while its nodes are put together; rendering is enabled on the
        // view at the end of the loop body.
        action->disable();
        // A switch that already exists is kept with its state, so running this again does not undo
        // what was chosen.
        if (previewSwitches[i] == nullptr) {
            previewSwitches[i] = new cPreviewSwitch();
            // The right and lower views and the single view show the filtered image.
            if (kPreviewPlaces[i].initiallyOn) previewSwitches[i]->toggle();
            previewSwitches[i]->wrap();
        }
        if (filter != nullptr) {
            // The action's own image feeds the filter, and the proxy makes that result a source
            // the switch can be applied to. Since each view has its own image and switch, one view
            // can show the filtered image while its neighbour shows the plain one. Without a
            // component the action gets no node.
            auto* filtered = new cProxyComponent();
            filtered->setNode(action->image()->feed(filter));
            action->setNode(
                action->image()->bind(previewSwitches[i])->apply(filtered->sourceNode()));
        }
        previews[i]->setRenderAction(action, false);
        previews[i]->enableRendering();
    }
}

void cFilterMainWindow::showHistogram(cPixelBlock* unfiltered, cPixelBlock* rendered) {
    // The window lives only for this call: it is deleted as soon as open returns.
    auto window = std::make_unique<cHistogramWindow>(this, unfiltered, rendered);
    window->open();
}

std::string cFilterMainWindow::helpAddress() {
    cStringTable* strings = plugin->strings();
    // Without a string table the address is the folder alone.
    const std::string page = strings ? strings->getText("Help/URL") : std::string();
    // Built whole: a folder of any depth still has its help page.
    return settings_->folderUrl() + page;
}

cFilterMainWindow::Arrangement cFilterMainWindow::arrangement() const {
    // The enabled mode action marks the arrangement on show. Before addPreviews has made the
    // actions, the answer is the single view.
    for (int i = 0; i < 3; ++i)
        if (modeActions[i] != nullptr && modeActions[i]->isEnabled()) return Arrangement(i);
    return single;
}
