#pragma once
// A small HTTP server on loopback standing in for an account's web server and
// the file-storage service: it serves files from a folder and from an
// in-memory table, and answers script paths through handlers that tests (and
// later the file-storage scripts under "/nstorage/") install.
//
// Lookup order for a request path: a handler for the exact path, then the
// table, then the folder. Anything else is 404. Paths that climb out of the
// folder ("..") are refused with 400.
#include <QByteArray>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

namespace testpeer {

class FileStorageServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest &)>;

    explicit FileStorageServer(QObject *parent = nullptr);
    ~FileStorageServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false on failure.
    bool listen(quint16 port = 0);
    // Serves HTTPS with `certificate` (signed by a test authority) from the
    // next listen() on; baseUrl() then names https.
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" with no trailing slash.
    QUrl baseUrl() const;
    QString url(const QString &path) const { return baseUrl().toString() + path; }

    // Folder served below "/" (empty: none).
    void setRoot(const QString &dir) { m_root = dir; }
    // Table entries: exact path (starting with "/") -> body. An empty mime type
    // is guessed from the name.
    void addFile(const QString &path, const QByteArray &body, const QByteArray &mimeType = {});
    void removeFile(const QString &path) { m_table.remove(path); }
    void addHandler(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    // Answers `path` with 200 and the Content-Length of the whole body, but
    // sends only its first `sent` bytes and then holds the connection open
    // (a slow download) until finishPartial() sends the rest.
    void addPartialFile(const QString &path, const QByteArray &body, qsizetype sent, const QByteArray &mimeType = {});
    void finishPartial();

    // Paths of the requests received, in order (with the query when there is one).
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestServed(const QString &path, int status);

private:
    QHttpServerResponse respond(const QHttpServerRequest &request);
    QHttpServerResponse fromFolder(const QString &path) const;

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    bool m_tls = false;
    QString m_root;
    struct Entry {
        QByteArray body;
        QByteArray mime;
    };
    QHash<QString, Entry> m_table;
    QHash<QString, Handler> m_handlers;
    struct Partial {
        QByteArray body;
        qsizetype sent;
        QByteArray mime;
    };
    QHash<QString, Partial> m_partial;
    struct Held {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket; // gone when the client closed first
        QByteArray rest;
    };
    std::vector<Held> m_held;
    QStringList m_requests;
};

} // namespace testpeer
