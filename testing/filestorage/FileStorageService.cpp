/*
 * Plays a file-storage service on two loopback ports, one TLS and one plain. Each accepted socket
 * gets a Connection that gathers bytes until ServiceRequest::parse() has a whole request; handle()
 * then picks an answer by path, and send() writes it, bent by a scripted fault if one applies.
 * Files live in m_files by id. PDFs go through a PdfSplitter, whose progress updates the record
 * and is broadcast by splitProgress and splitDone to the open livestat streams. The ports exist
 * only after listen().
 */
#include "FileStorageService.h"

#include <QCryptographicHash>
#include <QImage>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace testpeer {

namespace {
// 256 MiB, or 268,435,456 bytes, handed to the request parser as its limit.
constexpr qint64 kMaxUpload = 256 * 1024 * 1024;

QByteArray typeOf(const QString &name)
{
    // Takes the text after the last dot, so "a.b.PDF" counts as pdf. A name with no dot is taken
    // whole and normally ends up as octet-stream.
    const QString ext = name.section(u'.', -1).toLower();
    if (ext == u"png")
        return "image/png";
    if (ext == u"jpg" || ext == u"jpeg")
        return "image/jpeg";
    if (ext == u"gif")
        return "image/gif";
    if (ext == u"pdf")
        return "application/pdf";
    return "application/octet-stream";
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Content Too Large";
    // Also supplies the text for the 500 that Fault::ErrorStatus sends.
    default: return "Internal Server Error";
    }
}

// Hands each accepted descriptor over as a socket, encrypted or plain.
class Listener : public QTcpServer {
public:
    Listener(std::function<void(qintptr)> take, QObject *parent) : QTcpServer(parent), m_take(std::move(take)) {}

protected:
    // Overridden because the stock version wraps the descriptor in a plain QTcpSocket, while the
    // TLS port needs a QSslSocket built on the same descriptor.
    void incomingConnection(qintptr descriptor) override { m_take(descriptor); }

private:
    std::function<void(qintptr)> m_take;
};
} // namespace

// State of one client connection, which serves a single request. It is the context object of the
// lambdas connected for it, so deleting it also cuts those connections.
class FileStorageService::Connection : public QObject {
public:
    Connection(QTcpSocket *socket, bool tls, QObject *parent) : QObject(parent), socket(socket), tls(tls)
    {
        // The socket dies with its Connection, and the Connection with the service, so deleting
        // the outer object is enough.
        socket->setParent(this);
    }
    QTcpSocket *socket;
    bool tls;
    QByteArray buffer;
    // Set once a request is complete or malformed; whatever arrives later is read and dropped.
    bool answered = false;
};

FileStorageService::FileStorageService(QObject *parent) : QObject(parent) {}

FileStorageService::~FileStorageService()
{
    // The splitters are created without a parent, so those still running are freed here.
    qDeleteAll(m_splitters);
}

// Builds the TLS settings first because the listener's callback copies them into each new socket.
// Port 0 lets the system choose; port() and statusPort() then tell the real numbers.
base::Status FileStorageService::listen(const testcert::TestCertificate &certificate, quint16 tlsPort, quint16 statusPort)
{
    m_tlsConfig = QSslConfiguration::defaultConfiguration();
    m_tlsConfig.setLocalCertificate(certificate.server);
    m_tlsConfig.setPrivateKey(certificate.serverKey);
    m_tlsConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls = new Listener([this](qintptr d) {
        auto *s = new QSslSocket;
        s->setSslConfiguration(m_tlsConfig);
        if (!s->setSocketDescriptor(d)) {
            delete s;
            return;
        }
        // The signal handlers are attached before the handshake starts, so an error during it
        // already finds its cleanup in place.
        accept(s, true);
        s->startServerEncryption();
    }, this);
    m_plain = new Listener([this](qintptr d) {
        auto *s = new QTcpSocket;
        if (!s->setSocketDescriptor(d)) {
            delete s;
            return;
        }
        accept(s, false);
    }, this);
    if (!m_tls->listen(QHostAddress::LocalHost, tlsPort))
        return base::fail(QStringLiteral("file storage: cannot listen on 127.0.0.1:%1").arg(tlsPort));
    if (!m_plain->listen(QHostAddress::LocalHost, statusPort))
        return base::fail(QStringLiteral("file storage: cannot listen on 127.0.0.1:%1").arg(statusPort));
    return {};
}

quint16 FileStorageService::port() const { return m_tls ? m_tls->serverPort() : 0; }
quint16 FileStorageService::statusPort() const { return m_plain ? m_plain->serverPort() : 0; }
QString FileStorageService::domain() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

void FileStorageService::accept(QTcpSocket *socket, bool tls)
{
    auto *c = new Connection(socket, tls, this);
    connect(socket, &QTcpSocket::disconnected, c, &QObject::deleteLater);
    // An error and a disconnect may both fire for one socket; repeated deleteLater() calls still
    // delete the object once.
    connect(socket, &QTcpSocket::errorOccurred, c, [c](QAbstractSocket::SocketError) { c->deleteLater(); });
    connect(socket, &QTcpSocket::readyRead, c, [this, c] {
        if (c->answered) {
            c->socket->readAll();
            return;
        }
        // A request may arrive in many pieces, so bytes pile up here and the parser is run on the
        // whole buffer each time until it stops asking for more.
        c->buffer += c->socket->readAll();
        ServiceRequest request;
        qsizetype used = 0;
        QString why;
        switch (ServiceRequest::parse(c->buffer, kMaxUpload, &request, &used, &why)) {
        case ServiceRequest::Parse::NeedMore:
            return;
        case ServiceRequest::Parse::Bad:
            c->answered = true;
            // Malformed requests never reach handle(), so they are not recorded and no scripted
            // fault touches them.
            send(c, {400, "text/plain", why.toUtf8()}, Fault::None);
            return;
        case ServiceRequest::Parse::Done:
            c->answered = true;
            c->buffer.clear();
            handle(c, request);
        }
    });
}

FileStorageService::Fault FileStorageService::faultFor(const QString &action, int page) const
{
    const auto byPage = m_faults.value(action);
    // A fault for the exact page wins over the one stored under -1, which stands for every page.
    // With ErrorStatus under -1 and None under 3, page 3 is answered normally and the others fail.
    return byPage.value(page, byPage.value(-1, Fault::None));
}

void FileStorageService::scriptFault(const QString &action, int page, Fault fault)
{
    // The fault stays in force for repeated requests until another call overwrites the same action
    // and page.
    m_faults[action][page] = fault;
}

// Without a configured key everything passes. With one, a wrong key is always refused, while a
// missing key is refused only when `required` is set.
bool FileStorageService::keyAccepted(const ServiceRequest &request, bool required) const
{
    if (m_dsKey.isEmpty())
        return true;
    if (!request.has(QStringLiteral("dskey")))
        return !required;
    return request.value(QStringLiteral("dskey")) == m_dsKey;
}

void FileStorageService::handle(Connection *c, const ServiceRequest &request)
{
    // Recorded before any decision, so requests that end in 403 or 404 show up too.
    m_received.append({request.method, request.url.path(), request.form, request.fileName, request.fileBytes.size(), c->tls});
    const QString path = request.url.path();
    int page = -1;
    QString action;
    Answer answer;
    // Handled ahead of the TLS check, so progress can be read from either port, and apart from
    // send() because the stream outlives this call.
    if (path == u"/nstorage/livestat.php") {
        livestat(c, request);
        return;
    }
    if (!c->tls) {
        answer = {403, "text/plain", "this service answers over https only"};
    } else if (path == u"/nstorage/index.php") {
        answer = index(request, &page, &action);
    } else if (path == u"/nstorage/exhibitImage.php") {
        action = QStringLiteral("exhibitImage");
        answer = exhibitImage(request, &page);
    } else if (path == u"/fileshare/download.php") {
        action = QStringLiteral("fileshare");
        answer = sharedFile(request);
    } else {
        answer = {404, "text/plain", "no such script"};
    }
    // Faults distort only successful answers; a 404 or 403 goes out as it is. index() and
    // exhibitImage() have filled in the action and page used for the lookup.
    send(c, answer, answer.status == 200 ? faultFor(action, page) : Fault::None);
}

FileStorageService::Answer FileStorageService::sharedFile(const ServiceRequest &request) const
{
    bool ok = false;
    const qint64 id = request.value(QStringLiteral("fid")).toLongLong(&ok);
    // A fid that is not a number goes straight to 404 instead of being looked up as id 0.
    const auto it = ok ? m_shared.constFind(id) : m_shared.constEnd();
    if (it == m_shared.constEnd())
        return {404, "text/plain", "no such file"};
    // The expected key is the lower-case hex MD5 of the entry's first string, a colon and the id:
    // for "abc" and 7 it hashes "abc:7".
    const QByteArray key = QCryptographicHash::hash((it->first + QLatin1Char(':') + QString::number(id)).toUtf8(),
                                                    QCryptographicHash::Md5).toHex();
    if (request.value(QStringLiteral("key")).toLatin1() != key)
        return {403, "text/plain", "key refused"};
    return {200, "application/octet-stream", it->second};
}

FileStorageService::Answer FileStorageService::index(const ServiceRequest &request, int *page, QString *action)
{
    *action = request.value(QStringLiteral("action"));
    bool okId = false;
    const qint64 fid = request.value(QStringLiteral("fid")).toLongLong(&okId);
    const StoredFile *f = okId ? file(fid) : nullptr;
    const QString &a = *action;
    // Actions that look at the deposition key at all. Of these, delete, render and uploadNow must
    // carry it, while download and preview may leave it out; the remaining actions ignore it.
    const bool keyed = a == u"download" || a == u"preview" || a == u"delete" || a == u"render" || a == u"uploadNow";
    if (!keyAccepted(request, a == u"delete" || a == u"render" || a == u"uploadNow") && keyed)
        return {403, "text/plain", "deposition key refused"};
    // The branches below dereference f for these actions, so an unknown id has to leave here.
    if (a == u"download" || a == u"preview" || a == u"status" || a == u"redo" || a == u"delete") {
        if (!f)
            return {404, "text/plain", "Error: no such file"};
    }
    if (a == u"download")
        return {200, typeOf(f->name), f->bytes};
    if (a == u"preview") {
        *page = request.value(QStringLiteral("page")).toInt();
        // Pages count from 1. A missing or non-numeric page becomes 0 and is refused, and so is
        // every page while a split has the list empty.
        if (*page < 1 || *page > f->pages.size())
            return {404, "text/plain", "Error: no such page"};
        // A single-page file that is not a PDF has its own bytes as the page, so it keeps its own
        // type; split pages are sent as PNG.
        return {200, f->pages.size() == 1 && !f->name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? typeOf(f->name) : "image/png",
                f->pages[*page - 1]};
    }
    // A running split never shows more than 99. Any file not being split gives 100, including one
    // whose split failed.
    if (a == u"status")
        return {200, "text/plain", QByteArray::number(f->splitting ? qMin(f->percent, 99) : 100)}; // the split's percentage
    if (a == u"delete") {
        // A splitter still at work on this file is left to finish; its handlers check that the id
        // exists before they store anything. f must not be used after this.
        m_files.remove(fid);
        return {200, "text/plain", "OK. File deleted."};
    }
    if (a == u"render") {
        QList<QPair<QString, QString>> fields;
        for (const auto &item : request.form) {
            // The key is left out of the recorded fields; the others keep their order and any
            // repeats.
            if (item.first != u"dskey")
                fields << item;
        }
        m_renders << fields;
        return {200, "text/plain", "OK. Rendering " + request.value(QStringLiteral("filename")).toUtf8()};
    }
    if (a == u"redo") {
        split(fid);
        return {200, "text/plain", "Split restarted for " + QByteArray::number(fid)};
    }
    if (a == u"upload" || a == u"uploadNow") {
        // The session is compared only if one is configured and the request names one. uploadNow
        // skips this, having passed the key check above.
        if (a == u"upload" && !m_sessionId.isEmpty() && request.has(QStringLiteral("PHPSESSID"))
            && request.value(QStringLiteral("PHPSESSID")) != m_sessionId)
            return {403, "text/plain", "session refused"};
        if (!request.hasFile)
            return {400, "text/plain", "Error: no file part"};
        // An explicit name field wins over the file name of the uploaded part, and its extension
        // decides whether store() splits the file.
        const QString name = request.value(QStringLiteral("name")).isEmpty() ? request.fileName : request.value(QStringLiteral("name"));
        const qint64 id = store(name, request.fileBytes);
        return {200, "text/plain", "OK:" + QByteArray::number(id) + " received"};
    }
    return {400, "text/plain", "Error: unknown action"};
}

// Finds the file by its hash rather than its id. A missing xf matches nothing, since each stored
// hash has 32 hex digits.
FileStorageService::Answer FileStorageService::exhibitImage(const ServiceRequest &request, int *page)
{
    const QByteArray hash = request.value(QStringLiteral("xf")).toLatin1();
    for (const StoredFile &f : std::as_const(m_files)) {
        if (f.hash != hash)
            continue;
        *page = request.has(QStringLiteral("page")) ? request.value(QStringLiteral("page")).toInt() : 1;
        if (*page < 1 || *page > f.pages.size())
            return {404, "text/plain", "no such page"};
        return {200, "image/png", f.pages[*page - 1]};
    }
    return {404, "text/plain", "no such file"};
}

// Writes the whole answer by hand so that the headers can contradict the body. The first two
// faults replace the content, the next two falsify the length; a fault not named here leaves the
// answer unchanged.
void FileStorageService::send(Connection *c, const Answer &answer, Fault fault)
{
    QByteArray type = answer.type;
    QByteArray body = answer.body;
    int status = answer.status;
    if (fault == Fault::ErrorStatus) {
        status = 500;
        type = "text/html";
        body = "<html><body>Internal error</body></html>";
    } else if (fault == Fault::WrongType) {
        type = "text/html";
        body = "<html><body>Please log in</body></html>";
    }
    qint64 declared = body.size();
    if (fault == Fault::ShortBody) {
        // Taken before the cut: a 10-byte body is announced as 10, but 5 bytes are sent before the
        // connection closes.
        declared = body.size();
        body = body.left(body.size() / 2);
    } else if (fault == Fault::NeverEnding) {
        // The client keeps waiting for a million bytes that never come, so the socket stays open
        // and no "Connection: close" is sent.
        declared = body.size() + 1000000;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(declared) + "\r\n";
    if (fault != Fault::NeverEnding)
        head += "Connection: close\r\n";
    c->socket->write(head + "\r\n" + body);
    emit requestServed(QString(), status);
    // disconnectFromHost() lets pending bytes drain first, then the disconnected signal disposes
    // of the Connection.
    if (fault != Fault::NeverEnding)
        c->socket->disconnectFromHost();
}

// Streams the split's percentage as chunked text, one number per chunk. The answer has no known
// length, so the final zero-length chunk is what tells the client that the stream is complete.
void FileStorageService::livestat(Connection *c, const ServiceRequest &request)
{
    bool ok = false;
    const qint64 fid = request.value(QStringLiteral("fid")).toLongLong(&ok);
    const StoredFile *f = ok ? file(fid) : nullptr;
    if (!f) {
        send(c, {404, "text/plain", "no such file"}, Fault::None);
        return;
    }
    c->socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
    const auto chunk = [](int percent) {
        const QByteArray p = QByteArray::number(percent);
        // A chunk is its length in hex, then its data: 42 becomes "2", "42" and 100 becomes "3",
        // "100", each followed by CRLF.
        return QByteArray::number(p.size(), 16) + "\r\n" + p + "\r\n";
    };
    if (faultFor(QStringLiteral("livestat"), -1) == Fault::EarlyClose) {
        // Sends a plausible value and hangs up without the closing chunk: at 50 percent it sends
        // 25, at 0 it sends 1.
        c->socket->write(chunk(qMax(1, f->percent / 2)));
        c->socket->disconnectFromHost();
        return;
    }
    if (f->percent > 0)
        c->socket->write(chunk(f->percent));
    if (!f->splitting) {
        c->socket->write("0\r\n\r\n");
        c->socket->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> socket(c->socket);
    m_watchers.insert(fid, socket);
    // The last value sent is shared with the lambda, so equal values are not repeated: in a
    // 300-page split, pages 99 to 101 all come to 33 and make one chunk.
    auto sent = std::make_shared<int>(f->percent);
    // The signal is broadcast for all files, hence the id test. With c as context, the
    // subscription ends when the client's Connection is deleted.
    connect(this, &FileStorageService::splitProgress, c, [socket, fid, chunk, sent](qint64 id, int percent) {
        if (id == fid && socket && percent != *sent) {
            *sent = percent;
            socket->write(chunk(percent));
        }
    });
    // After a successful split the 100 has already been streamed by then; after a failed one the
    // stream ends without it.
    connect(this, &FileStorageService::splitDone, c, [socket, fid](qint64 id) {
        if (id == fid && socket) {
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    });
}

qint64 FileStorageService::store(const QString &name, const QByteArray &bytes)
{
    const qint64 id = m_nextId++;
    StoredFile f;
    f.id = id;
    f.name = name;
    f.bytes = bytes;
    // The id is mixed in, so the same bytes stored twice get two hashes and exhibitImage() can
    // tell them apart.
    f.hash = QCryptographicHash::hash(bytes + QByteArray::number(id), QCryptographicHash::Md5).toHex();
    // Must come before the split or setPercent(), since both work on the stored record and not on
    // the local copy.
    m_files.insert(id, f);
    if (typeOf(name) == "application/pdf") {
        split(id);
    } else {
        // Anything but a PDF counts as one finished page made of its own bytes.
        m_files[id].pages = {bytes};
        setPercent(id, 100);
    }
    return id;
}

qint64 FileStorageService::addFile(const QString &name, const QByteArray &bytes)
{
    return store(name, bytes);
}

// Stores a file with ready-made pages: no splitter runs and no progress signal is sent, so it is
// complete at once.
qint64 FileStorageService::addSplitFile(const QString &name, const QByteArray &bytes, const QList<QByteArray> &pages)
{
    const qint64 id = m_nextId++;
    StoredFile f;
    f.id = id;
    f.name = name;
    f.bytes = bytes;
    f.hash = QCryptographicHash::hash(bytes + QByteArray::number(id), QCryptographicHash::Md5).toHex();
    f.pages = pages;
    f.percent = 100;
    m_files.insert(id, f);
    return id;
}

void FileStorageService::setPercent(qint64 id, int percent)
{
    // A file may be deleted during its split; without this test operator[] would bring it back as
    // an empty record.
    if (!m_files.contains(id))
        return;
    m_files[id].percent = percent;
    emit splitProgress(id, percent);
}

// Starts or restarts the split of a stored file, whose id must exist because operator[] would
// create it. Files that are not PDFs keep their pages and only report that they are done.
void FileStorageService::split(qint64 id)
{
    StoredFile &f = m_files[id];
    if (typeOf(f.name) != "application/pdf") {
        emit splitDone(id);
        return;
    }
    f.splitting = true;
    f.percent = 0;
    f.pages.clear();
    // Deleting a splitter still running for this id also drops its connections, so late results of
    // the old run cannot overwrite the new one. With none running, take() gives null and the
    // delete does nothing.
    delete m_splitters.take(id);
    auto *splitter = new PdfSplitter;
    m_splitters.insert(id, splitter);
    connect(splitter, &PdfSplitter::progress, this, [this, id](int page, int last) {
        // The last page's images are read only once pdftoppm ends: 99 until then.
        setPercent(id, qMin(99, page * 100 / last));
    });
    connect(splitter, &PdfSplitter::finished, this, [this, id](const QList<QByteArray> &pages) {
        if (m_files.contains(id)) {
            m_files[id].pages = pages;
            // Cleared before the 100 goes out, so a slot that looks at the record on that signal
            // finds the pages ready.
            m_files[id].splitting = false;
            setPercent(id, 100);
        }
        // deleteLater(), because the splitter is still emitting the signal being handled here.
        m_splitters.take(id)->deleteLater();
        // Sent even if the file has been deleted meanwhile, so that open livestat streams come to
        // an end.
        emit splitDone(id);
    });
    connect(splitter, &PdfSplitter::failed, this, [this, id](const QString &why) {
        if (m_files.contains(id)) {
            // The pages stay empty and the percentage stays where it stopped; the reason is kept
            // in the record.
            m_files[id].splitting = false;
            m_files[id].splitError = why;
        }
        m_splitters.take(id)->deleteLater();
        emit splitDone(id);
    });
    // Started last, once all three handlers are connected, so no early signal is missed.
    splitter->start(f.bytes, m_dpi);
}

const FileStorageService::StoredFile *FileStorageService::file(qint64 id) const
{
    auto it = m_files.constFind(id);
    // The pointer leads into m_files, so use it before the table changes.
    return it == m_files.constEnd() ? nullptr : &*it;
}

// Describes a file as a record of XF fields, empty for an unknown id. The size comes from decoding
// the first page; with no pages yet, width and height are both -1, the default of QSize.
amf::Value FileStorageService::record(qint64 id) const
{
    const StoredFile *f = file(id);
    if (!f)
        return amf::Value::record();
    QSize size;
    if (!f->pages.isEmpty())
        size = QImage::fromData(f->pages.first()).size();
    return amf::Value::record({{"XF_ID", int(id)},
                               {"XFUser_Filename", f->name},
                               {"XF_Filesize", double(f->bytes.size())},
                               {"XF_Pages", f->splitting ? 0 : int(f->pages.size())},
                               {"XF_Filehash", QString::fromLatin1(f->hash)},
                               {"XF_SplitWidth", size.width()},
                               {"XF_SplitHeight", size.height()}});
}

} // namespace testpeer
