/*
 * Holds the one installed backend and falls back to a headless one, which draws its input from the
 * window state's InputSource.
 */
#include "platform/DisplayBackend.h"

#include "platform/WindowState.h"

namespace platform {

namespace {

class HeadlessBackend : public DisplayBackend {
public:
    bool waitForInput() override {
        // The source is looked up on each call, so one installed later takes effect at once.
        InputSource* source = detail::state().input;
        return source != nullptr && source->nextInput();
    }
    bool takesInput() override { return detail::state().input != nullptr; }
};

DisplayBackend* installed = nullptr;

} // namespace

DisplayBackend& displayBackend() {
    static HeadlessBackend headless;
    return installed != nullptr ? *installed : headless;
}

DisplayBackend* setDisplayBackend(DisplayBackend* backend) {
    DisplayBackend* previous = installed;
    installed = backend;
    return previous;
}

} // namespace platform
