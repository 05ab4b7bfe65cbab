/*
 * Keeps the index of saved exhibits in m_index and, once it is loaded, changes it in one way: a
 * method alters a copy, writeIndex() puts it on disk, and only then does memory follow. open()
 * loads or starts the index at construction, the create methods add entries to it, and the delete
 * and wipe methods write it before they remove page files. Lookups give paths relative to the
 * storage. Refusals to create an entry reach the user through showError(), and the space limits
 * are worked out from the index each time.
 */
#include "SavedFiles.h"

#include "ExhibitRecord.h"
#include "SavedFilesIndex.h"
#include "remoting/HttpExchange.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/ShareManager.h"
#include "ui/ViewNavigator.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSavedFiles, "tell.exhibits.saved")

namespace {
// A qint32 holds up to 2147483647, below ui_maxBytes, so a size such as 2200000000 is stored as a
// double.
amf::Value bytesValue(qint64 n)
{
    return n >= 0 && n <= std::numeric_limits<qint32>::max() ? amf::Value(int(n)) : amf::Value(double(n));
}
QString idOf(int n)
{
    return QStringLiteral("Depo_%1").arg(n);
}
} // namespace

std::shared_ptr<SavedFiles> SavedFiles::forApplication(meetingApp_Tellarion_Android &app)
{
    if (!app.sf_Save)
        app.sf_Save = std::make_shared<SavedFiles>();
    return app.sf_Save;
}

SavedFiles::SavedFiles(const storage::Storage &storage, QObject *parent) : QObject(parent), m_storage(storage)
{
    m_present = [](const QString &text) {
        auto *app = meetingApp_Tellarion_Android::instance();
        ui::View *screen = app && app->navigator() ? app->navigator()->activeView() : nullptr;
        if (!screen)
            return;
        auto *popup = new brevaxis::overlays::ErrorPopup;
        popup->open(screen);
        popup->lbl_Message->setFixedSize(700, 175);
        popup->lbl_Message->setText(text);
    };
    m_freeSpace = [this] { return m_storage.freeSpace(); };
    m_share = [](const QString &path, const QString &title, const QString &type, const QRect &anchor) {
        shell::ShareManager().shareFile(path, title, type, anchor);
    };
    open();
}

SavedFiles::~SavedFiles()
{
    endFetch();
}

void SavedFiles::open()
{
    if (const base::Status made = m_storage.makeDirectory(DIRECTORY); !made)
        m_loadProblems << made.error();
    storage::ObjectRead read = m_storage.readObject(INDEX_FILE);
    if (read.state == storage::ObjectRead::State::Loaded) {
        SavedFilesIndex::Checked checked = SavedFilesIndex::check(read.value);
        m_index = checked.index;
        m_loadProblems += checked.problems;
        if (!checked.usable) {
            // Not an index at all: set aside, as the storage layer does with an undecodable one.
            const QString aside = INDEX_FILE + QStringLiteral(".corrupt-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
            m_storage.rename(INDEX_FILE, aside);
            writeIndex(m_index);
        }
        return;
    }
    m_index = SavedFilesIndex::empty();
    // Nothing saved yet: a missing index reads as the empty one, and is first
    // written when it first holds something.
    if (read.state == storage::ObjectRead::State::Missing)
        return;
    m_loadProblems << read.error;
    // After Failed the file on disk is left as it is; the remaining states replace it with the
    // empty index.
    if (read.state != storage::ObjectRead::State::Failed)
        writeIndex(m_index);
}

bool SavedFiles::writeIndex(const amf::Value &index)
{
    // m_index is assigned only after the write succeeded, so callers can return on false with
    // nothing to undo.
    const base::Status written = m_storage.writeObject(INDEX_FILE, index);
    if (!written) {
        qCWarning(lcSavedFiles, "saved files: the index could not be written: %s", qPrintable(written.error()));
        emit indexWriteFailed(written.error());
        return false;
    }
    m_index = index;
    return true;
}

void SavedFiles::showError(const QString &text)
{
    emit errorShown(text);
    if (m_present)
        m_present(text);
}

void SavedFiles::announce(const QString &type, const amf::Value &data)
{
    m_events.dispatchEvent(SavedFilesEvent(type, data));
}

// Goes through Depo_1 to the id before nextID and skips deleted ones, whose data is null. With
// Depo_2 of three deleted and sizes of 5 and 7 left, the result is 12; a negative size counts as
// 0.
qint64 SavedFiles::bytesUsed() const
{
    qint64 used = 0;
    const int next = int(m_index.get(u"nextID").toInt());
    for (int n = 1; n < next; ++n) {
        const QString id = idOf(n);
        if (m_index.get(u"data").get(id).isList())
            used += qMax<qint64>(0, qint64(m_index.get(u"meta").get(id).get(u"size").toDouble()));
    }
    return used;
}

qint64 SavedFiles::spaceAvailable() const
{
    const qint64 used = bytesUsed();
    if (used >= ui_maxBytes)
        return 0;
    const qint64 free = m_freeSpace ? m_freeSpace() : -1;
    // A negative value means the free space is unknown, and then only the store's own limit
    // counts. With 2400000000 bytes used and 50000000 free the result is 50000000, not the
    // 100000000 left under the limit.
    return free < 0 ? ui_maxBytes - used : qMin(ui_maxBytes - used, free);
}

QList<amf::Value> SavedFiles::fileList() const
{
    QList<amf::Value> out;
    for (const amf::Value &id : m_index.get(u"list").items())
        out << amf::Value::record({{"label", m_index.get(u"meta").get(id.toString()).get(u"title")}, {"data", id}});
    return out;
}

amf::Value SavedFiles::getFileMeta(const QString &id) const
{
    // Only listed ids are answered; others give an empty record, which callers recognise by its
    // lack of members.
    for (const amf::Value &listed : m_index.get(u"list").items()) {
        if (listed.toString() == id)
            return m_index.get(u"meta").get(id);
    }
    return amf::Value::record();
}

QString SavedFiles::readFilePath(const QString &id, int n) const
{
    if (getFileMeta(id).members().isEmpty())
        return {};
    const amf::Value &paths = m_index.get(u"data").get(id);
    // Pages are counted from 1, so n = 1 reads the item at 0.
    if (!paths.isList() || n < 1 || n > paths.size())
        return {};
    const QString path = paths.at(n - 1).toString();
    return SavedFilesIndex::isStorePath(path) ? path : QString();
}

// An empty string means an entry may be made. Only what is already stored counts here, not the
// size of the new file.
QString SavedFiles::entryCheck() const
{
    if (bytesUsed() >= ui_maxBytes)
        return QStringLiteral("There are already %1 bytes used. Cannot save this file.").arg(ui_maxBytes);
    const int count = int(m_index.get(u"list").size());
    if (count >= ui_maxFiles)
        return QStringLiteral("There are already %1 saved files. Cannot save this file.").arg(count);
    return {};
}

QString SavedFiles::createFile(const QString &title, const QString &path, qint64 bytes, const amf::Value &record)
{
    return createMultiPartFile(title, 1, {path}, bytes, record);
}

QString SavedFiles::createMultiPartFile(const QString &title, int pages, const QStringList &paths, qint64 bytes,
                                        const amf::Value &record)
{
    if (const QString refused = entryCheck(); !refused.isEmpty()) {
        showError(refused);
        return ERROR_ID;
    }
    for (const QString &p : paths) {
        // An empty path is let through and keeps its place in the list; readFilePath() gives an
        // empty string for it.
        if (!p.isEmpty() && !SavedFilesIndex::isStorePath(p)) {
            showError(QStringLiteral("This file cannot be saved: a page is named outside the saved files."));
            return ERROR_ID;
        }
    }
    amf::Value index = m_index;
    // nextID only grows until wipeAllData() starts it at 1 again, so the id of a deleted exhibit
    // is not given out a second time.
    const int n = int(index.get(u"nextID").toInt());
    const QString id = idOf(n);
    amf::Value meta = record.isRecord() ? record : amf::Value::record();
    const amf::Value now = amf::Value::date(QDateTime::currentDateTimeUtc());
    // Set after the caller's record was taken as the base, so these fields win over any of the
    // same name in it.
    meta.set(QStringLiteral("dateCreated"), now);
    meta.set(QStringLiteral("dateUpdated"), now);
    meta.set(QStringLiteral("title"), amf::Value(title));
    meta.set(QStringLiteral("pages"), amf::Value(pages));
    meta.set(QStringLiteral("size"), bytesValue(bytes));
    amf::Value pathList = amf::Value::list();
    for (const QString &p : paths)
        pathList.append(amf::Value(p));
    amf::Value list = index.get(u"list");
    list.append(amf::Value(id));
    amf::Value data = index.get(u"data");
    data.set(id, pathList);
    amf::Value metas = index.get(u"meta");
    metas.set(id, meta);
    index.set(QStringLiteral("list"), list);
    index.set(QStringLiteral("data"), data);
    index.set(QStringLiteral("meta"), metas);
    index.set(QStringLiteral("nextID"), amf::Value(n + 1));
    if (!writeIndex(index)) {
        showError(QStringLiteral("This file cannot be saved: the list of saved files could not be written."));
        return ERROR_ID;
    }
    return id;
}

void SavedFiles::deletePaths(const amf::Value &paths)
{
    for (const amf::Value &p : paths.items()) {
        const QString path = p.toString();
        if (SavedFilesIndex::isStorePath(path) && m_storage.exists(path))
            m_storage.remove(path);
    }
}

bool SavedFiles::deleteFileReference(const QString &id)
{
    amf::Value index = m_index;
    amf::Value list = amf::Value::list();
    bool found = false;
    for (const amf::Value &listed : index.get(u"list").items()) {
        if (listed.toString() == id)
            found = true;
        else
            list.append(listed);
    }
    if (!found)
        return false;
    // Taken before the entry is set to null, as the files are removed only at the end.
    const amf::Value paths = index.get(u"data").get(id);
    amf::Value data = index.get(u"data");
    // The key stays with null instead of a list, which is how bytesUsed() and
    // cleanupFailedDownloads() know a deleted entry.
    data.set(id, amf::Value::null());
    amf::Value metas = index.get(u"meta");
    metas.set(id, amf::Value::null());
    index.set(QStringLiteral("list"), list);
    index.set(QStringLiteral("data"), data);
    index.set(QStringLiteral("meta"), metas);
    // Index first, files second: if the write fails, the entry still has its files. In the other
    // order a listed exhibit could point at files already gone.
    if (!writeIndex(index))
        return false;
    deletePaths(paths);
    return true;
}

void SavedFiles::wipeAllData()
{
    const amf::Value fresh = SavedFilesIndex::empty();
    // The files stay if the empty index cannot be written, as the old index still names them.
    if (!writeIndex(fresh))
        return;
    // The whole folder goes, leftovers included, and comes back empty.
    m_storage.remove(DIRECTORY);
    m_storage.makeDirectory(DIRECTORY);
}

void SavedFiles::cleanupFailedDownloads(const amf::Value &exhibitId)
{
    const QString xfid = exhibitId.isNumber() ? ExhibitRecord::text(amf::Value::record({{"v", exhibitId}}), QStringLiteral("v"))
                                              : exhibitId.toString();
    if (!ExhibitRecord::isValidFileId(xfid))
        return;
    const auto names = m_storage.list(DIRECTORY);
    if (!names || names->isEmpty())
        return;
    QStringList candidates;
    for (const QString &name : *names) {
        // The whole part before the first underscore is compared, so 12 does not match 123_1.png.
        if (name.section(u'_', 0, 0) == xfid)
            candidates << name;
    }
    if (candidates.isEmpty())
        return;
    const int next = int(m_index.get(u"nextID").toInt());
    for (int n = 1; n < next; ++n) {
        const QString id = idOf(n);
        const amf::Value &paths = m_index.get(u"data").get(id);
        if (!paths.isList() || ExhibitRecord::fileId(m_index.get(u"meta").get(id)) != xfid)
            continue;
        // Index paths carry the folder, the names collected above do not: ExhibitFiles/123_1.png
        // becomes 123_1.png.
        for (const amf::Value &p : paths.items())
            candidates.removeOne(p.toString().section(u'/', 1));
    }
    for (const QString &name : std::as_const(candidates)) {
        const QString path = DIRECTORY + u'/' + name;
        if (m_storage.exists(path))
            m_storage.remove(path);
    }
}

// The result is true on each path, also when the id is not listed or has no usable path.
bool SavedFiles::shareFile(const QString &id, const QRect &anchor)
{
    const amf::Value meta = getFileMeta(id);
    if (meta.members().isEmpty())
        return true;
    const QString title = meta.get(u"title").toString();
    QString type = QStringLiteral("image/png");
    int n = 1;
    if (ExhibitRecord::isPdf(title)) {
        type = QStringLiteral("application/pdf");
        // In a PDF's entry the document itself comes after the paths of its pages, so with 3 pages
        // it is path 4.
        n = int(meta.get(u"pages").toInt()) + 1;
    } else if (ExhibitRecord::isJpg(title)) {
        type = QStringLiteral("image/jpeg");
    }
    const QString path = readFilePath(id, n);
    if (path.isEmpty())
        return true;
    const auto absolute = m_storage.resolve(path);
    if (absolute && m_share)
        m_share(*absolute, title, type, anchor);
    return true;
}
