#include "RtmpUrl.h"

#include <QRegularExpression>

namespace rtmp {

QString schemeOf(Transport t)
{
    switch (t) {
    case Transport::Tcp: return QStringLiteral("rtmp");
    case Transport::Tls: return QStringLiteral("rtmps");
    case Transport::Tunnel: return QStringLiteral("rtmpt");
    case Transport::Encrypted: return QStringLiteral("rtmpe");
    }
    return {};
}

quint16 defaultPort(Transport t)
{
    switch (t) {
    case Transport::Tcp: return 1935;
    case Transport::Tls: return 443;
    case Transport::Tunnel: return 80;
    case Transport::Encrypted: return 1935;
    }
    return 1935;
}

base::Expected<RtmpUrl> RtmpUrl::parse(const QString &url)
{
    RtmpUrl u;
    u.tcUrl = url;
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return base::fail(QStringLiteral("RTMP address \"%1\": no scheme").arg(url));
    u.scheme = url.left(sep).toLower();
    if (u.scheme == QLatin1String("rtmp"))
        u.transport = Transport::Tcp;
    else if (u.scheme == QLatin1String("rtmps"))
        u.transport = Transport::Tls;
    else if (u.scheme == QLatin1String("rtmpt"))
        u.transport = Transport::Tunnel;
    else if (u.scheme == QLatin1String("rtmpe"))
        u.transport = Transport::Encrypted;
    else
        return base::fail(QStringLiteral("RTMP address \"%1\": unknown scheme \"%2\"").arg(url, u.scheme));

    const QString rest = url.mid(sep + 3);
    qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    u.app = slash < 0 ? QString() : rest.mid(slash + 1);
    if (authority.isEmpty())
        return base::fail(QStringLiteral("RTMP address \"%1\": no host").arg(url));

    QString host = authority;
    QString portText;
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return base::fail(QStringLiteral("RTMP address \"%1\": unterminated IPv6 host").arg(url));
        portText = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!portText.isEmpty() && !portText.startsWith(QLatin1Char(':')))
            return base::fail(QStringLiteral("RTMP address \"%1\": junk after host").arg(url));
        portText = portText.mid(1);
    } else {
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            portText = host.mid(colon + 1);
            host = host.left(colon);
        }
    }
    if (host.isEmpty())
        return base::fail(QStringLiteral("RTMP address \"%1\": no host").arg(url));
    // The host goes into socket calls and the tunnel's request headers as it is.
    static const QRegularExpression kHost(QStringLiteral("^([A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.?|[0-9A-Fa-f:.]+)$"));
    if (!kHost.match(host).hasMatch())
        return base::fail(QStringLiteral("RTMP address \"%1\": bad host \"%2\"").arg(url, host));
    u.host = host;
    if (portText.isEmpty()) {
        u.port = defaultPort(u.transport);
    } else {
        bool ok = false;
        const uint p = portText.toUInt(&ok);
        if (!ok || p == 0 || p > 65535)
            return base::fail(QStringLiteral("RTMP address \"%1\": bad port \"%2\"").arg(url, portText));
        u.port = quint16(p);
    }
    return u;
}

QString RtmpUrl::toString() const
{
    return QStringLiteral("%1://%2:%3/%4").arg(scheme, host).arg(port).arg(app);
}

} // namespace rtmp
