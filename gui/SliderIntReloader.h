// The reloader of a slider: passes values to a cIntReloader, and decides per mouse button
// whether dragging updates it on every move ("live") or only on release. The factory keeps a
// panel's slider reloaders so that live update can be switched for all of them at once.
#pragma once

#include "gui/IntAction.h"

#include <vector>

namespace GUI {

class cIntReloader;

class cSliderIntReloader : public cIntAction {
public:
    // Retains the reloader.
    explicit cSliderIntReloader(cIntReloader* reloader);
    ~cSliderIntReloader() override;

    void setValue(int v) override;
    // Presses are remembered and not passed on; releases are always passed on; moves only
    // while a live button is down.
    void handleWithValue(int x, int y, void* data, int id, int value) override;
    // The reloader's value, 0 without one.
    int getValue() override;
    virtual void enableLiveLeft() { liveLeft = true; }
    virtual void disableLiveLeft() { liveLeft = false; }
    virtual void enableLiveRight() { liveRight = true; }
    virtual void disableLiveRight() { liveRight = false; }

    bool leftDown = false;
    bool rightDown = false;
    bool liveLeft = true;
    bool liveRight = false;
    cIntReloader* reloader = nullptr; // retained
};

class cSliderIntReloaderFactory {
public:
    cSliderIntReloaderFactory() = default;
    // Releases every entry.
    virtual ~cSliderIntReloaderFactory();
    virtual void enableLiveLeft();
    virtual void disableLiveLeft();
    virtual void enableLiveRight();
    virtual void disableLiveRight();

    cSliderIntReloaderFactory(const cSliderIntReloaderFactory&) = delete;
    cSliderIntReloaderFactory& operator=(const cSliderIntReloaderFactory&) = delete;

    // A new slider reloader on `reloader`, retained in the list; the caller hands it to a
    // slider, which retains it too.
    cSliderIntReloader* add(cIntReloader* reloader);

    std::vector<cSliderIntReloader*> entries;
};

} // namespace GUI
