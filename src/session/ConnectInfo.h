#pragma once
// The connect object sent with each attempt, and its permissions record.
// Key order matters to the server's decoder and is kept as listed here.
#include "amf/AmfValue.h"
#include "session/ConnectionPath.h"
#include "session/EndpointFields.h"
#include "session/RuntimeFacts.h"

namespace session {

struct ConnectInfo {
    static amf::Value permissions(const EndpointFields &f);
    static amf::Value build(const EndpointFields &f, const ConnectionPath &path, const RuntimeFacts &facts);
};

} // namespace session
