// The saved-exhibit store's download queue: one item fetched at a time, in
// queue order, each page streamed to a temporary name in "ExhibitFiles" and
// renamed into place once the whole answer came.
#include "SavedFiles.h"

#include "ExhibitRecord.h"
#include "FileStorageAddresses.h"
#include "FileStorageTls.h"
#include "SavedFilesIndex.h"
#include "remoting/HttpExchange.h"

#include <QFile>
#include <QUrl>

namespace {
// Kept off the final name until fetchDone renames the file, so a name without this suffix stands
// for a page whose answer ended.
const QString kPart = QStringLiteral(".part");
const QString kRefused = QStringLiteral("This file cannot be saved: the file storage named it in a way this device does not accept.");

// Compares the bare type only: "Image/PNG; charset=x" is cut at the semicolon, trimmed and lowered
// to "image/png", which passes. A missing header gives an empty type and is refused.
bool acceptedType(const QByteArray &contentType)
{
    const qsizetype semi = contentType.indexOf(';');
    const QByteArray type = (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
    return type.startsWith("image/") || type == "application/pdf";
}
} // namespace

// Checks one item and queues it; nothing is fetched until beginDownload. One refused item also
// takes the exhibit's other queued items with it, since an exhibit with a page left out could not
// be stored as a whole.
bool SavedFiles::addToQueue(const amf::Value &item)
{
    Item it;
    it.meta = item.get(u"meta");
    it.page = int(item.get(u"i_Page").toDouble());
    it.exhibitId = ExhibitRecord::fileId(it.meta);
    it.name = ExhibitRecord::pageFileName(it.meta, it.page);
    // The sender's own name is optional, but when given it must equal the one built from the
    // record, because the built name is what becomes the path on disk.
    const QString given = item.get(u"s_UniqueName").toString();
    const QUrl url(FileStorageAddresses::secured(item.get(u"s_URL").toString()));
    // The address is kept as it was sent; startFetch puts it through secured() again, and this
    // same text is what m_downloadedUrls later holds.
    it.url = item.get(u"s_URL").toString();
    // Page 0 is allowed besides 1 to pageCount: finishExhibit looks for it when the exhibit is a
    // PDF.
    const bool pageInRange = it.page >= 0 && it.page <= ExhibitRecord::pageCount(it.meta);
    if (it.name.isEmpty() || (!given.isEmpty() && given != it.name) || !pageInRange || url.scheme() != u"https"
        || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        dropExhibit(it.exhibitId);
        showError(kRefused);
        announce(CANCEL_STORE);
        return false;
    }
    m_queue.append(it);
    return true;
}

void SavedFiles::beginDownload()
{
    next();
}

// Starts the first queued item unless a fetch is running, so calling it at any time is harmless.
// Lack of space or a name already stored empties the whole queue, not just this exhibit's part.
void SavedFiles::next()
{
    if (m_current || m_queue.isEmpty())
        return;
    const Item &first = m_queue.first();
    const qint64 declared = ExhibitRecord::declaredSize(first.meta);
    // The whole declared size before the exhibit's first item; before each
    // later one, what is still to come.
    const auto so = m_exhibitBytes.constFind(first.exhibitId);
    // With 1000 bytes declared and 400 already received, 600 must still fit. An exhibit that has
    // sent more than it declared needs 0, not a negative amount.
    const qint64 needed = so == m_exhibitBytes.constEnd() ? declared : qMax<qint64>(0, declared - *so);
    if (needed > spaceAvailable()) {
        m_queue.clear();
        m_exhibitBytes.clear();
        showError(STORAGE_FULL);
        announce(CANCEL_STORE);
        return;
    }
    if (m_storage.exists(DIRECTORY + u'/' + first.name)) {
        m_queue.clear();
        m_exhibitBytes.clear();
        showError(ALREADY_SAVED);
        announce(CANCEL_STORE);
        return;
    }
    // takeFirst removes the element that "first" refers to, so "first" must not be used from here
    // on.
    m_current = std::make_unique<Item>(m_queue.takeFirst());
    // A key in m_exhibitBytes marks a save in progress. It is set with the first item and removed
    // by finishExhibit or dropExhibit.
    if (!m_exhibitBytes.contains(m_current->exhibitId)) {
        // A new save of this exhibit: items of an earlier one are not its pages.
        m_exhibitBytes.insert(m_current->exhibitId, 0);
        m_completed.removeIf([&](const Item &c) { return c.exhibitId == m_current->exhibitId; });
    }
    startFetch();
}

// Needs m_current; after endFetch the path has to be built from a copy of the item, as fetchFailed
// does.
QString SavedFiles::partPath() const
{
    return DIRECTORY + u'/' + m_current->name + kPart;
}

void SavedFiles::startFetch()
{
    m_caret = 0;
    const auto target = m_storage.resolve(partPath());
    if (!target) {
        fetchFailed(target.error());
        return;
    }
    // Truncate discards whatever an earlier, broken fetch left under the same temporary name.
    m_file = std::make_unique<QFile>(*target);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fetchFailed(m_file->errorString());
        return;
    }
    const QUrl url(FileStorageAddresses::secured(m_current->url));
    m_exchange = new remoting::HttpExchange(this);
    m_exchange->setLimits(64 * 1024, kMaxPageBytes);
    m_exchange->setStreaming(true);
    m_exchange->setTlsConfiguration(FileStorageTls::configuration());
    // Judged on the header alone: fetchFailed ends in endFetch, which cuts the connections to this
    // object, so the body of a refused answer is not written to the file.
    connect(m_exchange, &remoting::HttpExchange::headerReceived, this, [this] {
        const remoting::HttpResponse &head = m_exchange->head();
        if (head.status < 200 || head.status > 299)
            fetchFailed(QStringLiteral("the file storage answered %1").arg(head.status));
        else if (!acceptedType(head.value("Content-Type")))
            fetchFailed(QStringLiteral("the file storage sent %1, not a page").arg(QString::fromLatin1(head.value("Content-Type").left(60))));
    });
    connect(m_exchange, &remoting::HttpExchange::bodyReceived, this, &SavedFiles::received);
    connect(m_exchange, &remoting::HttpExchange::finished, this, [this] {
        if (!m_exchange)
            return;
        if (m_exchange->state() == remoting::HttpExchange::State::Done)
            fetchDone();
        else
            fetchFailed(m_exchange->error());
    });
    m_exchange->start(url, remoting::HttpExchange::request("GET", url, {}, {}));
    armStall();
}

void SavedFiles::armStall()
{
    if (m_stallTimeoutMs <= 0)
        return;
    m_stall = clk::Clock::instance().singleShot(m_stallTimeoutMs, [this] {
        fetchFailed(QStringLiteral("no data for %1 seconds").arg(m_stallTimeoutMs / 1000.0));
    }, this);
}

void SavedFiles::received(const QByteArray &bytes)
{
    if (!m_current || !m_file)
        return;
    armStall();
    // A short write counts as a failure, so m_caret and the exhibit's total grow only by bytes the
    // file took.
    if (m_file->write(bytes) != bytes.size()) {
        fetchFailed(m_file->errorString());
        return;
    }
    m_caret += bytes.size();
    m_exhibitBytes[m_current->exhibitId] += bytes.size();
}

void SavedFiles::fetchDone()
{
    m_stall.stop();
    // Written data may still sit in QFile's buffer, and flush is where a full disk would show. The
    // file is closed before the rename because some platforms refuse to rename an open one.
    const bool flushed = m_file->flush();
    m_file->close();
    const QString target = DIRECTORY + u'/' + m_current->name;
    if (!flushed || !m_storage.rename(partPath(), target)) {
        fetchFailed(QStringLiteral("the page could not be stored"));
        return;
    }
    // Copied because endFetch destroys m_current, while the item is still needed below.
    Item done = *m_current;
    done.size = m_caret;
    m_completed.append(done);
    m_downloadedUrls.insert(done.url);
    endFetch();
    // The exhibit is finished when no queued item carries its id, so its pages need not stand side
    // by side in the queue.
    bool more = false;
    for (const Item &queued : std::as_const(m_queue))
        more = more || queued.exhibitId == done.exhibitId;
    if (!more)
        finishExhibit(done);
    next();
}

// Gathers the fetched pages in page order and hands them to createMultiPartFile. FILE_DOWNLOADED
// is announced either way, with ERROR_ID as the saved id on failure.
void SavedFiles::finishExhibit(const Item &last)
{
    m_exhibitBytes.remove(last.exhibitId);
    const amf::Value &record = last.meta;
    const int pages = ExhibitRecord::pageCount(record);
    const bool pdf = ExhibitRecord::isPdf(ExhibitRecord::fileName(record));
    QStringList paths;
    qint64 total = 0;
    // A record that declares no pages counts as incomplete.
    bool whole = pages > 0;
    const auto take = [&](int page) {
        // Searched from the newest, so if a page was fetched twice the later item is used.
        for (auto it = m_completed.crbegin(); it != m_completed.crend(); ++it) {
            if (it->exhibitId == last.exhibitId && it->page == page) {
                paths << DIRECTORY + u'/' + it->name;
                total += it->size;
                return;
            }
        }
        // The empty entry holds the page's place: page n stays at index n - 1. For a three-page
        // PDF, page 0 follows at index 3.
        paths << QString();
        whole = false;
    };
    for (int n = 1; n <= pages; ++n)
        take(n);
    if (pdf)
        take(0);
    QString saved = ERROR_ID;
    if (!whole)
        showError(QStringLiteral("This file cannot be saved: not every page of it was fetched."));
    else
        saved = createMultiPartFile(ExhibitRecord::fileName(record), pages, paths, total, record);
    // Pages without a saved exhibit would be left behind and would make next() answer
    // ALREADY_SAVED on another try.
    if (saved == ERROR_ID) {
        for (const QString &p : std::as_const(paths)) {
            if (!p.isEmpty() && m_storage.exists(p))
                m_storage.remove(p);
        }
    }
    amf::Value result = amf::Value::record({{"XF_ID", record.get(u"XF_ID")}, {"s_SavedID", saved}});
    // A total of 2147483647 still goes as an integer; one byte more goes as a double.
    result.set(QStringLiteral("ui_BytesStored"), total <= std::numeric_limits<qint32>::max() ? amf::Value(int(total)) : amf::Value(double(total)));
    announce(FILE_DOWNLOADED, result);
}

// The common end of every failed fetch. Without a current item it does nothing, so a late second
// report is ignored. It then moves on to the next exhibit in the queue.
void SavedFiles::fetchFailed(const QString &why)
{
    if (!m_current)
        return;
    const Item failed = *m_current;
    // Ends the fetch first, so that the temporary file is closed before it is removed.
    endFetch();
    m_storage.remove(DIRECTORY + u'/' + failed.name + kPart);
    // What this save fetched of the exhibit goes, and so do its other items.
    for (qsizetype i = m_completed.size() - 1; i >= 0; --i) {
        const Item &c = m_completed[i];
        if (c.exhibitId == failed.exhibitId) {
            const QString path = DIRECTORY + u'/' + c.name;
            if (m_storage.exists(path))
                m_storage.remove(path);
            m_completed.removeAt(i);
        }
    }
    dropExhibit(failed.exhibitId);
    showError(QStringLiteral("This file could not be saved: %1.").arg(why));
    announce(FILE_DOWNLOADED, amf::Value::record({{"XF_ID", failed.meta.get(u"XF_ID")}, {"s_SavedID", ERROR_ID}, {"ui_BytesStored", 0}}));
    next();
}

void SavedFiles::dropExhibit(const QString &exhibitId)
{
    m_exhibitBytes.remove(exhibitId);
    for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
        if (m_queue[i].exhibitId == exhibitId)
            m_queue.removeAt(i);
    }
}

// Leaves no current item, file or exchange, which is what lets next() start again.
void SavedFiles::endFetch()
{
    m_stall.stop();
    if (m_exchange) {
        // Disconnected before the abort, so that no signal from it comes back in here. deleteLater
        // is needed because this can run inside one of the exchange's own signals.
        m_exchange->disconnect(this);
        m_exchange->abort();
        m_exchange->deleteLater();
    }
    m_exchange = nullptr;
    if (m_file && m_file->isOpen())
        m_file->close();
    m_file.reset();
    m_current.reset();
}
