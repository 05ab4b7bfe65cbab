#pragma once
// Meeting properties of a test meeting "meet/42" on ms.example.net, with an
// edge server edge.example.net.
#include "amf/AmfValue.h"

inline amf::Value meetingProperties(const amf::Value &protocol, const amf::Value &port, bool edge = false)
{
    return amf::Value::record({{"Meet_MSDefaultProtocol", protocol},
                               {"Meet_MSDefaultPort", port},
                               {"Meet_MSDomain", "ms.example.net"},
                               {"Meet_MSApplication", "meet"},
                               {"EdgeMSDomain", "edge.example.net"},
                               {"UseEdgeOrigin", edge}});
}
