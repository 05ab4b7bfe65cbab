/*
 * Keeps one TLS configuration for the process, built on the first call to configuration() and
 * reused until set() replaces it or reset() drops it. Changed CA settings therefore take effect
 * only after a reset().
 */
#include "FileStorageTls.h"

#include "remoting/RemotingSettings.h"

#include <QSettings>
#include <optional>

namespace {
std::optional<QSslConfiguration> &installed()
{
    static std::optional<QSslConfiguration> tls;
    return tls;
}
} // namespace

QSslConfiguration FileStorageTls::configuration()
{
    if (!installed()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QSettings settings;
        const auto cas = remoting::RemotingSettings::load(settings).caCertificates();
        if (cas && !cas->isEmpty())
            tls.addCaCertificates(*cas);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        installed() = tls;
    }
    return *installed();
}

void FileStorageTls::set(const QSslConfiguration &tls)
{
    QSslConfiguration verified = tls;
    // Overrides whatever verify mode the given configuration carries.
    verified.setPeerVerifyMode(QSslSocket::VerifyPeer);
    installed() = verified;
}

void FileStorageTls::reset()
{
    installed().reset();
}
