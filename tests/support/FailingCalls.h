// Makes chosen system calls fail in the programs a test starts (the library FailingCalls.cpp,
// preloaded), so that a refusal of the system at one moment of a run can be shown to any user.
#pragma once

#include "support/Environment.h"

#include <cstdlib>
#include <string>

namespace testsupport {

// While this lives, the programs the test starts fail the calls that `rules` names
// ("CALL:PART:N:ERRNO,...", as FailingCalls.cpp reads them).
class FailingCalls {
public:
    explicit FailingCalls(const std::string& rules)
        : preload_("LD_PRELOAD", FAILING_CALLS_LIBRARY),
          rules_("TINTORA_FAIL_CALLS", rules.c_str()),
          // A program built with the address sanitizer wants its runtime first among the
          // libraries; this one comes before it, and intercepts nothing the sanitizer does.
          sanitizer_("ASAN_OPTIONS", sanitizerOptions().c_str()) {}

    // The rule that fails the Nth call (every one for 0) of `call` on a path holding `part`.
    static std::string rule(const std::string& call, const std::string& part, int nth, int error) {
        return call + ":" + part + ":" + std::to_string(nth) + ":" + std::to_string(error);
    }

private:
    static std::string sanitizerOptions() {
        const char* given = std::getenv("ASAN_OPTIONS");
        return (given != nullptr && *given != '\0' ? std::string(given) + ":" : std::string()) +
               "verify_asan_link_order=0";
    }

    EnvironmentValue preload_, rules_, sanitizer_;
};

} // namespace testsupport
