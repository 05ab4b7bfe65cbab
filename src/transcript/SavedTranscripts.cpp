/*
 * Holds the transcript index and the highlight marks in memory and rewrites the matching file
 * whole on a change. A change builds the next object from the current root and hands it to commit,
 * which makes it current only once it is written. In the index, an id counts as saved when it is
 * in the list; its rows and meta record sit under the same id in two other maps, so the three are
 * changed in one commit. The constructor loads both files before other methods can run.
 */
#include "SavedTranscripts.h"

#include "HighlightId.h"

#include <QDateTime>

namespace {

const QString kList = QStringLiteral("list");
const QString kData = QStringLiteral("data");
const QString kMeta = QStringLiteral("meta");
const QString kNextId = QStringLiteral("nextID");
const QString kIdPrefix = QStringLiteral("Depo_");

// The list may be a plain array or a wrapped collection, hence unwrapped(). The ids must be texts
// because they serve as keys into the data and meta maps, whose own entries are not checked here.
bool validIndex(const amf::Value &v)
{
    if (!v.isRecord() || !v[kList].unwrapped().isList() || !v[kData].isRecord() || !v[kMeta].isRecord()
        || !v[kNextId].isNumber()) {
        return false;
    }
    for (const amf::Value &id : v[kList].unwrapped().items()) {
        if (!id.isString()) {
            return false;
        }
    }
    return true;
}

// Only the outer object is checked; an entry that is no record counts as having no marks when it
// is read.
bool validHighlights(const amf::Value &v)
{
    return v.isRecord();
}

// The number of an id "Depo_<n>"; 0 for any other text.
qint64 idNumber(const QString &id)
{
    if (!id.startsWith(kIdPrefix)) {
        return 0;
    }
    bool ok = false;
    const qint64 n = id.mid(kIdPrefix.size()).toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

SavedTranscripts::SavedTranscripts(const storage::Storage &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
    m_index.name = TRANSCRIPTS_FILE;
    m_highlights.name = HIGHLIGHTS_FILE;
    load(m_index, emptyIndex(), validIndex);
    load(m_highlights, amf::Value::record(), validHighlights);

    // A file that may not be written has the fresh index in memory, which needs no adjusting. What
    // is set here stays in memory until the next commit.
    if (m_index.writable) {
        // A list given as a collection is kept as a plain array, and the next
        // id never falls back onto an id that is listed.
        amf::Value &root = m_index.root;
        root.set(kList, root[kList].unwrapped());
        // With "nextID" 5 and the ids Depo_3 and Depo_7 listed, `next` goes from 5 to 8. An id of
        // another form counts as 0 and so asks for no more than 1.
        qint64 next = qMax<qint64>(1, root[kNextId].toInt());
        for (const amf::Value &id : root[kList].items()) {
            next = qMax(next, idNumber(id.toString()) + 1);
        }
        // 0x0FFFFFFF is the largest integer AMF3 can hold (29 bits with sign); a larger number is
        // kept as a double.
        root.set(kNextId, next <= 0x0FFFFFFF ? amf::Value(int(next)) : amf::Value(double(next)));
    }
}

SavedTranscripts &SavedTranscripts::shared()
{
    static SavedTranscripts store;
    return store;
}

amf::Value SavedTranscripts::emptyIndex()
{
    return amf::Value::record({{kList, amf::Value::list()},
                               {kData, amf::Value::record()},
                               {kMeta, amf::Value::record()},
                               {kNextId, 1}});
}

// Leaves `file` with the stored object, with a fresh one that may be written, or, when the old
// file could not be read or moved away, with a fresh one and `writable` off, so that commit
// refuses and the old bytes survive. Leaving the switch by `break` means the bad file was moved
// aside and a fresh one can take its name.
void SavedTranscripts::load(File &file, const amf::Value &fresh, bool (*valid)(const amf::Value &))
{
    const storage::ObjectRead read = m_storage.readObject(file.name);
    switch (read.state) {
    case storage::ObjectRead::State::Loaded:
        if (valid(read.value)) {
            file.root = read.value;
            return;
        } else {
            // Decodable but not what this store writes: set it aside as well.
            const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
            const QString aside = file.name + QStringLiteral(".corrupt-") + stamp;
            const base::Status moved = m_storage.rename(file.name, aside);
            if (!moved) {
                file.writable = false;
                file.readError = QStringLiteral("\"%1\" does not hold a saved-transcript object and could not be "
                                                "moved aside: %2")
                                     .arg(file.name, moved.error());
                m_loadProblems << file.readError;
                file.root = fresh;
                return;
            }
            m_loadProblems << QStringLiteral("\"%1\" does not hold a saved-transcript object; moved aside as \"%2\"")
                                  .arg(file.name, aside);
        }
        break;
    case storage::ObjectRead::State::Corrupt:
        // Without the name of a copy, nothing shows that the bytes were kept elsewhere, so the
        // file is locked against writing.
        if (read.corruptCopy.isEmpty()) {
            file.writable = false;
            file.readError = read.error;
            m_loadProblems << read.error;
            file.root = fresh;
            return;
        }
        m_loadProblems << read.error + QStringLiteral("; moved aside as \"%1\"").arg(read.corruptCopy);
        break;
    case storage::ObjectRead::State::Failed:
        // Present but unreadable: keep it as it is and refuse to replace it.
        file.writable = false;
        file.readError = read.error;
        m_loadProblems << read.error;
        file.root = fresh;
        return;
    case storage::ObjectRead::State::Missing:
        // Nothing stored yet: a missing file reads as the empty one, so it is
        // first written when it first holds something.
        file.root = fresh;
        return;
    }
    file.root = amf::Value();
    if (!commit(file, fresh)) {
        file.root = fresh; // work on in memory; the next change tries again
    }
}

// Changes reach a file only through here. Because `root` is replaced after the write, a failed
// change leaves the state as it was, and the caller gets false after writeFailed has been sent.
// Changing `root` directly would let memory and file drift apart.
bool SavedTranscripts::commit(File &file, const amf::Value &next)
{
    if (!file.writable) {
        emit writeFailed(file.name, file.readError);
        return false;
    }
    const base::Status written = m_storage.writeObject(file.name, next);
    if (!written) {
        emit writeFailed(file.name, written.error());
        return false;
    }
    file.root = next;
    return true;
}

// The list alone decides whether an id exists; a deleted id still has keys in the data and meta
// maps.
bool SavedTranscripts::isListed(const QString &id) const
{
    return m_index.root[kList].items().contains(amf::Value(id));
}

amf::Value SavedTranscripts::breakMLO(const LineObject &row)
{
    return amf::Value::record({{QStringLiteral("linenum"), int(row.lnum())},
                               {QStringLiteral("pagenum"), int(row.page())},
                               {QStringLiteral("xtime"), int(row.xtime())},
                               {QStringLiteral("timestamp"), row.getLocation(LineObject::STAMP_TYPE_TIME)},
                               {QStringLiteral("buffer"), row.rawdata()},
                               {QStringLiteral("marked"), row.marked()}});
}

MobileLineObject SavedTranscripts::buildMLO(const amf::Value &record)
{
    MobileLineObject row(record);
    row.setMarked(record[u"marked"].toBool());
    return row;
}

amf::Value SavedTranscripts::rowsValue(const QList<MobileLineObject> &rows)
{
    QList<amf::Value> out;
    out.reserve(rows.size());
    for (const MobileLineObject &row : rows) {
        out.append(breakMLO(row));
    }
    return amf::Value::list(out);
}

QString SavedTranscripts::createTranscript(const QString &title, const QList<MobileLineObject> &rows)
{
    const int count = m_index.root[kList].size();
    if (count >= i_maxTranscripts) {
        emit storeFull(QStringLiteral("There are already %1 saved transcripts. Cannot save this transcript.")
                           .arg(count));
        return ERROR_ID;
    }
    // The raised counter is part of the same commit as the transcript, so a failed write uses up
    // no number. With "nextID" 4 the new id is Depo_4 and 5 is stored.
    amf::Value next = m_index.root;
    const qint64 n = next[kNextId].toInt();
    const QString id = kIdPrefix + QString::number(n);
    next.set(kNextId, n + 1 <= 0x0FFFFFFF ? amf::Value(int(n + 1)) : amf::Value(double(n + 1)));
    if (!isListed(id)) {
        amf::Value list = next[kList];
        list.append(id);
        next.set(kList, list);
        amf::Value data = next[kData];
        data.set(id, rowsValue(rows));
        next.set(kData, data);
        // One time serves both dates, so they start out equal.
        const amf::Value now = amf::Value::date(QDateTime::currentDateTime());
        amf::Value meta = next[kMeta];
        meta.set(id, amf::Value::record({{QStringLiteral("dateCreated"), now},
                                         {QStringLiteral("dateUpdated"), now},
                                         {QStringLiteral("title"), title}}));
        next.set(kMeta, meta);
    }
    return commit(m_index, next) ? id : ERROR_ID;
}

QList<MobileLineObject> SavedTranscripts::readTranscript(const QString &id) const
{
    QList<MobileLineObject> out;
    if (!isListed(id)) {
        return out;
    }
    for (const amf::Value &record : m_index.root[kData][id].unwrapped().items()) {
        out.append(buildMLO(record));
    }
    return out;
}

// Replaces all the rows, and leaves the id, its place in the list and its creation date as they
// are. An id without a usable meta record gets a new one, which then has no creation date.
bool SavedTranscripts::updateTranscript(const QString &id, const QString &title, const QList<MobileLineObject> &rows)
{
    if (!isListed(id)) {
        return false;
    }
    amf::Value next = m_index.root;
    amf::Value data = next[kData];
    data.set(id, rowsValue(rows));
    next.set(kData, data);
    amf::Value meta = next[kMeta];
    amf::Value record = meta[id].isRecord() ? meta[id] : amf::Value::record();
    record.set(QStringLiteral("dateUpdated"), amf::Value::date(QDateTime::currentDateTime()));
    if (!title.isEmpty()) {
        record.set(QStringLiteral("title"), title);
    }
    meta.set(id, record);
    next.set(kMeta, meta);
    return commit(m_index, next);
}

bool SavedTranscripts::deleteTranscript(const QString &id)
{
    if (!isListed(id)) {
        return false;
    }
    amf::Value next = m_index.root;
    QList<amf::Value> ids = next[kList].items();
    ids.removeAll(amf::Value(id));
    next.set(kList, amf::Value::list(ids));
    amf::Value data = next[kData];
    // The key stays with a null value; with the id out of the list, readTranscript and
    // getTranscriptMeta no longer reach it. "nextID" is not lowered, so a later transcript does
    // not get this number unless the index is wiped.
    data.set(id, amf::Value::null());
    next.set(kData, data);
    amf::Value meta = next[kMeta];
    meta.set(id, amf::Value::null());
    next.set(kMeta, meta);
    return commit(m_index, next);
}

QList<amf::Value> SavedTranscripts::transcriptList() const
{
    QList<amf::Value> out;
    // Walking the list rather than the meta map gives creation order and leaves out deleted ids,
    // whose meta keys remain.
    for (const amf::Value &id : m_index.root[kList].items()) {
        out.append(amf::Value::record(
            {{QStringLiteral("label"), m_index.root[kMeta][id.toString()][u"title"]}, {QStringLiteral("data"), id}}));
    }
    return out;
}

amf::Value SavedTranscripts::getTranscriptMeta(const QString &id) const
{
    return isListed(id) ? m_index.root[kMeta][id] : amf::Value::record();
}

bool SavedTranscripts::wipeAllData()
{
    return commit(m_index, emptyIndex());
}

// A key goes only when it differs from `keep`, has a valid day and that day is before `today`:
// yesterday's goes, today's stays. The keys come from `highlights` and are removed from `out`, so
// the loop does not walk the object it changes.
amf::Value SavedTranscripts::withoutPastDays(const amf::Value &highlights, const QDate &today, const QString &keep)
{
    amf::Value out = highlights;
    for (const QString &key : highlights.keys()) {
        const QDate day = HighlightId::dayOf(key);
        if (key != keep && day.isValid() && day < today) {
            out.remove(key);
        }
    }
    return out;
}

bool SavedTranscripts::pruneHighlights(const QDate &today)
{
    const amf::Value next = withoutPastDays(m_highlights.root, today, QString());
    // Pruning only removes keys, so an equal count means nothing changed and no write is needed.
    if (next.keys().size() == m_highlights.root.keys().size()) {
        return true;
    }
    return commit(m_highlights, next);
}

bool SavedTranscripts::saveHighlight(const QString &highlightId, int row, bool marked)
{
    // The map being written is exempt, so a transcript that runs past midnight keeps its earlier
    // marks.
    amf::Value next = withoutPastDays(m_highlights.root, QDate::currentDate(), highlightId);
    const QString key = QString::number(row);
    if (marked) {
        amf::Value map = next[highlightId].isRecord() ? next[highlightId] : amf::Value::record();
        map.set(key, true);
        next.set(highlightId, map);
    } else if (next[highlightId].isRecord() && next[highlightId].contains(key)) {
        // Unmarking removes the key rather than storing false. The map stays even when its last
        // key goes, so hasHighlights still answers true.
        amf::Value map = next[highlightId];
        map.remove(key);
        next.set(highlightId, map);
    }
    return commit(m_highlights, next);
}

bool SavedTranscripts::hasHighlights(const QString &highlightId) const
{
    return m_highlights.root[highlightId].isRecord();
}

amf::Value SavedTranscripts::getAllHighlights(const QString &highlightId) const
{
    const amf::Value &map = m_highlights.root[highlightId];
    // An id without a mark map gives an empty record, so the caller can look up rows without
    // asking hasHighlights first.
    return map.isRecord() ? map : amf::Value::record();
}
