/*
 * Rewrites connection addresses through a lookup table keyed by protocol and port, and holds the
 * single shared set of default settings.
 */
#include "ConnectionSettings.h"

namespace rtmp {

static QString remapKey(const QString &protocol, quint16 port)
{
    QString p = protocol.toLower();
    if (p.endsWith(QLatin1String("://")))
        p.chop(3);
    return p + QLatin1Char(':') + QString::number(port);
}

void AddressRemap::add(const QString &protocol, quint16 port, const QString &host, quint16 newPort)
{
    m_map.insert(remapKey(protocol, port), Target{host, newPort});
}

AddressRemap::Target AddressRemap::resolve(const QString &protocol, const QString &host, quint16 port) const
{
    auto it = m_map.constFind(remapKey(protocol, port));
    // An exact port wins over the port 0 entry, which serves as the protocol's fallback.
    if (it == m_map.constEnd())
        it = m_map.constFind(remapKey(protocol, 0));
    if (it == m_map.constEnd())
        return Target{host, port};
    return *it;
}

ConnectionSettings &ConnectionSettings::defaults()
{
    static ConnectionSettings s;
    return s;
}

} // namespace rtmp
