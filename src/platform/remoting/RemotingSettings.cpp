/*
 * Reads the remoting settings, replacing unusable numbers with defaults, and loads the CA file
 * only when caCertificates() is called.
 */
#include "RemotingSettings.h"

#include <QFile>
#include <QSettings>

namespace remoting {

RemotingSettings RemotingSettings::load(QSettings &settings)
{
    RemotingSettings s;
    settings.beginGroup(QStringLiteral("remoting"));
    bool ok = false;
    const int timeout = settings.value(QStringLiteral("timeoutMs"), kDefaultTimeoutMs).toInt(&ok);
    // Text that is no number and negative values fall back to 60000; 0 is kept, as it means no
    // limit.
    s.timeoutMs = ok && timeout >= 0 ? timeout : kDefaultTimeoutMs;
    const qlonglong header = settings.value(QStringLiteral("maxHeaderBytes"), kDefaultMaxHeaderBytes).toLongLong(&ok);
    s.maxHeaderBytes = ok && header > 0 ? qsizetype(header) : kDefaultMaxHeaderBytes;
    s.caFile = settings.value(QStringLiteral("caFile")).toString();
    settings.endGroup();
    return s;
}

base::Expected<QList<QSslCertificate>> RemotingSettings::caCertificates() const
{
    // No file set is not an error: the list is empty and the client adds nothing.
    if (caFile.isEmpty())
        return QList<QSslCertificate>{};
    QFile f(caFile);
    if (!f.open(QIODevice::ReadOnly))
        return base::fail(QStringLiteral("remoting: CA file %1: %2").arg(caFile, f.errorString()));
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    // fromData() reports unusable content just as an empty list.
    if (certs.isEmpty())
        return base::fail(QStringLiteral("remoting: CA file %1 holds no PEM certificate").arg(caFile));
    return certs;
}

} // namespace remoting
