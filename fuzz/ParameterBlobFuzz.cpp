// Parameter blobs (the recorded parameters, slots, presets) applied to a real plug-in: the
// filter ID, then the text of its values; then written again.
#include "PluginFuzz.h"
#include "kernel/ComponentAction.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cDialogFilterPlugin& plugin = fuzzsupport::holvane();
    // Most inputs carry the plug-in's own ID, so that they reach the values.
    std::string blob(reinterpret_cast<const char*>(data), size);
    if (size == 0 || data[0] != 0xff) blob.insert(0, "937q");
    plugin.loadParameters(blob.data());
    const std::size_t room = std::size_t(plugin.renderAction()->textSize()) + 5;
    std::unique_ptr<char[]> written(new char[room]());
    plugin.saveParameters(written.get());
    if (std::strlen(written.get()) >= room) std::abort();
    plugin.loadParameters(written.get());
    return 0;
}
