/*
 * Makes web views from one of three sources and drives the chosen one through a common interface.
 * create() uses an installed factory outright, otherwise tries the engine module, and ends at a
 * plain label when that gives no bridge. The bridge is known here only as a QObject, so
 * EngineWebView calls its methods and joins its signals by name. The factory, the module's maker
 * and the extra certificates are shared by the whole process, so a change to them affects the
 * views made afterwards.
 */
#include "WebView.h"

#include "base/AppModule.h"
#include "clock/Clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QDebug>
#include <QLabel>
#include <QLibrary>
#include <QWidget>

namespace ui {

namespace {

WebView::Factory &installedFactory()
{
    static WebView::Factory f;
    return f;
}

// The engine module's maker: a bridge object with load(QUrl), view() and the
// signals loadFinished(QUrl) and loadError(QString).
using EngineMaker = QObject *(*)(QWidget *host);
EngineMaker g_maker = nullptr;
QList<QSslCertificate> &extraCas()
{
    static QList<QSslCertificate> cas;
    return cas;
}
bool g_tried = false;

// Stands in where the engine cannot be loaded: the address as plain text,
// and a load error so the screen tells the user.
class NoticeWebView : public WebView {
public:
    explicit NoticeWebView(QWidget *host) : WebView(host), m_label(new QLabel(host))
    {
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        m_label->setAutoFillBackground(true);
        m_label->show();
    }
    ~NoticeWebView() override { delete m_label; }
    void load(const QUrl &url) override
    {
        m_url = url;
        m_label->setText(url.toDisplayString());
        clk::Clock::instance().defer(
            [this] { emit loadError(QStringLiteral("The web view is not available on this system.")); }, this);
    }
    QUrl url() const override { return m_url; }
    void setViewport(const QRect &r) override
    {
        if (m_label)
            m_label->setGeometry(r);
    }
    QRect viewport() const override { return m_label ? m_label->geometry() : QRect(); }
    QWidget *widget() const override { return m_label; }

private:
    QPointer<QLabel> m_label;
    QUrl m_url;
};

// The engine's view, driven through its bridge by name.
class EngineWebView : public WebView {
public:
    EngineWebView(QObject *bridge, QWidget *host) : WebView(host), m_bridge(bridge)
    {
        QWidget *view = nullptr;
        // Direct, so that the returned widget is in the variable when the call comes back; a
        // bridge without a view method leaves it null.
        QMetaObject::invokeMethod(bridge, "view", Qt::DirectConnection, Q_RETURN_ARG(QWidget *, view));
        m_view = view;
        // String-based connections, as the bridge's class is not known here; the signatures must
        // match those of its signals.
        connect(bridge, SIGNAL(loadFinished(QUrl)), this, SIGNAL(loadFinished(QUrl)));
        connect(bridge, SIGNAL(loadError(QString)), this, SIGNAL(loadError(QString)));
        connect(bridge, SIGNAL(scriptResult(int,QString)), this, SLOT(onScriptResult(int,QString)));
        // Read once, before a page is loaded, so a later change of the list does not reach this
        // view.
        if (!extraCas().isEmpty()) {
            QByteArrayList pems;
            for (const QSslCertificate &c : extraCas())
                pems << c.toPem();
            QMetaObject::invokeMethod(bridge, "trust", Qt::DirectConnection, Q_ARG(QByteArrayList, pems));
        }
    }
    void runScript(const QString &script, std::function<void(const QString &)> done) override
    {
        // Ids pair an answer with its callback. The callback is stored before the call because the
        // bridge may answer from inside run.
        const int id = m_nextScript++;
        if (done)
            m_pending.insert(id, std::move(done));
        QMetaObject::invokeMethod(m_bridge, "run", Qt::DirectConnection, Q_ARG(QString, script), Q_ARG(int, id));
    }
    // The guarded pointer is null when the host has already deleted the bridge, its child, and
    // deleting null does nothing.
    ~EngineWebView() override { delete m_bridge; }
    void load(const QUrl &url) override
    {
        m_url = url;
        QMetaObject::invokeMethod(m_bridge, "load", Qt::DirectConnection, Q_ARG(QUrl, url));
    }
    QUrl url() const override { return m_url; }
    void setViewport(const QRect &r) override
    {
        if (m_view)
            m_view->setGeometry(r);
    }
    QRect viewport() const override { return m_view ? m_view->geometry() : QRect(); }
    QWidget *widget() const override { return m_view; }

private:
    Q_OBJECT
    Q_SLOT void onScriptResult(int id, const QString &result)
    {
        // take() removes the callback, so it runs at most once; an id with no callback gives an
        // empty function and is passed over.
        if (auto done = m_pending.take(id))
            done(result);
    }
    QPointer<QObject> m_bridge;
    QPointer<QWidget> m_view;
    QUrl m_url;
    int m_nextScript = 1;
    QHash<int, std::function<void(const QString &)>> m_pending;
};

EngineMaker engineMaker()
{
    // One attempt per process: after a failure the null maker is returned without trying again.
    if (g_tried)
        return g_maker;
    g_tried = true;
#ifdef TELL_WEBENGINE_MODULE_PATH
    const base::AppModule module{"TELL_WEBENGINE_MODULE", QStringLiteral(TELL_WEBENGINE_MODULE_NAME),
                                 QStringLiteral(TELL_WEBENGINE_INSTALL_DIR), QStringLiteral(TELL_WEBENGINE_MODULE_PATH)};
#else
    const base::AppModule module{"TELL_WEBENGINE_MODULE", QString(), QString(), QString()};
#endif
    if (module.buildPath.isEmpty() && !qEnvironmentVariableIsSet(module.environmentVariable))
        return nullptr; // built without the engine: the notice view
    QString error;
    g_maker = reinterpret_cast<EngineMaker>(module.resolve("tell_make_webengine", &error));
    if (!g_maker)
        qWarning().noquote() << "WebView: engine module not loaded:" << error;
    return g_maker;
}

} // namespace

WebView *WebView::create(QWidget *host)
{
    if (installedFactory())
        return installedFactory()(host);
    if (EngineMaker make = engineMaker()) {
        // A maker that returns no bridge also falls through to the notice view.
        if (QObject *bridge = make(host))
            return new EngineWebView(bridge, host);
    }
    return new NoticeWebView(host);
}

void WebView::runScript(const QString &, std::function<void(const QString &)> done)
{
    // The base answer is an empty string, handed over through the clock's defer with this view as
    // context; a null callback schedules nothing.
    if (done)
        clk::Clock::instance().defer([done = std::move(done)] { done(QString()); }, this);
}

void WebView::setExtraCaCertificates(const QList<QSslCertificate> &cas)
{
    extraCas() = cas;
}

QList<QSslCertificate> WebView::extraCaCertificates()
{
    return extraCas();
}

void WebView::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

bool WebView::engineLoaded()
{
    return g_maker != nullptr;
}

void WebView::dispose()
{
    if (m_disposed)
        return;
    // Set at once while deletion waits for the event loop, so isDisposed() already answers true in
    // between and a second call returns early.
    m_disposed = true;
    if (QWidget *w = widget())
        w->hide();
    deleteLater();
}

} // namespace ui

#include "WebView.moc"
