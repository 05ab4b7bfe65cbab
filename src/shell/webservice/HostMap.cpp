/*
 * Rewrites hosts and addresses through one hash whose keys are lower-cased names, some with a
 * scheme in front. The shared map is filled by parsing the setting; both mapping calls then try
 * the more specific key before the plainer one and return their input when nothing matches.
 */
#include "HostMap.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>
#include <QUrl>

HostMap &HostMap::shared()
{
    static HostMap map = [] {
        QSettings s;
        QStringList rejected;
        // A settings value with bare commas reads back as a list, a quoted one as a single string;
        // joining with "," gives parse() the same text for both.
        HostMap m = parse(s.value(QStringLiteral("webservice/hostMap")).toStringList().join(u','), &rejected);
        for (const QString &item : std::as_const(rejected))
            qWarning().noquote() << "webservice/hostMap: ignored item" << item;
        return m;
    }();
    return map;
}

HostMap HostMap::parse(const QString &text, QStringList *rejected)
{
    HostMap m;
    for (const QString &raw : text.split(u',', Qt::SkipEmptyParts)) {
        const QString item = raw.trimmed();
        const qsizetype eq = item.indexOf(u'=');
        QString name = item.left(eq).trimmed();
        QString scheme;
        for (const QString &s : {QStringLiteral("https://"), QStringLiteral("http://")})
            if (name.startsWith(s, Qt::CaseInsensitive)) {
                scheme = s;
                name = name.mid(s.size());
            }
        const QString target = item.mid(eq + 1).trimmed();
        // Reading the target as the authority of a URL checks host and port together. "host:80/x"
        // yields the path "/x/" and is rejected.
        const QUrl check(QStringLiteral("http://") + target + u'/');
        if (eq <= 0 || name.isEmpty() || name.contains(u'/') || target.isEmpty() || !check.isValid() || check.host().isEmpty()
            || check.path() != u"/") {
            if (rejected)
                rejected->append(item);
            continue;
        }
        m.add(scheme.toLower() + name, target);
    }
    return m;
}

void HostMap::add(const QString &name, const QString &hostPort)
{
    // A name that occurs twice keeps its last target.
    m_map.insert(name.toLower(), hostPort);
}

QString HostMap::mapDomain(const QString &domain) const
{
    if (m_map.isEmpty())
        return domain;
    if (const auto it = m_map.constFind(domain.toLower()); it != m_map.constEnd())
        return *it;
    // Second try without the port: "acme.example:8080" falls back to the entry for "acme.example".
    const QUrl url(QStringLiteral("http://") + domain + u'/');
    if (const auto it = m_map.constFind(url.host().toLower()); it != m_map.constEnd())
        return *it;
    return domain;
}

QString HostMap::mapAddress(const QString &address) const
{
    if (m_map.isEmpty())
        return address;
    QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    const QString hostPort = url.port() >= 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
    const QString scheme = url.scheme().toLower() + QStringLiteral("://");
    QString target = lookup(scheme + hostPort, scheme + url.host());
    if (target.isEmpty())
        target = lookup(hostPort, url.host());
    if (target.isEmpty())
        return address;
    const QUrl to(QStringLiteral("http://") + target + u'/');
    url.setHost(to.host());
    // A target without a port gives -1 here, which removes the port the address had.
    url.setPort(to.port());
    return url.toString();
}

QString HostMap::lookup(const QString &hostPort, const QString &host) const
{
    const QString target = m_map.value(hostPort.toLower());
    return target.isEmpty() ? m_map.value(host.toLower()) : target;
}
