/*
 * Decides whether a support address may be used and explains a refusal in words. forMeeting()
 * collects hosts, protocol and encryption demand from the endpoint; check() then tests an address
 * against them, with the encryption test ahead of the host tests.
 */
#include "SupportAddressRule.h"

#include "rtmp/RtmpUrl.h"
#include "session/FMSEndpoint.h"

namespace session {

QString SupportAddressRule::check(const QString &address) const
{
    const auto url = rtmp::RtmpUrl::parse(address);
    if (!url)
        return QStringLiteral("not a media-server address (%1)").arg(url.error());
    const bool plain = url->transport == rtmp::Transport::Tcp || url->transport == rtmp::Transport::Tunnel;
    // Comes before the host match, so even the meeting's own host is refused over a plain
    // transport when encryption is required.
    if (requireEncryption && plain)
        return QStringLiteral("the meeting requires encryption and %1 is not encrypted").arg(url->scheme);
    if (meetingHosts.isEmpty())
        return {};
    for (const QString &h : meetingHosts) {
        // Empty entries never match; they only keep the list from counting as "any host".
        if (!h.isEmpty() && h.compare(url->host, Qt::CaseInsensitive) == 0)
            return {};
    }
    if (meetingProtocol.isEmpty() || url->scheme == meetingProtocol)
        return {};
    return QStringLiteral("host %1 is not the meeting's, and %2 is not the meeting's protocol %3")
        .arg(url->host, url->scheme, meetingProtocol);
}

SupportAddressRule SupportAddressRule::forMeeting(const FMSEndpoint &endpoint)
{
    SupportAddressRule rule;
    rule.requireEncryption = endpoint.requireEncryption();
    const amf::Value &props = endpoint.meetingProperties();
    for (const char *key : {"Meet_MSDomain", "EdgeMSDomain"}) {
        const QString host = props.get(QString::fromLatin1(key)).toString();
        if (!host.isEmpty())
            rule.meetingHosts << host;
    }
    // A live connection tells the protocol really in use; without one, the endpoint's current path
    // supplies it.
    if (const rtmp::Connection *nc = endpoint.nc_Connect()) {
        rule.meetingProtocol = nc->protocol();
        if (!nc->url().host.isEmpty())
            rule.meetingHosts << nc->url().host;
    } else {
        QString proto = endpoint.currentPath().protocol;
        proto.chop(3); // "rtmps://" -> "rtmps"
        rule.meetingProtocol = proto;
    }
    // A meeting with no host on record still keeps the chat on its protocol.
    if (rule.meetingHosts.isEmpty())
        rule.meetingHosts << QString();
    return rule;
}

} // namespace session
