/*
 * Carries out what the user chose when closing the save dialog, and reports it as an Outcome.
 * commit() settles the title first, then either saves through save() and storeNow() or hands the
 * rows to the exporter. The store id ties the calls together: once a save has set it, later saves
 * update that transcript for as long as the store lists it. Store errors arrive as signals during
 * a write, and storeError() turns them into one message, empty on success.
 */
#include "TranscriptSaveFlow.h"

#include "SavedTranscripts.h"
#include "StenoConverter.h"
#include "TranscriptExport.h"
#include "TranscriptTitle.h"

#include <QObject>

namespace {

// Runs `write` and keeps the first error the store announces meanwhile.
template <typename F>
QString storeError(SavedTranscripts &store, F &&write)
{
    // Connections without a receiver object run directly in the emitting call, so a signal sent
    // during write() has filled this string before write() returns. Both must be disconnected
    // before the function ends, because the lambdas refer to this local variable.
    QString error;
    const auto failed = QObject::connect(&store, &SavedTranscripts::writeFailed,
                                         [&](const QString &file, const QString &why) {
                                             if (error.isEmpty()) {
                                                 error = QStringLiteral("The transcript could not be saved (%1): %2")
                                                             .arg(file, why);
                                             }
                                         });
    const auto full = QObject::connect(&store, &SavedTranscripts::storeFull, [&](const QString &message) {
        if (error.isEmpty()) {
            error = message;
        }
    });
    const bool ok = write();
    QObject::disconnect(failed);
    QObject::disconnect(full);
    if (!ok && error.isEmpty()) {
        error = QStringLiteral("The transcript could not be saved.");
    }
    return ok ? QString() : error;
}

using Kind = TranscriptSaveFlow::Outcome::Kind;

} // namespace

TranscriptSaveFlow::TranscriptSaveFlow(Screen screen, SavedTranscripts &store) : m_screen(screen), m_store(store) {}

void TranscriptSaveFlow::openStored(const QString &id, const QString &storedTitle)
{
    m_storeId = id;
    m_openedTitle = storedTitle;
    m_cleanTitle.clear();
}

// A title typed in wins. Until then the reader shows the stored title and the other screens one
// made from the date.
QString TranscriptSaveFlow::currentTitle(const QDate &today) const
{
    if (!m_cleanTitle.isEmpty()) {
        return m_cleanTitle;
    }
    return m_screen == Screen::Reader ? m_openedTitle : TranscriptTitle::dated(today);
}

// Returns whether the field differs from the current title. An untouched default is not kept in
// m_cleanTitle, so a dated title goes on following the day.
bool TranscriptSaveFlow::applyTitle(const QString &fieldText)
{
    if (fieldText == currentTitle()) {
        return false;
    }
    m_cleanTitle = TranscriptTitle::clean(fieldText);
    return true;
}

QString TranscriptSaveFlow::extensionOf(const QString &choice)
{
    if (choice == EXPORT_HTML) {
        return StenoConverter::EXTENSION_HTML;
    }
    if (choice == EXPORT_PTF) {
        return StenoConverter::EXTENSION_PTF;
    }
    if (choice == EXPORT_RTF) {
        return StenoConverter::EXTENSION_RTF;
    }
    return QString();
}

QDate TranscriptSaveFlow::exportDate() const
{
    if (m_screen == Screen::Reader) {
        const QDateTime created = m_store.getTranscriptMeta(m_storeId)[u"dateCreated"].toDateTime();
        if (created.isValid()) {
            return created.toLocalTime().date();
        }
    }
    return QDate::currentDate();
}

TranscriptSaveFlow::Outcome TranscriptSaveFlow::commit(const QString &fieldText, const QString &choice,
                                                       const QList<MobileLineObject> &rows, const QString &stampMode,
                                                       TranscriptExport &exporter, const QRect &anchor)
{
    const QString titleBefore = m_cleanTitle;
    // applyTitle() stands first in the condition because it has to run on every screen; only the
    // reader writes back at once. If that fails, the former title is restored, so that committing
    // the same text again counts as a change and is retried.
    if (applyTitle(fieldText) && m_screen == Screen::Reader) {
        const Outcome written = writeBack(rows);
        if (written.kind == Kind::Failed) {
            m_cleanTitle = titleBefore;
            return written;
        }
    }
    if (choice == SAVE) {
        return allowSave() ? save(rows) : Outcome{};
    }
    const QString extension = extensionOf(choice);
    if (extension.isEmpty() || !allowExport()) {
        return {};
    }
    const base::Expected<QString> path =
        exporter.run(extension, currentTitle(), transcriptRows(rows), stampMode, anchor, exportDate());
    if (!path) {
        return {Kind::Failed, path.error(), {}};
    }
    return {Kind::Exported, {}, *path};
}

bool TranscriptSaveFlow::holdsListedId() const
{
    // An empty id means that nothing has been stored or opened yet, so there is nothing to look
    // up.
    if (m_storeId.isEmpty()) {
        return false;
    }
    for (const amf::Value &item : m_store.transcriptList()) {
        if (item[u"data"].toString() == m_storeId) {
            return true;
        }
    }
    return false;
}

bool TranscriptSaveFlow::needsRoom() const
{
    // Overwriting a listed transcript takes no new place. With a limit of 10 and 10 listed, a
    // screen holding one of those ids can still save, while another needs room.
    return !holdsListedId() && m_store.transcriptList().size() >= m_store.maxTranscripts();
}

TranscriptSaveFlow::Outcome TranscriptSaveFlow::save(const QList<MobileLineObject> &rows)
{
    if (needsRoom()) {
        return {Kind::NeedsRoom, {}, {}};
    }
    return storeNow(rows);
}

TranscriptSaveFlow::Outcome TranscriptSaveFlow::storeNow(const QList<MobileLineObject> &rows)
{
    const QList<MobileLineObject> kept = transcriptRows(rows);
    const QString title = currentTitle();
    QString error;
    if (holdsListedId()) {
        error = storeError(m_store, [&] { return m_store.updateTranscript(m_storeId, title, kept); });
    } else {
        // Also when the stored copy was deleted meanwhile: it is stored anew.
        QString id;
        error = storeError(m_store, [&] {
            id = m_store.createTranscript(title, kept);
            return id != SavedTranscripts::ERROR_ID;
        });
        if (error.isEmpty()) {
            // The id is taken over only after a successful create, so a failure leaves the former
            // one. From here on the next save finds it listed and updates instead of adding a
            // second copy.
            m_storeId = id;
        }
    }
    if (!error.isEmpty()) {
        return {Kind::Failed, error, {}};
    }
    return {Kind::Saved, SAVED_NOTICE, {}};
}

TranscriptSaveFlow::Outcome TranscriptSaveFlow::writeBack(const QList<MobileLineObject> &rows)
{
    const QString title = currentTitle();
    // Goes straight to an update under the stored id, without the room check or the lookup in the
    // list that a save makes.
    const QString error = storeError(m_store, [&] { return m_store.updateTranscript(m_storeId, title, rows); });
    if (!error.isEmpty()) {
        return {Kind::Failed, error, {}};
    }
    return {Kind::Saved, {}, {}};
}

MobileLineObject TranscriptSaveFlow::feedDisabledRow()
{
    return MobileLineObject(amf::Value::record({{QStringLiteral("linenum"), 0},
                                                {QStringLiteral("pagenum"), 0},
                                                {QStringLiteral("xtime"), 0},
                                                {QStringLiteral("timestamp"), QStringLiteral("00:00:00")},
                                                {QStringLiteral("buffer"), FEED_DISABLED_TEXT}}));
}

bool TranscriptSaveFlow::isFeedNotice(const LineObject &row)
{
    // These are the values feedDisabledRow() sets, so the two must change together. Testing the
    // numbers as well as the text keeps a real line with the same words, say on page 3, in the
    // transcript.
    return row.page() == 0 && row.lnum() == 0 && row.xtime() == 0 && row.rawdata() == FEED_DISABLED_TEXT;
}

QList<MobileLineObject> TranscriptSaveFlow::transcriptRows(const QList<MobileLineObject> &rows)
{
    QList<MobileLineObject> out;
    out.reserve(rows.size());
    for (const MobileLineObject &row : rows) {
        if (!isFeedNotice(row)) {
            out.append(row);
        }
    }
    return out;
}
