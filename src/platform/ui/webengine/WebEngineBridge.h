#pragma once
// The browser engine's side of the embedded web view, built as a module that
// the toolkit loads on first use. It knows nothing of the toolkit: the
// toolkit calls load() and view() by name and connects to the two signals.
#include <QObject>
#include <QPointer>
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

signals:
    void loadFinished(const QUrl &url);
    void loadError(const QString &message);

private:
    QPointer<QWebEngineView> m_view;
};
