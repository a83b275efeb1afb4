#include "kernel/EntryPoint.h"

#include "foundation/Exception.h"
#include "foundation/ModuleHandle.h"
#include "foundation/StringTable.h"
#include "gui/Window.h"
#include "kernel/CallContext.h"
#include "kernel/FilterPlugin.h"
#include "kernel/HostHandles.h"
#include "kernel/HostRequest.h"
#include "kernel/ImageModes.h"
#include "kernel/MemoryHandle.h"
#include "kernel/PhotoshopHost.h"
#include "kernel/PixelBlock.h"

#include <exception>
#include <memory>

namespace {

PluginFactory factory = nullptr;
AboutBoxRunner aboutBox = nullptr;

const hostapi::HandleProcs* handleSuite() {
    hostapi::FilterRecord* record = callRecord();
    return record ? record->handleProcs : nullptr;
}

hostapi::HostHandle instanceHandle() {
    intptr_t* data = callDataWord();
    return data ? reinterpret_cast<hostapi::HostHandle>(*data) : nullptr;
}

// The instance of the call in progress; forgotten when its handle goes.
cFilterPlugin* callInstance = nullptr;
// Instances whose handles are not yet disposed. A host may keep several (two documents, or a
// recorded step replayed while another run finishes); they share the string table, which goes
// only with the last of them.
int liveInstances = 0;

__attribute__((constructor)) void onLoad() {
    moduleAttached();
}

__attribute__((destructor)) void onUnload() {
    moduleDetached();
}

// After an exception: the instance of the call, if it still exists, is destroyed.
void abandonCall(int16_t* result, int16_t code) {
    intptr_t* data = callDataWord();
    if (callInstance && data && *data != 0) delete callInstance;
    callInstance = nullptr;
    if (result) *result = code;
}

} // namespace

void moduleAttached() {
    setModuleHandle(platform::thisModule());
}

void moduleDetached() {
    dropStringTable();
    clearModuleHandle();
}

void setPluginFactory(PluginFactory f) {
    factory = f;
}

void setAboutBox(AboutBoxRunner runner) {
    aboutBox = runner;
}

extern "C" void ENTRYPOINT(int16_t selector, hostapi::FilterRecord* record, intptr_t* data,
                           int16_t* result) {
    // Without its word and its result the host cannot be answered at all.
    if (data == nullptr || result == nullptr) return;
    if (record == nullptr && selector != hostapi::kSelectorAbout) {
        *result = hostapi::kParameterError;
        return;
    }
    try {
        dispatchSelector(selector, record, data, result);
    } catch (KERNEL::cRecordException* e) {
        delete e;
        abandonCall(result, hostapi::kParameterError);
    } catch (ZAN_STD::cException* e) {
        delete e;
        abandonCall(result, hostapi::kOutOfMemory);
    } catch (...) {
        abandonCall(result, hostapi::kOutOfMemory);
    }
}

cFilterPlugin* getInstance(int16_t* result, intptr_t* data, hostapi::FilterRecord* record) {
    setCallContext(result, data, record);
    if (*data == 0) return factory ? factory() : nullptr;
    return static_cast<cFilterPlugin*>(hostLockHandle(handleSuite(), instanceHandle(), 1));
}

void* newInstanceHandle(std::size_t size) {
    intptr_t* data = callDataWord();
    if (data == nullptr) return nullptr;
    hostapi::HostHandle handle =
        size <= 0x7fffffff ? hostNewHandle(handleSuite(), int32_t(size)) : nullptr;
    *data = reinterpret_cast<intptr_t>(handle);
    void* block = handle ? hostLockHandle(handleSuite(), handle, 1) : nullptr;
    if (handle && block == nullptr) {
        hostDisposeHandle(handleSuite(), handle);
        *data = 0;
    }
    if (block) ++liveInstances;
    return block;
}

void disposeInstanceHandle() {
    intptr_t* data = callDataWord();
    if (data == nullptr) return;
    if (*data != 0) --liveInstances;
    hostDisposeHandle(handleSuite(), instanceHandle());
    *data = 0;
    callInstance = nullptr;
}

void runAboutBox() {
    if (aboutBox) aboutBox();
}

void dispatchSelector(int16_t selector, hostapi::FilterRecord* record, intptr_t* data,
                      int16_t* result) {
    if (selector == hostapi::kSelectorAbout) {
        std::unique_ptr<GUI::cWindow> window(makeHostWindow(nullptr));
        GUI::setCurrentWindow(window.get());
        loadStringTable();
        runAboutBox();
        GUI::clearCurrentWindow();
        return;
    }

    // With no instance, a selector of a prepared one comes out of order: none is made for it.
    if (*data == 0 && cFilterPlugin::needsPrepare(selector)) {
        *result = hostapi::kParameterError;
        return;
    }
    loadStringTable();
    cFilterPlugin* plugin = getInstance(result, data, record);
    callInstance = plugin;
    if (plugin == nullptr) {
        *result = hostapi::kOutOfMemory;
        return;
    }
    setHostFilterRecord(record);
    if (plugin->host() == nullptr) plugin->setHost(new cPhotoshopHost);
    cHost* host = plugin->host();
    cMemoryHandle::setHost(host);
    cMemoryHandle::setReserve(&plugin->memoryReserve());
    setKernelHost(host);
    initImageModeTables();
    GUI::setCurrentWindow(plugin->parentWindow());
    plugin->setPreviewHost(host);

    requireOrder(plugin->expects(selector));
    switch (selector) {
    case hostapi::kSelectorParameters:
        plugin->parameters();
        break;
    case hostapi::kSelectorPrepare:
        requireFit(recordImageFits(*record));
        plugin->prepare();
        break;
    case hostapi::kSelectorStart:
        requireFit(plugin->preparedFor(*record));
        plugin->start();
        break;
    case hostapi::kSelectorContinue:
        plugin->proceed();
        break;
    case hostapi::kSelectorFinish:
        plugin->finish();
        delete plugin;
        if (liveInstances == 0) dropStringTable();
        break;
    default:
        break;
    }
    cMemoryHandle::setReserve(nullptr);
    // The instance's handle stays locked until it is disposed: the instance and what it owns
    // keep pointers into it, and a host may move a block that is unlocked.
    callInstance = nullptr;
}
