/*
 * Builds the file-storage addresses by joining the stored host, a fixed script path and encoded
 * query values. The constructor keeps the host as given, so callers need to pass one that has gone
 * through meetingHost(), dashboardHost() or secured(). Those static methods raise http to https;
 * the address methods do not check the scheme again.
 */
#include "FileStorageAddresses.h"

#include "ExhibitRecord.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcFileAddresses, "tell.exhibits.addresses")

QString FileStorageAddresses::secured(const QString &address)
{
    if (address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        const QString raised = QStringLiteral("https://") + address.mid(7);
        qCInfo(lcFileAddresses, "file storage: raising http to https for %s", qPrintable(QUrl(raised).host()));
        return raised;
    }
    return address;
}

QString FileStorageAddresses::meetingHost(const QString &dataServerPrefix, const QString &domain)
{
    return secured(dataServerPrefix + domain);
}

QString FileStorageAddresses::dashboardHost(const QString &dashboardDomain)
{
    QString host = dashboardDomain;
    // The paths added later begin with "/", so a slash left here would be doubled.
    while (host.endsWith(u'/'))
        host.chop(1);
    return secured(host);
}

QString FileStorageAddresses::encoded(const QString &value)
{
    // Also encodes the query's own separators, so "a&b" becomes a%26b and stays one value.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString FileStorageAddresses::keySuffix() const
{
    return m_myFiles ? QString() : QStringLiteral("&dskey=") + encoded(m_dsKey);
}

QString FileStorageAddresses::preview(const amf::Value &record, int page) const
{
    return m_host + QStringLiteral("/nstorage/index.php?action=preview&fid=") + encoded(ExhibitRecord::fileId(record))
        + QStringLiteral("&page=") + QString::number(page) + keySuffix();
}

QString FileStorageAddresses::download(const amf::Value &record) const
{
    return m_host + QStringLiteral("/nstorage/index.php?action=download&fid=") + encoded(ExhibitRecord::fileId(record))
        + keySuffix();
}

QString FileStorageAddresses::status(const amf::Value &record) const
{
    return m_host + QStringLiteral("/nstorage/index.php?action=status&fid=") + encoded(ExhibitRecord::fileId(record))
        + keySuffix();
}

QString FileStorageAddresses::upload() const
{
    // Adds the key directly instead of through keySuffix(), which would leave it out in the "My
    // Files" view.
    return m_host + QStringLiteral("/nstorage/index.php?action=upload&dskey=") + encoded(m_dsKey);
}

QString FileStorageAddresses::exhibitImage(const amf::Value &record, int page) const
{
    // Names the file by its hash rather than its file id, and carries no deposition key.
    QString out = m_host + QStringLiteral("/nstorage/exhibitImage.php?xf=")
        + encoded(ExhibitRecord::text(record, ExhibitRecord::XF_Filehash));
    if (ExhibitRecord::pageCount(record) > 1)
        out += QStringLiteral("&page=") + QString::number(page);
    return out;
}
