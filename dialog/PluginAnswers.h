// What a filter's module answers a host before any call, as its registration gives it: the files
// the plug-in keeps for itself, and whether a parameter text names only the filter's parameters.
#pragma once

#include <string>
#include <vector>

class cProcessorComponent;

// A new component of the filter with its defaults, owned by no plug-in.
using ComponentFactory = cProcessorComponent* (*)();

// Registers the module's answers: the state file's name beside the module (none when null), and
// the filter's component (no parameter check without one).
void registerPluginAnswers(const char* stateFile, ComponentFactory component);

// The parameter text that a plug-in over the component records, without the ID. Takes the
// component over.
std::string parameterTextOf(cProcessorComponent* component);

// Whether each name the text gives a value to is one of the component's parameters, compared as
// written (case included): false with the first other word. Takes the component over.
bool checkParameterNames(cProcessorComponent* component, const std::string& text,
                         std::string& word);
