/*
 * Takes a colour from a preview in two presses. The first call of handle arms: it swaps the
 * cursor, installs this object as the window's handler for left presses and holds the widgets'
 * events back. The second call picks a colour if a registered preview was pressed, then disarms,
 * which undoes those steps. The window is found through the target swatch, so without a target
 * nothing arms.
 */
#include "dialog/PipetteAction.h"

#include "dialog/ColorSwatchButton.h"
#include "dialog/PreviewView.h"
#include "gui/Cursor.h"
#include "gui/GlobalHandlerPool.h"
#include "gui/Window.h"
#include "kernel/ImageModes.h"
#include "kernel/PixelBlock.h"

namespace {

// What the widgets do not see while the pipette is armed: the press it takes instead, the
// release that follows, and the pointer entering and leaving (the previews' hand cursor).
constexpr int kHeldBack[] = {GUI::evLeftDown, GUI::evLeftUp, GUI::evMouseEnter, GUI::evMouseLeave};

} // namespace

cPipetteAction::cPipetteAction(cColorSwatchButton* target)
    : target_(target), cursor_(std::make_unique<GUI::cCursor>("IDC_PIPETTE")) {}

cPipetteAction::~cPipetteAction() {
    delete savedCursor_;
}

void cPipetteAction::addPreviews(const char* format, std::initializer_list<cPreviewView*> views) {
    auto view = views.begin();
    // Ends at whichever runs out first: "%p%p" with three views registers two.
    for (const char* p = format; p != nullptr && p[0] == '%' && p[1] == 'p' && view != views.end();
         p += 2)
        previews_.push_back(*view++);
}

int cPipetteAction::handle(int x, int y, void* data, int) {
    GUI::cWindow* window = target_ != nullptr ? target_->getWindow() : nullptr;
    if (window == nullptr) {
        disarm();
        return 0;
    }
    if (!armed_) {
        arm(window->getHandlerPool());
        return 1;
    }
    // The pointer comes as void*, so the comparison is made on the cGUIObject base, which need not
    // have the address of the cPreviewView itself.
    auto* pressed = static_cast<GUI::cGUIObject*>(data);
    for (cPreviewView* view : previews_)
        if (pressed != nullptr && static_cast<GUI::cGUIObject*>(view) == pressed) {
            pick(view, x, y);
            break;
        }
    disarm();
    return 1;
}

void cPipetteAction::arm(GUI::cGlobalHandlerPool* pool) {
    // Without a pool nothing is changed and armed_ stays false, so the next press tries to arm
    // again.
    if (pool == nullptr) return;
    delete savedCursor_;
    savedCursor_ = GUI::getCurrentCursor();
    GUI::setCurrentCursor(cursor_.get());
    pool->setHandler(GUI::evLeftDown, this);
    pool->hook(GUI::evLeftDown);
    for (int id : kHeldBack) pool->disable(id);
    pool_ = pool;
    armed_ = true;
}

void cPipetteAction::disarm() {
    if (!armed_) return;
    armed_ = false;
    if (savedCursor_ != nullptr) {
        GUI::setCurrentCursor(savedCursor_);
        delete savedCursor_;
        savedCursor_ = nullptr;
    }
    pool_->unhook(GUI::evLeftDown);
    for (int id : kHeldBack) pool_->enable(id);
    pool_ = nullptr;
}

void cPipetteAction::pick(cPreviewView* view, int x, int y) {
    int imageX = 0, imageY = 0;
    view->imagePoint(x, y, imageX, imageY);
    std::unique_ptr<cPixelBlock> part(view->unfilteredPart());
    if (!part) return;
    // Converted first, so channels 0, 1 and 2 are red, green and blue whatever mode the image has.
    std::unique_ptr<cPixelBlock> rgb(part->convertedCopy(ImageMode::kRGB));
    rgb->lockMemory();
    if (rgb->data == nullptr) return;
    // A point beside the shown part takes its nearest edge pixel.
    cPixelCursor pixel;
    rgb->cursor(pixel, imageX, imageY);
    target_->setColor(pixel.get<uint8_t>(0), pixel.get<uint8_t>(1), pixel.get<uint8_t>(2));
    // Redrawn even when the colour is the one it had.
    if (GUI::cGUIAction* action = target_->getAction()) action->execute();
    target_->invalidate(false);
}
