#include "dialog/PluginAnswers.h"

#include "dialog/PreviewRenderAction.h"
#include "foundation/File.h"
#include "foundation/ValueSet.h"
#include "kernel/PixelBlock.h"
#include "platform/Module.h"
#include "platform/RunFiles.h"

#include <algorithm>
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
    const std::string state =
        name.empty() ? std::string() : cModulePath::pathBeside(module, name.c_str());
    return platform::keptFiles(module, state);
}

bool moduleParameterCheck(const std::string& text, std::string& word) {
    cProcessorComponent* component = componentFactory ? componentFactory() : nullptr;
    return component == nullptr || checkParameterNames(component, text, word);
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
    std::vector<char> text(std::size_t(action->textSize()) + 1, '\0');
    char* position = text.data();
    action->serialize(text.data(), position, true);
    static_cast<GUI::cAction*>(action)->release();
    return text.data();
}

bool checkParameterNames(cProcessorComponent* component, const std::string& text,
                         std::string& word) {
    const std::vector<std::string> known = valueNamesIn(parameterTextOf(component).c_str());
    for (const std::string& name : valueNamesIn(text.c_str())) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            word = name;
            return false;
        }
    }
    return true;
}
