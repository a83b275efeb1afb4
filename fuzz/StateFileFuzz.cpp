// State files: the four slot texts and names and the reset text of a real plug-in.
#include "PluginFuzz.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cDialogFilterPlugin& plugin = fuzzsupport::holvane();
    const std::string text(reinterpret_cast<const char*>(data), size);
    plugin.readState(text);
    // Every buffer keeps its terminator within its capacity.
    for (int slot = 0; slot < cDialogFilterPlugin::kSlotCount; ++slot) {
        if (std::memchr(plugin.slotText(slot), 0, cDialogFilterPlugin::kTextCapacity) == nullptr ||
            std::memchr(plugin.slotName(slot), 0, cDialogFilterPlugin::kNameCapacity) == nullptr)
            std::abort();
    }
    if (std::memchr(plugin.resetText(), 0, cDialogFilterPlugin::kTextCapacity) == nullptr)
        std::abort();
    // What was read is written and reads back whole.
    if (!plugin.readState(plugin.stateText())) std::abort();
    return 0;
}
