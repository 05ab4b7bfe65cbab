#pragma once
// An embedded web view placed in a rectangle of a window. The browser engine
// (Qt WebEngine) lives in a module of its own that is loaded the first time a
// screen makes a web view, so the application starts without it. Where the
// module is missing the view shows a notice and reports a load error.
//
// The view is a child of `host` (the application's display); setViewport
// places it in host coordinates. dispose() takes it off the display and
// deletes it later.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSslCertificate>
#include <QUrl>
#include <functional>

class QWidget;

namespace ui {

class WebView : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<WebView *(QWidget *host)>;

    // A new view on `host`: from the installed factory, else from the engine
    // module, else the notice view.
    static WebView *create(QWidget *host);
    // Replaces how views are made (null restores the engine); used where a
    // different engine serves.
    static void setFactory(Factory factory);
    // Whether the engine module has been loaded into the process.
    static bool engineLoaded();

    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual void setViewport(const QRect &rect) = 0;
    virtual QRect viewport() const = 0;
    virtual QWidget *widget() const = 0;
    // Runs `script` in the page; `done`, when given, gets its result as
    // text (empty when the script failed or the view cannot run scripts).
    virtual void runScript(const QString &script, std::function<void(const QString &result)> done = {});
    // Certificate authorities trusted beside the system's for https pages
    // of views made from now on (a test's own authority).
    static void setExtraCaCertificates(const QList<QSslCertificate> &cas);
    static QList<QSslCertificate> extraCaCertificates();
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void loadFinished(const QUrl &url);
    void loadError(const QString &message);

protected:
    explicit WebView(QObject *parent = nullptr) : QObject(parent) {}

private:
    bool m_disposed = false;
};

} // namespace ui
