/*
 * Wraps a browser view so that it can be driven by name from across a library boundary. Calls go
 * in as invokable methods; page loads and script results come back as signals. The view is a child
 * of the host and not of the bridge, so m_view may turn null first, and load and run check it.
 */
#include "WebEngineBridge.h"

#include <QSslConfiguration>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

WebEngineBridge::WebEngineBridge(QWidget *host) : QObject(host), m_view(new QWebEngineView(host))
{
    QWebEngineSettings *s = m_view->settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            emit loadFinished(info.url());
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            const QString text = info.errorString();
            emit loadError(text.isEmpty() ? QStringLiteral("Unable to load %1").arg(info.url().toDisplayString()) : text);
        }
    });
    connect(m_view->page(), &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        // The engine has checked everything but the authority; accept a chain
        // that verifies, host name included, against the trusted ones only.
        const QList<QSslCertificate> chain = error.certificateChain();
        // Only an unknown authority is looked at further; another kind of error, an empty chain or
        // an empty trust list ends in rejection.
        if (m_trusted.isEmpty() || chain.isEmpty() || error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid)
            return error.rejectCertificate();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // verify() takes its authorities from the process-wide default configuration, so that is
        // swapped for this one call and put back straight after.
        const QSslConfiguration saved = config;
        config.addCaCertificates(m_trusted);
        QSslConfiguration::setDefaultConfiguration(config);
        const bool ok = QSslCertificate::verify(chain, error.url().host()).isEmpty();
        QSslConfiguration::setDefaultConfiguration(saved);
        if (ok)
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
    m_view->show();
}

void WebEngineBridge::run(const QString &script, int id)
{
    // A missing view is still answered, so that a callback waiting for this id is not left over.
    if (!m_view)
        return emit scriptResult(id, QString());
    // The script's result arrives later, when the bridge may be gone.
    QPointer<WebEngineBridge> self(this);
    m_view->page()->runJavaScript(script, [self, id](const QVariant &v) {
        if (self)
            emit self->scriptResult(id, v.toString());
    });
}

void WebEngineBridge::trust(const QByteArrayList &pems)
{
    m_trusted.clear();
    for (const QByteArray &pem : pems)
        m_trusted += QSslCertificate::fromData(pem, QSsl::Pem);
}

WebEngineBridge::~WebEngineBridge()
{
    delete m_view;
}

void WebEngineBridge::load(const QUrl &url)
{
    if (m_view)
        m_view->load(url);
}

QWidget *WebEngineBridge::view() const
{
    return m_view;
}

// C linkage keeps the exported name plain, as the toolkit looks it up by this string; the
// signature must match its EngineMaker type.
extern "C" Q_DECL_EXPORT QObject *tell_make_webengine(QWidget *host)
{
    return new WebEngineBridge(host);
}
