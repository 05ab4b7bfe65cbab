/*
 * Answers loopback HTTP or HTTPS requests from data that callers install beforehand. No routes are
 * registered, so QHttpServer passes each request to the missing handler set in the constructor.
 * That handler first looks for a partial entry, which it writes to the socket by hand and parks in
 * m_held, and otherwise sends what respond() returns. useTls() has to run before listen() for the
 * port to speak TLS, and baseUrl() is meaningful only once listen() has stored a port.
 */
#include "FileStorageServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QMimeDatabase>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

namespace testpeer {

namespace {
QByteArray guessMime(const QString &name)
{
    // MatchExtension judges by the name alone, so table paths with no file on disk work too; an
    // unknown extension gives application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toUtf8();
}
} // namespace

FileStorageServer::FileStorageServer(QObject *parent) : QObject(parent), m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        if (auto p = m_partial.constFind(request.url().path()); p != m_partial.constEnd()) {
            m_requests << request.url().path();
            QTcpSocket *socket = responder.socket();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + p->mime + "\r\nContent-Length: "
                          + QByteArray::number(p->body.size()) + "\r\n\r\n" + p->body.left(p->sent));
            // The responder is kept with the unsent tail: a 10-byte body with sent = 4 puts 4
            // bytes on the wire now and leaves 6 in rest, while the header already promised 10.
            m_held.push_back({std::make_unique<QHttpServerResponder>(std::move(responder)), socket, p->body.mid(p->sent)});
            emit requestServed(request.url().path(), 200);
            return;
        }
        QHttpServerResponse response = respond(request);
        // Read before the write so that the signal can report it once the answer has gone out.
        const int status = int(response.statusCode());
        response.write(std::move(responder));
        emit requestServed(request.url().path(), status);
    });
}

FileStorageServer::~FileStorageServer() = default;

bool FileStorageServer::listen(quint16 port)
{
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

void FileStorageServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    m_server->sslSetup(tls);
    m_tls = true;
}

QUrl FileStorageServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port));
}

void FileStorageServer::addFile(const QString &path, const QByteArray &body, const QByteArray &mimeType)
{
    m_table.insert(path, {body, mimeType.isEmpty() ? guessMime(path) : mimeType});
}

void FileStorageServer::addPartialFile(const QString &path, const QByteArray &body, qsizetype sent, const QByteArray &mimeType)
{
    // Clamping keeps left() and mid() complementary: -5 sends nothing at first, and a value past
    // the end sends the whole body and holds an empty rest.
    m_partial.insert(path, {body, std::clamp<qsizetype>(sent, 0, body.size()), mimeType.isEmpty() ? guessMime(path) : mimeType});
}

void FileStorageServer::finishPartial()
{
    for (Held &h : m_held) {
        // The QPointer is null when the client hung up while the download was held.
        if (h.socket)
            h.socket->write(h.rest);
    }
    m_held.clear();
}

QHttpServerResponse FileStorageServer::respond(const QHttpServerRequest &request)
{
    const QString path = request.url().path();
    const QString query = request.url().query();
    m_requests << (query.isEmpty() ? path : path + QLatin1Char('?') + query);

    if (auto h = m_handlers.constFind(path); h != m_handlers.constEnd())
        return (*h)(request);
    if (auto e = m_table.constFind(path); e != m_table.constEnd())
        return QHttpServerResponse(e->mime, e->body);
    return fromFolder(path);
}

QHttpServerResponse FileStorageServer::fromFolder(const QString &path) const
{
    if (m_root.isEmpty())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // QUrl::path() is already percent-decoded, so an encoded ".." is caught here as well.
    if (segments.contains(QStringLiteral("..")) || path.contains(QLatin1Char('\\')))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
    const QString rootPath = QFileInfo(m_root).canonicalFilePath();
    const QFileInfo info(QDir(m_root).filePath(segments.join(QLatin1Char('/'))));
    const QString filePath = info.canonicalFilePath();
    // Canonical paths have symbolic links resolved, so a link that leads out of the root gives
    // 404. The added slash matters: with root /srv/a, the file /srv/ab/x would otherwise pass the
    // prefix test.
    if (filePath.isEmpty() || !info.isFile() || !filePath.startsWith(rootPath + QLatin1Char('/')))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::Forbidden);
    return QHttpServerResponse(guessMime(filePath), file.readAll());
}

} // namespace testpeer
