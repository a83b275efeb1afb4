// The apply command: a plug-in run over an image file, in its steps.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kApplyUsage;

// Runs `tintora apply` (args[0] is "apply"): answers the exit code, or ends with a Failure.
int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace host
