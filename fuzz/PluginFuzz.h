// A real filter's plug-in instance (Holvane), made once per fuzzing process: its state file
// and parameter blob readers are what the targets read into. It has no module path, so it
// reads and writes no state file of its own.
#pragma once

#include "FuzzSupport.h"
#include "filters/holvane/Plugins.h"
#include "kernel/CallContext.h"

namespace fuzzsupport {

inline cDialogFilterPlugin& holvane() {
    static cDialogFilterPlugin* plugin = [] {
        scratchFolder();
        quietBoxes();
        // A call in progress from a host without suites: the instance lives in a handle of
        // the plug-in's own.
        static int16_t result = 0;
        static intptr_t data = 0;
        static hostapi::FilterRecord record{};
        setCallContext(&result, &data, &record);
        auto* made = static_cast<cDialogFilterPlugin*>(cHolvanePlugin::create());
        if (made == nullptr) std::abort();
        made->renderAction();
        return made;
    }();
    return *plugin;
}

} // namespace fuzzsupport
