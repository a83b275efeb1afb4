/*
 * Registers two answers a plug-in gives about itself: which files are kept, and whether a
 * parameter text would be read in full. The check makes a component, lets it write its own
 * parameters as text and compares the given text with that; the reason it finds is empty when
 * nothing would be passed over. registerPluginAnswers has to run first, since the answers use the
 * state file name and the factory it stores.
 */
#include "dialog/PluginAnswers.h"

#include "dialog/PreviewRenderAction.h"
#include "foundation/File.h"
#include "foundation/ValueSet.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"
#include "platform/RunFiles.h"

#include <exception>
#include <new>

namespace {

// Registered while the module's static objects are made: kept where their order cannot matter.
std::string& stateFileName() {
    static std::string name;
    return name;
}
ComponentFactory componentFactory = nullptr;

std::vector<platform::RunFile> moduleKeptFiles() {
    const std::string module = platform::modulePath(platform::thisModule());
    const std::string& name = stateFileName();
    // An empty name stays empty instead of becoming a path to the module's folder.
    const std::string state =
        name.empty() ? std::string() : cModulePath::pathBeside(module, name.c_str());
    return platform::keptFiles(module, state);
}

bool moduleParameterCheck(const std::string& text, std::string& why) {
    cProcessorComponent* component = componentFactory ? componentFactory() : nullptr;
    // Without a component there is nothing to compare with, so the text is accepted.
    if (component == nullptr) return true;
    why = parametersPassedOver(component, text);
    return why.empty();
}

} // namespace

void registerPluginAnswers(const char* stateFile, ComponentFactory component) {
    stateFileName() = stateFile != nullptr ? stateFile : "";
    componentFactory = component;
    platform::PluginAnswers answers;
    answers.keptFiles = moduleKeptFiles;
    answers.checkParameters = moduleParameterCheck;
    platform::setPluginAnswers(answers);
}

std::string parameterTextOf(cProcessorComponent* component) {
    auto* action = new cPreviewRenderAction();
    action->retain();
    action->setNode(action->image()->feed(component));
    // One byte beyond the measured size, zeroed, so the text ends in a terminator even if
    // serialize fills the rest.
    std::vector<char> text(std::size_t(action->textSize()) + 1, '\0');
    char* position = text.data();
    action->serialize(text.data(), position, true);
    static_cast<GUI::cAction*>(action)->release();
    // Copied into the returned string up to the first zero byte, before the buffer goes.
    return text.data();
}

std::string parametersPassedOver(cProcessorComponent* component, const std::string& text) {
    const PassedOver over = passedOver(text.c_str(), parameterTextOf(component).c_str());
    const std::string how = "names and values are written as --record writes them, in its order";
    switch (over.kind) {
    case PassedOver::nothing:
        break;
    case PassedOver::otherName:
        return "the plug-in has no parameter " + over.text + " (" + how + ", case included)";
    case PassedOver::outOfPlace:
        return over.text + " stands out of its place or twice, and the plug-in would pass it " +
               "over (" + how + ", each once)";
    case PassedOver::noValue:
        return over.text + " has no value right after it, and the plug-in would pass it over (" +
               how + ")";
    case PassedOver::otherText:
        return "the plug-in reads nothing from " + over.text + " (" + how + ")";
    }
    return std::string();
}
