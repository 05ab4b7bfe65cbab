/*
 * Decides at startup whether this process passes its link to a running instance or becomes the
 * listening one. start() connects as a client: an answer line leads to handedOver(), while a
 * socket error or the timeout goes through handOverFailed() to listen(). m_deciding is true for
 * the length of that decision, and the outcome clears it. Once listening, acceptConnection() plays
 * the other side of the same exchange, taking one line and answering "ok".
 */
#include "LaunchLinks.h"

#include "clock/Clock.h"

#include <QDir>
#include <QStandardPaths>

namespace dev {

namespace {
// In the user's private runtime folder (mode 0700), so no other user can
// stand in for the running instance and receive its links.
QString defaultServerName(const QString &scheme)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Both processes must compute the same name to meet. With scheme "tellarion" and runtime
    // folder /run/user/1000 it is /run/user/1000/tellarion-links; without a runtime folder the
    // home folder is used.
    return QDir(runtime.isEmpty() ? QDir::homePath() : runtime).filePath(scheme + QStringLiteral("-links"));
}
} // namespace

LaunchLinks::LaunchLinks(const QString &scheme, const QString &serverName, QObject *parent)
    : QObject(parent), m_scheme(scheme),
      m_serverName(serverName.isEmpty() ? defaultServerName(scheme) : serverName)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &LaunchLinks::acceptConnection);
}

LaunchLinks::~LaunchLinks() = default;

bool LaunchLinks::isLink(const QString &text) const
{
    // The size is counted in UTF-8 bytes, the form sent over the socket, and a newline is refused
    // because it ends a message. For scheme "tellarion", "Tellarion:join" passes and "tellarion"
    // without the colon does not.
    return !m_scheme.isEmpty() && text.startsWith(m_scheme + QLatin1Char(':'), Qt::CaseInsensitive)
           && !text.contains(QLatin1Char('\n')) && text.toUtf8().size() <= kMaxLinkBytes;
}

QString LaunchLinks::linkFromArguments(const QStringList &arguments) const
{
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isLink(arguments[i]))
            return arguments[i];
    }
    return {};
}

void LaunchLinks::start(const QStringList &arguments)
{
    if (m_deciding || m_server.isListening())
        return;
    m_deciding = true;
    m_link = linkFromArguments(arguments);
    auto *client = new QLocalSocket(this);
    m_client = client;
    connect(client, &QLocalSocket::connected, this, [this, client] {
        // The newline goes out even when there is no link, so the running instance still gets a
        // complete line and answers it.
        client->write(m_link.toUtf8() + '\n');
    });
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
        // Any complete line counts as the answer; its text is not looked at.
        if (!client->canReadLine())
            return;
        client->disconnectFromServer();
        client->deleteLater();
        // A socket error after this point finds m_deciding false in handOverFailed(), so a process
        // that has handed over does not start listening.
        m_deciding = false;
        m_timeout.stop();
        emit handedOver();
    });
    connect(client, &QLocalSocket::errorOccurred, this, [this, client](QLocalSocket::LocalSocketError) {
        if (m_client != client)
            return;
        m_client = nullptr;
        client->deleteLater();
        handOverFailed();
    });
    m_timeout = clk::Clock::instance().singleShot(kHandOverTimeoutMs, [this, client] {
        if (m_client != client || !m_deciding)
            return;
        // Cleared before abort(), so that the error handler would ignore a signal raised by it and
        // handOverFailed() runs from here.
        m_client = nullptr;
        client->abort();
        client->deleteLater();
        handOverFailed(); // an instance that does not answer counts as none
    }, this);
    client->connectToServer(m_serverName);
}

void LaunchLinks::handOverFailed()
{
    if (!m_deciding)
        return;
    m_deciding = false;
    m_timeout.stop();
    listen();
}

void LaunchLinks::listen()
{
    if (!m_server.listen(m_serverName)) {
        // Nothing answered, so a socket left by a crashed instance is stale.
        QLocalServer::removeServer(m_serverName);
        if (!m_server.listen(m_serverName)) {
            emit failed(QStringLiteral("launch links: cannot listen on %1: %2").arg(m_serverName, m_server.errorString()));
            return;
        }
    }
    emit becamePrimary();
    if (!m_link.isEmpty()) {
        // becamePrimary() has already gone out, so receivers learn of the role before the link
        // arrives.
        const QString link = m_link;
        clk::Clock::instance().defer([this, link] { emit linkReceived(link); }, this);
    }
}

void LaunchLinks::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // The server would otherwise keep each finished socket as its child until it is destroyed
        // itself.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // The longest valid message is 16384 bytes of link plus the newline, 16385 in all;
                // more than that without a line end cannot become a link.
                if (socket->bytesAvailable() > kMaxLinkBytes + 1)
                    socket->abort(); // no line end within the cap
                return;
            }
            const QString line = QString::fromUtf8(socket->readLine(kMaxLinkBytes + 2)).trimmed();
            // Answered before the link is checked, so a sender with an empty or refused link is
            // also released. Disconnecting waits until these bytes are written.
            socket->write("ok\n");
            socket->disconnectFromServer();
            if (isLink(line))
                emit linkReceived(line);
        });
    }
}

} // namespace dev
