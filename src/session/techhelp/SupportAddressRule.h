#pragma once
// Which tech-support addresses a meeting lets its support chat connect to.
// The media server hands the address over; the support connection is held
// to the meeting connection's own rules before anything is opened:
// - it must be a media-server address (rtmp, rtmps, rtmpt, rtmpe);
// - when the meeting requires encryption, the plain forms (rtmp, rtmpt) are
//   refused, as the meeting's fallback order skips them;
// - an address on a host other than the meeting's media-server or edge hosts
//   is allowed only over the protocol that carries the meeting connection
//   itself, so a handed-over address never moves the chat to another host
//   on a weaker transport than the meeting's.
// TLS is verified by the RTMP layer for every rtmps address.
#include <QString>
#include <QStringList>

class FMSEndpoint;

namespace session {

struct SupportAddressRule {
    QStringList meetingHosts;  // empty: any host
    QString meetingProtocol;   // "rtmps", ...; empty: any protocol for another host
    bool requireEncryption = false;

    // "" when `address` may be used, else why not.
    QString check(const QString &address) const;

    // The rule of the meeting `endpoint` is connected to.
    static SupportAddressRule forMeeting(const FMSEndpoint &endpoint);
};

} // namespace session
