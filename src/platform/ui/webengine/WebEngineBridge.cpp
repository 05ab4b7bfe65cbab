#include "WebEngineBridge.h"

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
    m_view->show();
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

extern "C" Q_DECL_EXPORT QObject *tell_make_webengine(QWidget *host)
{
    return new WebEngineBridge(host);
}
