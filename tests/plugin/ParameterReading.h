// The descriptor reading of the test hosts: a read token that offers the one key 'par1' once,
// with its text.
#pragma once

#include "hostapi/Descriptor.h"

#include <string>
#include <utility>

namespace testhost {

struct ParameterReading {
    std::string text;
    bool given = false;
};

inline hostapi::ReadToken openParameterReading(std::string text) {
    return reinterpret_cast<hostapi::ReadToken>(new ParameterReading{std::move(text), false});
}

inline const std::string& parameterText(hostapi::ReadToken token) {
    return reinterpret_cast<ParameterReading*>(token)->text;
}

inline int16_t closeParameterReading(hostapi::ReadToken token) {
    delete reinterpret_cast<ParameterReading*>(token);
    return hostapi::kNoError;
}

inline uint8_t nextParameterKey(hostapi::ReadToken token, uint32_t* key, uint32_t* type,
                                int32_t* flags) {
    auto* reading = reinterpret_cast<ParameterReading*>(token);
    if (reading->given) return 0;
    reading->given = true;
    *key = hostapi::fourCharCode("par1");
    *type = hostapi::kTypeText;
    if (flags) *flags = 0;
    return 1;
}

} // namespace testhost
