// Parameter blobs (recorded parameters, slots, presets) applied to a plug-in: the filter ID,
// then the text of its graph's values; then written again and read back. The plug-in's
// component has sixteen values, as the catalogue's filters have.
#include "kernel/CallContext.h"
#include "kernel/ComponentAction.h"
#include "kernel/FilterComponent.h"
#include "kernel/FilterPlugin.h"
#include "kernel/ProcessNode.h"
#include "kernel/RGB16PixelBlock.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kFilterId = hostapi::fourCharCode("q739");

class cBlobComponent : public cProcessorComponent {
public:
    int32_t values[16] = {60, 40, 40, 40, 0, 1, 50, 50, 50, 50, 50, 255, 255, 255, 20, 0};
    void registerParameters(cProcessNode* node) override {
        for (int32_t& v : values) node->addInt(&v, nullptr);
    }
    void border(int out[2]) override { out[0] = out[1] = 0; }
    void notify() override {}
    void process(cPixelBlock*, cPixelBlock*) override {}
};

class cBlobAction : public cComponentAction {
public:
    cBlobAction() : image_(new cRGB16PixelBlock()) {
        image_->wrap();
        setNode(image_->feed(new cBlobComponent));
    }
    ~cBlobAction() override { image_->unwrap(); }
    bool render(cPixelBlock*, cPixelBlock*) override { return true; }
    cPixelBlock* image() override { return image_; }
    int imageMode() override { return 11; }

private:
    cRGB16PixelBlock* image_;
};

class cBlobPlugin : public cFilterPlugin {
public:
    cBlobPlugin() : action_(new cBlobAction) { action_->retain(); }
    ~cBlobPlugin() override { static_cast<GUI::cAction*>(action_)->release(); }
    cComponentAction* renderAction() override { return action_; }
    cComponentAction* processor() override { return nullptr; }
    GUI::cWindow* dialog(int*) override { return nullptr; }

private:
    cBlobAction* action_;
};

cFilterPlugin& plugin() {
    static cFilterPlugin* made = [] {
        // A call in progress from a host without suites: the instance lives in a handle of
        // the plug-in's own.
        static int16_t result = 0;
        static intptr_t data = 0;
        static hostapi::FilterRecord record{};
        setCallContext(&result, &data, &record);
        cFilterPlugin* p = new (std::nothrow) cBlobPlugin();
        if (p == nullptr) std::abort();
        p->setFilterId(kFilterId);
        return p;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFilterPlugin& p = plugin();
    // Most inputs carry the plug-in's own ID (stored reversed), so that they reach the values.
    std::string blob(reinterpret_cast<const char*>(data), size);
    if (size == 0 || data[0] != 0xff) blob.insert(0, "937q");
    p.loadParameters(blob.data());
    const std::size_t room = std::size_t(p.renderAction()->textSize()) + 5;
    std::unique_ptr<char[]> written(new char[room]());
    p.saveParameters(written.get());
    if (std::strlen(written.get()) >= room) std::abort();
    std::unique_ptr<char[]> again(new char[room]());
    std::memcpy(again.get(), written.get(), room);
    p.loadParameters(again.get());
    std::unique_ptr<char[]> rewritten(new char[room]());
    p.saveParameters(rewritten.get());
    if (std::strcmp(written.get(), rewritten.get()) != 0) std::abort();
    return 0;
}
