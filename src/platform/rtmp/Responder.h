#pragma once
// The answer handler of one call: `onResult` gets the value of a "_result"
// answer, `onStatus` the info value of an "_error" answer (or a local failure,
// such as the connection closing before the answer came). Either may be empty.
#include "amf/AmfValue.h"

#include <functional>

namespace rtmp {

struct Responder {
    std::function<void(const amf::Value &result)> onResult;
    std::function<void(const amf::Value &error)> onStatus;

    bool isEmpty() const { return !onResult && !onStatus; }
};

} // namespace rtmp
