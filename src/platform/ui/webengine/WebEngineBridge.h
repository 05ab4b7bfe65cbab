#pragma once
// The browser engine's side of the embedded web view, built as a module that
// the toolkit loads on first use. It knows nothing of the toolkit: the
// toolkit calls load() and view() by name and connects to the two signals.
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

class QWebEngineView;
class QWidget;

class WebEngineBridge : public QObject {
    Q_OBJECT
public:
    explicit WebEngineBridge(QWidget *host);
    ~WebEngineBridge() override;

    Q_INVOKABLE void load(const QUrl &url);
    Q_INVOKABLE QWidget *view() const;
    // Runs a script in the page; its result comes as scriptResult(id, text).
    Q_INVOKABLE void run(const QString &script, int id);
    // Authorities (PEM) whose certificates are trusted beside the system's:
    // a page whose chain verifies against them and names its host is accepted.
    Q_INVOKABLE void trust(const QByteArrayList &pems);

signals:
    void loadFinished(const QUrl &url);
    void loadError(const QString &message);
    void scriptResult(int id, const QString &result);

private:
    QPointer<QWebEngineView> m_view;
    QList<QSslCertificate> m_trusted;
};
