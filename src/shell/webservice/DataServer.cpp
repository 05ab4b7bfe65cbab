#include "DataServer.h"

#include "AMFRemote.h"

DataServer::DataServer(QString dataDomain, QString prefix) : m_prefix(std::move(prefix)), m_domain(std::move(dataDomain)) {}

void DataServer::setPrefix(const QString &prefix)
{
    m_prefix = prefix;
    setEndpoint();
}

void DataServer::setDataDomain(const QString &domain)
{
    m_domain = domain;
    setEndpoint();
}

void DataServer::setEndpoint(const QString &address)
{
    if (address.isEmpty()) {
        AMFRemote::setAMFEndpoint(m_prefix + m_domain + QLatin1String(kSuffix));
        return;
    }
    // Schemes are case-blind: "HTTPS://" must not leave a plain prefix that a
    // later setEndpoint() would send passwords over.
    m_prefix = address.left(5).compare(u"https", Qt::CaseInsensitive) == 0 ? QStringLiteral("https://")
                                                                           : QStringLiteral("http://");
    m_domain = address.section(u'/', 2, 2);
    AMFRemote::setAMFEndpoint(address);
}
