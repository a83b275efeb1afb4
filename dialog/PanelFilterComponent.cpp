/*
 * Builds a filter's two-page control panel and keeps the fields its controls edit. buildPanel
 * makes both pages, the tabs and the live-drag setting; the advanced page reads one reduced sample
 * of the image from the host, which the histogram and the four zone readings work from through one
 * shared chain of image, filter and statistics. The controls are bound by address to int fields,
 * so those fields must stay alive as long as the controls do.
 */
#include "dialog/PanelFilterComponent.h"

#include "dialog/DialogFilterPlugin.h"
#include "dialog/HistogramStatistics.h"
#include "dialog/HistogramView.h"
#include "dialog/PanelTabs.h"
#include "dialog/PipetteColorArea.h"
#include "dialog/PreviewRenderAction.h"
#include "dialog/ZoneValueText.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/Bitmap.h"
#include "gui/FilterArea.h"
#include "gui/FilterSlider.h"
#include "gui/FilterText.h"
#include "gui/Frame.h"
#include "gui/GUIArea.h"
#include "gui/GUIButton.h"
#include "gui/IntReloader.h"
#include "gui/PopUp.h"
#include "gui/SliderIntReloader.h"
#include "kernel/Host.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

#include <algorithm>

namespace {

constexpr int kPageHeight = 279;
constexpr int kFontHeight = 12;
constexpr int kNormalWeight = 400;
constexpr int kLeftAnchored = 5;
constexpr int kRightAnchored = 6;

// The four zone rows of the advanced page, top of each row from the page's bottom.
struct cZoneRow {
    int fromBottom;
    const char* labelKey;
    cHistogramZoneValue* (*makeZone)(cHistogramStatistics*);
    int red, green, blue;
};

// Gives each zone class a plain function of one type, since a constructor has no address the table
// could store. Each call makes a new object.
template <class Zone> cHistogramZoneValue* makeZone(cHistogramStatistics* s) {
    return new Zone(s);
}

// The y on the page is 279 minus the first number: 199, 119, 216 and 136 in table order. The order
// here is therefore not the order from top to bottom.
const cZoneRow kZoneRows[] = {
    {80, "AdvancedPanel/textline3", makeZone<cPureBlackZoneValue>, 56, 146, 25},
    {160, "AdvancedPanel/textline1", makeZone<cSpecularZoneValue>, 240, 0, 0},
    {63, "AdvancedPanel/textline4", makeZone<cShadowDetailZoneValue>, 248, 186, 16},
    {143, "AdvancedPanel/textline2", makeZone<cHighlightDetailZoneValue>, 23, 83, 204},
};

// The protect sliders, from the page's bottom.
constexpr int kShadowsSliderFromBottom = 41;
constexpr int kHighlightsSliderFromBottom = 121;

cPixelBlock* lockedCopy(const cPixelBlock& block) {
    cPixelBlock* copy = block.clone();
    if (copy) copy->lockMemory();
    return copy;
}

} // namespace

cPanelFilterComponent::cPanelFilterComponent(cDialogFilterPlugin* plugin)
    : cDialogComponent(plugin ? plugin->host() : nullptr), plugin(plugin),
      reloaderFactory_(std::make_unique<GUI::cSliderIntReloaderFactory>()) {
    for (int i = 0; i < kRowCount; ++i) rowY[std::size_t(i)] = rowYOf(i);
    if (plugin) plugin->setPanelComponent(this);
}

cPanelFilterComponent::~cPanelFilterComponent() {
    // Withdraws only its own registration: a component made later for the same plug-in may already
    // have taken the place.
    if (plugin && plugin->panelComponent() == this) plugin->setPanelComponent(nullptr);
}

// The node gets the addresses of the fields, not their values. An override has to register the
// filter's own values before it calls this one.
void cPanelFilterComponent::registerParameters(cProcessNode* node) {
    node->addInt(&protectShadows, nullptr);
    node->addInt(&protectHighlights, nullptr);
}

// The range is that of a slider with 101 positions: -5 becomes 0 and 250 becomes 100. An override
// has to call this one too, or the protect values go unchecked.
void cPanelFilterComponent::limitValues() {
    protectShadows = std::clamp(protectShadows, 0, 100);
    protectHighlights = std::clamp(protectHighlights, 0, 100);
}

cStringTable* cPanelFilterComponent::strings() const {
    return plugin ? plugin->strings() : nullptr;
}

std::string cPanelFilterComponent::text(const char* key) const {
    cStringTable* table = strings();
    return table ? table->getText(key) : std::string();
}

GUI::cGUIObject* cPanelFilterComponent::makePercentSlider(int x, int y, int width,
                                                          const char* captionKey, int32_t* field,
                                                          int positions) {
    // The field takes part twice: its present value sets the starting position, and the reloader
    // gets its address for later changes. Unlike the pop-up's, this reloader is wrapped by the
    // factory, so the live-drag setting applies to it.
    GUI::cIntReloader* reloader = makeDisplayReloader();
    GUI::add(reloader, "%v", field);
    const std::string caption = text(captionKey), units = text("Units/percent");
    return new GUI::cFilterSlider(x, y, width, 26, positions, 1, *field, caption.c_str(),
                                  units.c_str(), reloaderFactory_->add(reloader), 0, false, 0);
}

GUI::cGUIObject* cPanelFilterComponent::makePopUp(int x, int y, int width, const char* captionKey,
                                                  int32_t* field, int entries) {
    GUI::cIntReloader* reloader = makeDisplayReloader();
    GUI::add(reloader, "%v", field);
    const std::string caption = text(captionKey);
    auto* popUp = new GUI::cFilterPopUp(x, y, width, 26, caption.c_str(), *field, reloader, false);
    // Names count from 1 and values from 0: with three entries, POPUP1_UP stands for 0 and
    // POPUP3_UP for 2. The entries share the pop-up's own reloader, so hovering and choosing reach
    // the same field.
    for (int k = 1; k <= entries; ++k) {
        const std::string up = "POPUP" + std::to_string(k) + "_UP";
        const std::string down = "POPUP" + std::to_string(k) + "_DOWN";
        // Hovering over an entry previews it.
        popUp
            ->addItem(new GUI::cBitmap(up.c_str(), 0), new GUI::cBitmap(down.c_str(), 0), k - 1,
                      reloader)
            ->setFireOnEnter();
    }
    return popUp;
}

GUI::cGUIObject* cPanelFilterComponent::makeColorControl(int x, int y, int right,
                                                         const char* captionKey, int32_t* rgb,
                                                         GUI::cGUIArea* page) {
    // The fields reach the control directly; the reloader only redraws, the page included.
    GUI::cIntReloader* reloader = makeDisplayReloader();
    GUI::add(reloader, "%d", static_cast<GUI::cGUIObject*>(page));
    const std::string caption = text(captionKey);
    auto* control = new cPipetteColorArea(x, y, right, 26, 40, 16, &rgb[0], &rgb[1], &rgb[2],
                                          caption.c_str(), reloader, pipetteAction);
    // Borrowed from the control that owns it; a second colour control would replace the first
    // one's swatch here.
    colorSwatch = control->swatchButton();
    return control;
}

void cPanelFilterComponent::addControls(GUI::cGUIArea* page,
                                        const std::vector<GUI::cGUIObject*>& controls) {
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) page->addChild(*it);
}

void cPanelFilterComponent::applyPreviewBehaviour(int32_t previewBehaviour) {
    if (previewBehaviour != 0) {
        reloaderFactory_->enableLiveLeft();
        reloaderFactory_->disableLiveRight();
    } else {
        reloaderFactory_->disableLiveLeft();
        reloaderFactory_->enableLiveRight();
    }
}

void cPanelFilterComponent::buildPanel() {
    GUI::cFilterArea* own = area();
    if (own == nullptr) return;
    auto* root = new GUI::cFilterArea(0, 0, new GUI::cBitmap("PANEL_BMP", 0));
    auto* standard = new GUI::cFilterArea(10, 30, new GUI::cBitmap("STANDARD_BMP", 0));
    auto* advanced = new GUI::cFilterArea(10, 30, new GUI::cBitmap("ADVANCED_BMP", 0));
    // The starting state has to agree in three places: the advanced page hidden, the basic action
    // disabled and the basic tab's bitmaps swapped. Each later switch only flips what it finds.
    advanced->hide();
    auto* basicUp = new GUI::cBitmap("BASIC_UP", 0);
    auto* basicDown = new GUI::cBitmap("BASIC_DOWN", 0);
    auto* advancedUp = new GUI::cBitmap("ADVANCED_UP", 0);
    auto* advancedDown = new GUI::cBitmap("ADVANCED_DOWN", 0);

    const std::string face = text("Font");
    GUI::setSliderFontFace(face.c_str());
    GUI::setPopUpFontFace(face.c_str());
    buildAdvancedPage(advanced);

    auto* showStandard = new cPanelSwitchAction(root, standard, false);
    auto* showAdvanced = new cPanelSwitchAction(root, advanced, true);
    // The selected tab shows its "down" look as its up bitmap.
    auto* basicTab = new cPanelTabButton(8, -1, basicDown, basicUp, showStandard, showAdvanced);
    // Five pixels right of the basic tab: with a basic bitmap 60 wide that tab spans 8 to 68, and
    // this one starts at 73.
    auto* advancedTab = new cPanelTabButton(GUI::widthOf(basicDown) + 13, -1, advancedUp,
                                            advancedDown, showAdvanced, showStandard);
    root->addChild(standard);
    root->addChild(advanced);
    root->addChild(basicTab);
    if (showAdvancedPanel()) {
        root->addChild(advancedTab);
    } else {
        // A tab that never joins the root has no parent to free it. Its destructor clears the
        // action's button, so the basic tab, which keeps that action as its peer, finds no
        // dangling button.
        delete advancedTab;
    }
    buildControls(standard);
    own->addChild(root);
    applyPreviewBehaviour(plugin && plugin->settings() ? plugin->settings()->getPreviewBehaviour()
                                                       : 0);
}

void cPanelFilterComponent::buildAdvancedPage(GUI::cGUIArea* page) {
    const int H = kPageHeight;
    // One sample of the whole filter rectangle, read once.
    std::unique_ptr<cPixelBlock> sample;
    if (cHost* h = host()) {
        cRect rect;
        h->filterRect(rect);
        // With a step of 4, a rectangle of 1200 by 800 is requested as 300 by 200 pixels, which
        // keeps the sample small for large images.
        const int step = cDialogFilterPlugin::overviewStep(rect.width(), rect.height());
        rect.divide(step, step);
        h->requestRegion(rect, step);
        // A refused region may leave older pixels in the host's buffer: they are no sample.
        cPixelBlock* input = nullptr;
        if (!h->requestFailed()) h->inputBlock(input);
        std::unique_ptr<cPixelBlock> hostBlock(input);
        if (hostBlock && hostBlock->data) sample = workingCopy(*hostBlock);
    }

    auto* action = new cStatisticsRenderAction();
    // Held for the length of this function, so that no object taking and releasing the action can
    // destroy it midway; the release at the end gives this hold up.
    action->retain();
    auto* statistics = new cHistogramStatistics();
    cProcessorComponent* filter = plugin ? plugin->component() : nullptr;
    // The image feeds the filter and the filter feeds the statistics, so the action ends in
    // figures for the filtered image. Without a plug-in component this object acts as the filter.
    cProcessNode* node = action->image()->feed(filter ? filter : this);
    action->setNode(node->feed(statistics));

    // Without a readable sample the view shows its white ground and the zones read 0.0%.
    auto* view = new cHistogramView(
        17, 35, 200, 70, sample ? new cHistogramDataAdapter(action, statistics, *sample) : nullptr);
    auto* frame = new GUI::cFrame(view, -2, 0, 0, 0);
    frame->toggleLeft();
    frame->toggleRight();
    frame->toggleTop();
    page->addChild(frame);
    page->addChild(view);
    add("%d", view);

    const std::string face = text("Font"), units = "%";
    for (const cZoneRow& row : kZoneRows) {
        const int y = H - row.fromBottom;
        const std::string label = text(row.labelKey);
        auto* caption = new GUI::cFilterText(17, y, 170, 12, label.c_str(), face.c_str(),
                                             kFontHeight, kNormalWeight, kLeftAnchored);
        auto* value = new GUI::cFilterText(217, y, 50, 12, "", face.c_str(), kFontHeight,
                                           kNormalWeight, kRightAnchored);
        value->setTextColor(row.red, row.green, row.blue);
        // sample dies with this function, so each of the four zones gets a locked clone of its
        // own.
        auto* zone = new cZoneValueText(value, action, sample ? lockedCopy(*sample) : nullptr,
                                        row.makeZone(statistics), units.c_str());
        value->setAction(GUI::evCollectDirty, zone);
        value->setAction(GUI::evRelayout, zone);
        page->addChild(caption);
        page->addChild(value);
        add("%d", value);
    }

    page->addChild(makePercentSlider(12, H - kShadowsSliderFromBottom, 214, "AdvancedPanel/slider1",
                                     &protectShadows));
    page->addChild(makePercentSlider(12, H - kHighlightsSliderFromBottom, 214,
                                     "AdvancedPanel/slider2", &protectHighlights));
    static_cast<GUI::cAction*>(action)->release();
}
