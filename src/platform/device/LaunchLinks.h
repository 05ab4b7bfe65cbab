#pragma once
// Launch links in the app's own URL scheme (a setting, e.g. "tellarion").
// A link comes from the command line, or from a later start of the app,
// which hands its link to the running instance over a local socket and exits.
//
//   dev::LaunchLinks links(scheme);
//   connect(&links, &LaunchLinks::linkReceived, app, &App::handleInvoke);
//   connect(&links, &LaunchLinks::handedOver, qApp, &QCoreApplication::quit);
//   links.start(QCoreApplication::arguments());
//
// start() never blocks: it first tries to reach a running instance; when one
// answers, the link goes to it and handedOver() follows; when none does, this
// process listens from now on (becamePrimary()) and its own command-line link
// is delivered by linkReceived() on the next turn of the event loop.
// The socket lives in the user's private runtime folder and is private to
// the user; each message is one line of at most
// kMaxLinkBytes, and only links in the scheme are passed on.
#include "clock/Clock.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace dev {

class LaunchLinks : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kDefaultScheme = "tellarion";
    static constexpr qint64 kMaxLinkBytes = 16 * 1024;
    static constexpr int kHandOverTimeoutMs = 3000;

    // `serverName` empty: a socket named after the scheme in the user's
    // private runtime folder.
    explicit LaunchLinks(const QString &scheme, const QString &serverName = {}, QObject *parent = nullptr);
    ~LaunchLinks() override;

    QString scheme() const { return m_scheme; }
    QString serverName() const { return m_serverName; }
    // Whether `text` is a link in the scheme ("scheme:" in any letter case).
    bool isLink(const QString &text) const;
    // The first command-line argument that is a link ("" when none).
    QString linkFromArguments(const QStringList &arguments) const;

    void start(const QStringList &arguments);
    bool isPrimary() const { return m_server.isListening(); }

signals:
    void linkReceived(const QString &link);
    void becamePrimary();
    // The link (possibly "") went to the running instance: this process may exit.
    void handedOver();
    // Neither reachable nor able to listen.
    void failed(const QString &message);

private:
    void handOverFailed();
    void listen();
    void acceptConnection();

    QString m_scheme;
    QString m_serverName;
    QString m_link;
    QLocalServer m_server;
    QPointer<QLocalSocket> m_client;
    bool m_deciding = false;
    clk::Timer m_timeout;
};

} // namespace dev
