/*
 * Stands between a slider and a cIntReloader and filters the slider's events by button state.
 * handleWithValue keeps which buttons are down and consults the live flags on moves, while
 * setValue and getValue go straight through. The factory holds a reference to each reloader it
 * makes and switches the flags of the whole list.
 */
#include "gui/SliderIntReloader.h"

#include "gui/GUIObject.h"
#include "gui/IntReloader.h"

namespace GUI {

cSliderIntReloader::cSliderIntReloader(cIntReloader* r) {
    replaceHeld(reloader, r);
}

cSliderIntReloader::~cSliderIntReloader() {
    replaceHeld(reloader, nullptr);
}

void cSliderIntReloader::setValue(int v) {
    if (reloader != nullptr) reloader->setValue(v);
}

int cSliderIntReloader::getValue() {
    return reloader != nullptr ? reloader->getValue() : 0;
}

void cSliderIntReloader::handleWithValue(int x, int y, void* data, int id, int value) {
    const auto passOn = [&] {
        if (reloader != nullptr) reloader->handleWithValue(x, y, data, id, value);
    };
    switch (id) {
    case evLeftDown:
        leftDown = true;
        break;
    case evRightDown:
        rightDown = true;
        break;
    // The value travels with the release, so a drag that was not live still delivers its final
    // value here.
    case evLeftUp:
        leftDown = false;
        passOn();
        break;
    case evRightUp:
        rightDown = false;
        passOn();
        break;
    case evMouseMove:
        // With the initial flags, a left drag passes on each move, and a right drag passes on only
        // its release.
        if (leftDown && liveLeft) passOn();
        if (rightDown && liveRight) passOn();
        break;
    default:
        passOn();
        break;
    }
}

cSliderIntReloaderFactory::~cSliderIntReloaderFactory() {
    // This gives up the list's own reference only; a slider that retained the entry keeps it.
    for (cSliderIntReloader* entry : entries) entry->release();
}

cSliderIntReloader* cSliderIntReloaderFactory::add(cIntReloader* reloader) {
    auto* entry = new cSliderIntReloader(reloader);
    entry->retain();
    entries.push_back(entry);
    return entry;
}

void cSliderIntReloaderFactory::enableLiveLeft() {
    // Only entries already in the list are switched; one added later starts with the flags'
    // initial values.
    for (cSliderIntReloader* entry : entries) entry->enableLiveLeft();
}
void cSliderIntReloaderFactory::disableLiveLeft() {
    for (cSliderIntReloader* entry : entries) entry->disableLiveLeft();
}
void cSliderIntReloaderFactory::enableLiveRight() {
    for (cSliderIntReloader* entry : entries) entry->enableLiveRight();
}
void cSliderIntReloaderFactory::disableLiveRight() {
    for (cSliderIntReloader* entry : entries) entry->disableLiveRight();
}

} // namespace GUI
