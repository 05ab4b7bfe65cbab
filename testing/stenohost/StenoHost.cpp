/*
 * Runs the host entirely from socket and timer signals. onConnection resets the state for a new
 * client, onData gathers its bytes and judges the login, and playNext writes the script one step
 * per timer shot. One single-shot timer does two jobs, the wait for client information and the
 * pause before a step, and m_playing tells playNext which of them has run out. Password, header
 * and script are read when a client is served, so set them before one connects.
 */
#include "StenoHost.h"

#include <QFile>
#include <QHostAddress>
#include <QStringList>

namespace testing {

StenoHost::StenoHost(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StenoHost::playNext);
    connect(&m_server, &QTcpServer::newConnection, this, &StenoHost::onConnection);
}

StenoHost::~StenoHost()
{
    // Aborting here fires the disconnected handler while m_timer still exists. Left to m_server,
    // which owns the socket and is destroyed after the timer, the handler would touch a dead
    // member.
    if (m_client) {
        m_client->abort();
    }
}

bool StenoHost::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void StenoHost::setHeader(const QByteArray &header, const QByteArray &tag)
{
    m_header = header;
    m_tag = tag;
}

bool StenoHost::acceptsClientXml() const
{
    const QList<QByteArray> pieces = m_header.split(':');
    const QList<QByteArray> v = pieces.value(2).split('.');
    const int want[] = {7, 1, 19, 0};
    for (int i = 0; i < 4; ++i) {
        const int x = v.value(i).toInt();
        if (x != want[i]) {
            return x > want[i];
        }
    }
    return true;
}

void StenoHost::onConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        if (m_client) {
            // m_client still points at the old socket here, so aborting a connected one emits
            // clientGone before the new client's clientConnected.
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = s;
        ++m_connections;
        m_in.clear();
        m_login.clear();
        m_after.clear();
        m_clientXml.clear();
        m_accepted = false;
        m_playing = false;
        m_done = false;
        m_next = 0;
        m_timer.stop();
        connect(s, &QTcpSocket::readyRead, this, &StenoHost::onData);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (s == m_client) {
                m_timer.stop();
                emit clientGone();
            }
        });
        emit clientConnected();
    }
}

void StenoHost::onData()
{
    if (!m_client) {
        return;
    }
    const QByteArray bytes = m_client->readAll();
    if (m_login.isEmpty()) {
        m_in += bytes;
        // The login may come in several reads, so m_in grows until the end mark is found.
        const qsizetype end = m_in.indexOf(LOGIN_END);
        if (end < 0) {
            return;
        }
        m_login = m_in.left(end + LOGIN_END.size());
        // Bytes that arrived together with the login belong to the client information and are kept
        // for the search below.
        m_after = m_in.mid(m_login.size());
        m_accepted = m_login == QByteArrayLiteral("pass_") + m_password + LOGIN_END;
        emit loginChecked(m_accepted);
        if (!m_accepted) {
            m_client->write(REFUSAL);
            m_client->flush();
            m_client->disconnectFromHost();
            m_done = true;
            emit finished();
            return;
        }
        sendHeader();
    } else {
        m_after += bytes;
    }
    if (m_accepted && m_clientXml.isEmpty()) {
        // Searches the whole of m_after again on each read, as the closing tag may be split
        // between two. The tag is 13 bytes long, hence the 13 added to its position.
        const qsizetype end = m_after.indexOf("</ClientInfo>");
        if (end >= 0) {
            m_clientXml = m_after.left(end + 13);
            emit clientXmlReceived(m_clientXml);
            // Client information that comes after the wait has run out is still recorded, but must
            // not start the script again.
            if (!m_playing) {
                startScript();
            }
        }
    }
}

void StenoHost::sendHeader()
{
    m_client->write(m_header + m_tag);
    m_client->flush();
    // A host that takes client information waits for it (for a while).
    if (acceptsClientXml()) {
        m_timer.start(kClientInfoWaitMs);
    } else {
        startScript();
    }
}

void StenoHost::startScript()
{
    m_playing = true;
    // Restarting the timer also cancels a client information wait that is still running.
    m_timer.start(m_script.isEmpty() ? 0 : m_script.first().pauseMs);
}

void StenoHost::playNext()
{
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState || m_next > m_script.size()) {
        return;
    }
    // Reached when the wait ran out. startScript then adds the first step's own pause, so with 50
    // ms the first step goes out at about 1050 ms.
    if (!m_playing) {
        // The client information did not come: play all the same.
        startScript();
        return;
    }
    if (m_next == m_script.size()) {
        // Moves m_next past the size, so the guard at the top stops a second finished.
        ++m_next;
        m_done = true;
        emit finished();
        return;
    }
    const Chunk &c = m_script.at(m_next);
    switch (c.kind) {
    case Chunk::Data:
        m_client->write(c.bytes);
        break;
    case Chunk::Reset:
        m_client->write(QByteArrayLiteral("[ReSeT]"));
        break;
    case Chunk::Header:
        m_client->write(m_header + m_tag);
        break;
    case Chunk::Close:
        m_client->flush();
        m_client->disconnectFromHost();
        break;
    }
    if (m_client) {
        m_client->flush();
    }
    emit chunkSent(m_next);
    ++m_next;
    m_timer.start(m_next < m_script.size() ? m_script.at(m_next).pauseMs : 0);
}

void StenoHost::send(const QByteArray &bytes)
{
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) {
        m_client->write(bytes);
        m_client->flush();
    }
}

QByteArray StenoHost::readHexDump(const QByteArray &dump)
{
    // Comments are cut line by line before joining, since letters such as "a" or "c" in them would
    // be read as hex digits. "0a 0b # x" followed by "0c" gives three bytes.
    QByteArray hex;
    for (const QByteArray &line : dump.split('\n')) {
        const qsizetype hash = line.indexOf('#');
        hex += hash < 0 ? line : line.left(hash);
    }
    return QByteArray::fromHex(hex.simplified().replace(' ', ""));
}

QList<StenoHost::Chunk> StenoHost::chunked(const QByteArray &bytes, qsizetype size, int pauseMs)
{
    QList<Chunk> out;
    // Ten bytes with size 4 give chunks of 4, 4 and 2. The size must be above 0, because the loop
    // advances by it.
    for (qsizetype i = 0; i < bytes.size(); i += size) {
        out.append(Chunk{Chunk::Data, bytes.mid(i, size), pauseMs});
    }
    return out;
}

QList<StenoHost::Chunk> StenoHost::parseScript(const QString &text, int defaultPause, QString *error)
{
    // An empty list can mean an empty script or a failure, and `error` is written only on failure,
    // so pass in an empty string and test that.
    QList<Chunk> out;
    int pause = defaultPause;
    int lineNo = 0;
    for (const QString &raw : text.split(u'\n')) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        Chunk c;
        c.pauseMs = pause;
        if (word == u"pause") {
            // Holds for the next step only. Of two pause lines in a row the later one wins, they
            // are not added up.
            pause = rest.toInt();
            continue;
        } else if (word == u"hex") {
            c.bytes = readHexDump(rest.toLatin1());
        } else if (word == u"text") {
            c.bytes = rest.toUtf8();
        } else if (word == u"file") {
            QFile f(rest);
            if (!f.open(QIODevice::ReadOnly)) {
                if (error) {
                    *error = QStringLiteral("line %1: cannot read %2").arg(lineNo).arg(rest);
                }
                return {};
            }
            c.bytes = readHexDump(f.readAll());
        } else if (word == u"reset") {
            c.kind = Chunk::Reset;
        } else if (word == u"header") {
            c.kind = Chunk::Header;
        } else if (word == u"close") {
            c.kind = Chunk::Close;
        } else {
            if (error) {
                *error = QStringLiteral("line %1: unknown step \"%2\"").arg(lineNo).arg(word);
            }
            return {};
        }
        out.append(c);
        pause = defaultPause;
    }
    return out;
}

} // namespace testing
