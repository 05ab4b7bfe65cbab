#pragma once
// The media-server address of one position of the fallback order, and the
// order itself with its skip rules.
#include "amf/AmfValue.h"

#include <QString>

namespace session {

struct ConnectionPath {
    bool failed = true;   // the order is exhausted ("FAIL")
    QString address;      // "FAIL" when failed
    QString domain;       // edge or media-server domain
    QString protocol;     // ends in "://"
    int port = 0;

    QString toString() const;
    bool operator==(const ConnectionPath &) const = default;
};

struct PathContext {
    amf::Value meetingProperties;
    bool requireEncryption = false;
    bool isIOS = false;
    bool canHost = false;
    int meetingID = 0;
};

// Examines positions from `counter` upwards, adding one for each skipped
// position and one for the position used. Returns the path of the position
// used, or a failed path once the order is exhausted.
ConnectionPath buildConnectionPath(const PathContext &ctx, int &counter);

// "rtmp" -> "rtmp://"; a text that already holds "://" stays as it is.
QString defaultProtocol(const amf::Value &meetingProperties);

} // namespace session
