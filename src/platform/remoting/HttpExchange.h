#pragma once
// One HTTP/1.1 request and its answer over a connection of its own (plain
// TCP, or TLS verified against the configuration given), on the event thread.
//
// The request goes out once: when the connection ends before a whole answer
// came, the exchange fails and nothing is sent again. The answer is read by
// an HttpResponseReader as it arrives, so its header block and body caps hold
// while the bytes come in: the exchange fails as soon as either is passed and
// drops the connection. What the socket holds unread is bounded too.
//
// A streaming exchange (setStreaming) hands the body on as it arrives
// (bodyReceived) instead of keeping it, so a download never holds a whole
// file; headerReceived() comes first, once the answer's header block is read,
// so a caller may look at the status and type and abort() before any body.
//
// finished() is emitted once, when the answer is complete (state Done) or the
// exchange failed (state Failed, error() says why); never from start(). The
// exchange may be deleted at any time; a deleted exchange emits nothing.
#include "HttpResponse.h"
#include "HttpResponseReader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

class QTcpSocket;

namespace remoting {

class HttpExchange : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Encrypting, Receiving, Done, Failed };

    explicit HttpExchange(QObject *parent = nullptr);
    ~HttpExchange() override;

    // The request's bytes for `url`: the request line, Host, the fields
    // given (each "Name: value", without line end), Content-Length when there
    // is a body, Connection: close, then the body.
    static QByteArray request(QByteArrayView method, const QUrl &url, const QList<QByteArray> &fields,
                              const QByteArray &body);

    // Caps of the answer's header block and body.
    void setLimits(qsizetype maxHeaderBytes, qint64 maxBodyBytes);
    // Used for https addresses; the peer is verified against it and the host name.
    void setTlsConfiguration(const QSslConfiguration &tls) { m_tls = tls; }

    // Body bytes go out through bodyReceived() instead of into the answer.
    void setStreaming(bool streaming);

    // Connects to `url`'s host (TLS when its scheme is https) and sends `bytes` once.
    void start(const QUrl &url, const QByteArray &bytes);

    State state() const { return m_state; }
    QString error() const { return m_error; }
    // The socket's error when the connection failed (UnknownSocketError else).
    QAbstractSocket::SocketError socketError() const { return m_socketError; }
    // The answer (after Done).
    HttpResponse takeResponse() { return m_reader.takeResponse(); }
    // The status line and fields, once headerReceived() came.
    const HttpResponse &head() const { return m_reader.response(); }
    qint64 bodyBytes() const { return m_reader.bodyBytes(); }

    // Drops the connection; nothing more is emitted, finished() neither. Safe
    // from a handler of this exchange's signals (delete it later, not there).
    void abort(const QString &why = QStringLiteral("cancelled"));

signals:
    void headerReceived();
    void bodyReceived(const QByteArray &bytes);
    // Request bytes handed to the connection so far, of `total`.
    void uploadProgress(qint64 sent, qint64 total);
    void finished();

private:
    void setState(State state);
    void connected();
    void readAnswer();
    void socketFailed();
    void done();
    void fail(const QString &why);

    State m_state = State::Idle;
    QSslConfiguration m_tls;
    HttpResponseReader m_reader;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
    QByteArray m_pendingBody;
    qint64 m_requestBytes = 0;
    qint64 m_sentBytes = 0;
    bool m_streaming = false;
    bool m_headSignalled = false;
    QString m_tlsErrors;
    QString m_error;
    QAbstractSocket::SocketError m_socketError = QAbstractSocket::UnknownSocketError;
};

} // namespace remoting
