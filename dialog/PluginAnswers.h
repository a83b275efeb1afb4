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

// Why a plug-in over the component would pass over part of the parameter text (a name it does
// not have, case included, or one out of its order or twice, a name without its number, other
// text), in one phrase that names the part; empty when it reads it all. Takes the component
// over.
std::string parametersPassedOver(cProcessorComponent* component, const std::string& text);
