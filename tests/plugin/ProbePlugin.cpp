/*
 * A filter plug-in whose behaviour is set by the global probe script and which reports back
 * through it. The script is read at each stage, from construction over prepare and proceed to the
 * dialog, so a test has to fill it in before the stage it wants to influence. The actions draw
 * nothing and only record the rectangles they were given.
 */
#include "ProbePlugin.h"

#include "foundation/Exception.h"
#include "kernel/ProcessNode.h"
#include "kernel/RGB16PixelBlock.h"

#include <stdexcept>

ProbeScript probe;

void cLevelComponent::registerParameters(cProcessNode* node) {
    // The node is given the addresses of the fields, not their values.
    node->addInt(&level, nullptr);
    node->addInt(&spread, nullptr);
}

cProbeAction::cProbeAction() : component(new cLevelComponent), image_(new cRGB16PixelBlock()) {
    // Paired with the unwrap in the destructor.
    image_->wrap();
    setNode(image_->feed(component));
}

cProbeAction::~cProbeAction() {
    image_->unwrap();
}

bool cProbeAction::render(cPixelBlock* source, cPixelBlock*) {
    tiles.push_back(source->activeRect);
    reads.push_back(source->dataRect);
    // Reports success though no pixel was written.
    return true;
}

cPixelBlock* cProbeAction::image() {
    return image_;
}

cFilterPlugin* cProbePlugin::create() {
    // nothrow covers only the allocation; an exception from the constructor still passes through.
    cFilterPlugin* plugin = new (std::nothrow) cProbePlugin();
    if (plugin) plugin->setFilterId(kId);
    return plugin;
}

cProbePlugin::cProbePlugin() : action_(new cProbeAction), analysis_(new cProbeAction) {
    action_->retain();
    analysis_->retain();
    probe.lastAction = action_;
    probe.lastAnalysis = analysis_;
    if (probe.tileSize) tiler().setTileSize(probe.tileSize, probe.tileSize, 100);
    if (probe.throwInConstructor) {
        // A constructor that throws gets no destructor call, so the two references are released
        // here; constructed is not raised either.
        static_cast<GUI::cAction*>(action_)->release();
        static_cast<GUI::cAction*>(analysis_)->release();
        throw new ZAN_STD::cMessageException("probe construction");
    }
    ++probe.constructed;
}

cProbePlugin::~cProbePlugin() {
    static_cast<GUI::cAction*>(action_)->release();
    static_cast<GUI::cAction*>(analysis_)->release();
    ++probe.destroyed;
}

void cProbePlugin::prepare() {
    // Thrown by value as a standard exception, whereas the other probes throw the library's own
    // types by pointer.
    if (probe.throwStdInPrepare) throw std::runtime_error("probe prepare");
    cFilterPlugin::prepare();
}

void cProbePlugin::proceed() {
    if (probe.throwInProceed)
        throw new KERNEL::cMEMException("could not allocate mem handle", 18, "probe");
    cFilterPlugin::proceed();
}

GUI::cWindow* cProbePlugin::dialog(int* ok) {
    ++probe.dialogs;
    // Kept so that the window's open can write dialogAnswer through it; the flag must still exist
    // then.
    probe.okFlag = ok;
    if (probe.throwInDialog) throw new ZAN_STD::cMessageException("probe dialog");
    return probe.offerDialog ? new cProbeWindow() : nullptr;
}

void cProbePlugin::setPreviewHost(cHost*) {
    // Noted first, so the order in calls shows that the parent window was current at that moment.
    if (GUI::getCurrentWindow() == parentWindow()) probe.calls.push_back("current");
    probe.calls.push_back("preview host");
}

void cProbeWindow::open() {
    ++probe.windowsOpened;
    if (probe.okFlag) *probe.okFlag = probe.dialogAnswer;
}
