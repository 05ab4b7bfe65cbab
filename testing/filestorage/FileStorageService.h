#pragma once
// The file-storage service on loopback, as the exhibit screens and the
// file-storage client speak to it: HTTPS (the test authority's certificate)
// for the scripts under "/nstorage/", and a plain TCP port for the split
// status.
//
//   index.php    action=download|preview|status|delete|render|redo|upload|uploadNow
//   exhibitImage.php?xf=<hash>[&page=n]
//   livestat.php?fid=<id>   (plain port) a chunked answer, one chunk per
//                           split percentage, ended when the split is done
//   /fileshare/download.php?fid=<id>&key=<md5(account:id)>
//                           a standard meeting's shared file, key checked
//                           (faults scripted under the action "fileshare")
//
// An uploaded PDF is split into PNG pages by poppler's pdftoppm while
// livestat reports the progress; other uploads are one page, themselves.
// Faults can be scripted per action and page: an error status, a short body,
// a wrong type, an answer that never ends; the split-status answer can be
// closed early.
#include "PdfSplitter.h"
#include "ServiceRequest.h"
#include "TestCertificate.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSslConfiguration>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace testpeer {

class FileStorageService : public QObject {
    Q_OBJECT
public:
    enum class Fault { None, ErrorStatus, ShortBody, WrongType, NeverEnding, EarlyClose };

    struct StoredFile {
        qint64 id = 0;
        QString name;
        QByteArray bytes;
        QByteArray hash;
        QList<QByteArray> pages;
        int percent = 0;
        bool splitting = false;
        QString splitError;
    };

    explicit FileStorageService(QObject *parent = nullptr);
    ~FileStorageService() override;

    // Listens on 127.0.0.1: HTTPS with `certificate` and the plain split-status port.
    base::Status listen(const testcert::TestCertificate &certificate, quint16 tlsPort = 0, quint16 statusPort = 0);
    quint16 port() const;
    quint16 statusPort() const;
    // "127.0.0.1:<port>", the domain a client is pointed at.
    QString domain() const;
    QString baseUrl() const { return QStringLiteral("https://") + domain(); }

    // The deposition key that keyed actions must carry (empty: any).
    void setDepositionKey(const QString &key) { m_dsKey = key; }
    void setSessionId(const QString &id) { m_sessionId = id; }
    void setNextFileId(qint64 id) { m_nextId = id; }
    // A standard meeting's shared file, served by "/fileshare/download.php"
    // to a request whose key is the MD5 of "<accountId>:<id>".
    void addSharedFile(qint64 id, const QString &accountId, const QByteArray &bytes)
    {
        m_shared.insert(id, {accountId, bytes});
    }
    // Resolution of the page images of a split PDF.
    void setSplitDpi(int dpi) { m_dpi = dpi; }
    // Adds a file as if uploaded (a PDF is split); answers its id.
    qint64 addFile(const QString &name, const QByteArray &bytes);
    // Adds a file with its pages already made.
    qint64 addSplitFile(const QString &name, const QByteArray &bytes, const QList<QByteArray> &pages);
    const StoredFile *file(qint64 id) const;
    // The exhibit record the web service would list for the file.
    amf::Value record(qint64 id) const;

    // `action` is an index.php action, "exhibitImage" or "livestat"; page -1: every page.
    void scriptFault(const QString &action, int page, Fault fault);
    void clearFaults() { m_faults.clear(); }

    struct Received {
        QByteArray method;
        QString path;
        QList<QPair<QString, QString>> form;
        QString fileName;
        qint64 fileBytes = 0;
        bool tls = false;
    };
    QList<Received> received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // The render requests' fields, in order.
    QList<QList<QPair<QString, QString>>> renders() const { return m_renders; }

signals:
    void requestServed(const QString &path, int status);
    void splitProgress(qint64 id, int percent);
    void splitDone(qint64 id);

private:
    struct Answer {
        int status = 200;
        QByteArray type = "text/plain";
        QByteArray body;
    };
    class Connection;

    void accept(QTcpSocket *socket, bool tls);
    void handle(Connection *c, const ServiceRequest &request);
    Answer index(const ServiceRequest &request, int *page, QString *action);
    Answer exhibitImage(const ServiceRequest &request, int *page);
    Answer sharedFile(const ServiceRequest &request) const;
    void livestat(Connection *c, const ServiceRequest &request);
    void send(Connection *c, const Answer &answer, Fault fault);
    Fault faultFor(const QString &action, int page) const;
    bool keyAccepted(const ServiceRequest &request, bool required) const;
    qint64 store(const QString &name, const QByteArray &bytes);
    void split(qint64 id);
    void setPercent(qint64 id, int percent);

    QTcpServer *m_tls = nullptr;
    QTcpServer *m_plain = nullptr;
    QSslConfiguration m_tlsConfig;
    QString m_dsKey;
    QString m_sessionId;
    qint64 m_nextId = 1;
    int m_dpi = 50;
    QMap<qint64, StoredFile> m_files;
    QHash<qint64, std::pair<QString, QByteArray>> m_shared; // id -> account, bytes
    QHash<qint64, PdfSplitter *> m_splitters;
    QHash<QString, QHash<int, Fault>> m_faults;
    QList<Received> m_received;
    QList<QList<QPair<QString, QString>>> m_renders;
    // Split-status answers open per file id.
    QMultiHash<qint64, QPointer<QTcpSocket>> m_watchers;
};

} // namespace testpeer
