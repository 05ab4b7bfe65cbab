/*
 * Runs one HTTP request and its answer over a TCP or TLS socket that is used once. start()
 * connects, connected() writes the request, and readAnswer() feeds what arrives to the response
 * reader until that reports a message or an error. The state moves forward to Done or Failed and
 * guards each handler against late signals. Limits and streaming have to be set while it is still
 * Idle.
 */
#include "HttpExchange.h"

#include <QMetaObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

namespace remoting {

namespace {
// What the socket holds of the answer before it is read, and how much is read at a time.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr qint64 kReadPieceBytes = 64 * 1024;

int defaultPort(const QUrl &url)
{
    return url.scheme() == u"https" ? 443 : 80;
}
} // namespace

HttpExchange::HttpExchange(QObject *parent) : QObject(parent) {}

HttpExchange::~HttpExchange()
{
    // Disconnected first, because abort() can emit signals that would reach an object already
    // being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QByteArray HttpExchange::request(QByteArrayView method, const QUrl &url, const QList<QByteArray> &fields,
                                 const QByteArray &body)
{
    // Only path and query go into the request line. A URL without a path still needs a slash: an
    // empty target becomes "/", and "?a=1" becomes "/?a=1".
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets; they are put back so that its colons can't be
    // taken for the port separator.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(defaultPort(url));
    if (port != defaultPort(url))
        host += ':' + QByteArray::number(port);

    QByteArray out = method.toByteArray() + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray &field : fields)
        out += field + "\r\n";
    // A POST without a body still states a length of 0; other methods leave the field out when
    // there is no body.
    if (!body.isEmpty() || method == "POST")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

void HttpExchange::setLimits(qsizetype maxHeaderBytes, qint64 maxBodyBytes)
{
    Q_ASSERT(m_state == State::Idle);
    m_reader = HttpResponseReader(maxHeaderBytes, maxBodyBytes);
    setStreaming(m_streaming); // the new reader hands its body on as the old one did
}

void HttpExchange::setStreaming(bool streaming)
{
    Q_ASSERT(m_state == State::Idle);
    m_streaming = streaming;
    // The sink only collects. readAnswer() emits the bytes after the reader has returned, so a
    // slot that aborts or deletes this object doesn't do so inside the reader.
    if (streaming)
        m_reader.setBodySink([this](QByteArrayView bytes, bool) { m_pendingBody.append(bytes); });
    else
        m_reader.setBodySink({});
}

void HttpExchange::abort(const QString &why)
{
    // An exchange that has already ended keeps its result, and a finished() already queued still
    // arrives. Aborting an unfinished one emits no finished().
    if (m_state == State::Done || m_state == State::Failed)
        return;
    setState(State::Failed);
    m_error = why;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start(const QUrl &url, const QByteArray &bytes)
{
    Q_ASSERT(m_state == State::Idle);
    m_request = bytes;
    // Kept apart from m_request, which connected() empties, as the total for upload progress.
    m_requestBytes = bytes.size();
    const QString host = url.host();
    const quint16 port = quint16(url.port(defaultPort(url)));
    if (url.scheme() == u"https") {
        auto *tls = new QSslSocket(this);
        tls->setSslConfiguration(m_tls);
        // The errors are only gathered here; socketFailed() adds their text to the message when
        // the connection fails.
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            for (const QSslError &e : errors)
                m_tlsErrors += (m_tlsErrors.isEmpty() ? QString() : QStringLiteral("; ")) + e.errorString();
        });
        // For TLS the request waits for the end of the handshake, not merely for the TCP
        // connection.
        connect(tls, &QSslSocket::encrypted, this, &HttpExchange::connected);
        m_socket = tls;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::connected);
    }
    // With a bounded buffer the socket stops taking in data while the answer is read more slowly
    // than it arrives.
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
        // Capped so that the progress reported never passes the total.
        m_sentBytes = qMin(m_requestBytes, m_sentBytes + n);
        emit uploadProgress(m_sentBytes, m_requestBytes);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::readAnswer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::socketFailed);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::socketFailed);
    setState(State::Connecting);
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket)) {
        setState(State::Encrypting);
        tls->connectToHostEncrypted(host, port);
    } else {
        m_socket->connectToHost(host, port);
    }
}

void HttpExchange::setState(State state)
{
    m_state = state;
}

void HttpExchange::connected()
{
    if (m_state != State::Connecting && m_state != State::Encrypting)
        return;
    setState(State::Receiving);
    m_socket->write(std::exchange(m_request, {}));
    readAnswer();
}

void HttpExchange::readAnswer()
{
    // Slots of the signals below may delete this object or call abort(), so after each emit both
    // the pointer and the state are checked before any member is used.
    QPointer<HttpExchange> self(this);
    while (m_state == State::Receiving && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(kReadPieceBytes);
        const HttpResponseReader::Step step = m_reader.read(bytes);
        // The header is announced once, and before any body bytes, even when both came in the same
        // piece.
        if (!m_headSignalled && m_reader.headerDone()) {
            m_headSignalled = true;
            emit headerReceived();
            if (!self || m_state != State::Receiving)
                return;
        }
        if (!m_pendingBody.isEmpty()) {
            emit bodyReceived(std::exchange(m_pendingBody, {}));
            if (!self || m_state != State::Receiving)
                return;
        }
        // Checked last, so the final body bytes are handed on before the exchange ends. Either
        // call leaves Receiving and so ends the loop; any other result means more bytes are
        // needed.
        if (step.result == HttpResponseReader::Result::Message)
            done();
        else if (step.result == HttpResponseReader::Result::Error)
            fail(step.error);
    }
}

void HttpExchange::socketFailed()
{
    if (m_state == State::Receiving) {
        // What came before the end is read first: a body may run to the end of the connection.
        QPointer<HttpExchange> self(this);
        readAnswer();
        if (!self || m_state != State::Receiving)
            return;
        if (m_socket->error() == QAbstractSocket::RemoteHostClosedError
            || m_socket->state() == QAbstractSocket::UnconnectedState) {
            // The reader decides what the end of the connection means: it may complete a body that
            // has no stated length, or be an error in a message cut short.
            const HttpResponseReader::Step step = m_reader.finish();
            if (step.result == HttpResponseReader::Result::Message)
                done();
            else
                fail(step.error);
            return;
        }
    }
    if (m_state == State::Done || m_state == State::Failed)
        return;
    // Reached when connecting or the handshake failed, or on a socket error while receiving that
    // did not close the connection.
    m_socketError = m_socket->error();
    QString why = m_socket->errorString();
    if (!m_tlsErrors.isEmpty())
        why += QStringLiteral(" (%1)").arg(m_tlsErrors);
    fail(why);
}

void HttpExchange::done()
{
    setState(State::Done);
    // Without this, abort() could emit disconnected() and bring socketFailed() in again.
    m_socket->disconnect(this);
    m_socket->abort();
    // Queued, so finished() is emitted from the event loop after readAnswer() and socketFailed()
    // have returned, and its receiver may delete this object.
    QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

void HttpExchange::fail(const QString &why)
{
    // Set before the socket is closed, so that the loop in readAnswer() and any later handler see
    // that the exchange is over.
    setState(State::Failed);
    m_error = why;
    m_socket->disconnect(this);
    m_socket->abort();
    QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

} // namespace remoting
