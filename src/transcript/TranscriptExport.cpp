/*
 * Turns rows into a document, stores it and offers the stored file for sharing. For a saved
 * transcript, title, rows and date are first read from the store and then take the same path as
 * rows passed in directly. Each step runs only if the one before it succeeded, so the share sheet
 * is reached only after the file has been written.
 */
#include "TranscriptExport.h"

#include "SavedTranscripts.h"
#include "ShareSheet.h"
#include "StenoConverter.h"
#include "TranscriptFileName.h"

#include <QDir>
#include <QFileInfo>

// The storage object is copied, but the share sheet is held by reference and must outlive this
// object.
TranscriptExport::TranscriptExport(const storage::Storage &storage, ShareSheet &share)
    : m_storage(storage), m_share(share)
{
}

QString TranscriptExport::stampTypeOf(const QString &stampMode)
{
    if (stampMode.isEmpty()) {
        return LineObject::STAMP_TYPE_NONE;
    }
    return stampMode == LineObject::STAMP_TYPE_TIME ? LineObject::STAMP_TYPE_TIME : QStringLiteral("pagenum");
}

base::Expected<QString> TranscriptExport::run(const QString &extension, const QString &title,
                                              const QList<MobileLineObject> &rows, const QString &stampMode,
                                              const QRect &anchor, const QDate &date)
{
    // Rows are always passed on here, so even an empty list gives a document and not NO_DATA.
    const StenoConverter writer(rows);
    const QString type = stampTypeOf(stampMode);
    QString document;
    if (extension == StenoConverter::EXTENSION_HTML) {
        document = writer.toHtml(type);
    } else if (extension == StenoConverter::EXTENSION_PTF) {
        document = writer.toPtf(date);
    } else if (extension == StenoConverter::EXTENSION_RTF) {
        document = writer.toRtf(type);
    } else {
        return base::fail(QStringLiteral("export: unknown format \"%1\"").arg(extension));
    }

    const QString fileName = TranscriptFileName::clean(title) + u'.' + extension;
    const base::Expected<QString> path = m_storage.resolve(fileName);
    if (!path) {
        return base::fail(path.error());
    }
    // The file goes directly into the storage directory, nowhere else.
    if (QFileInfo(*path).absolutePath() != QDir(m_storage.root()).absolutePath()) {
        return base::fail(QStringLiteral("export: \"%1\" is not in the storage directory").arg(fileName));
    }
    const base::Status written = m_storage.writeFile(fileName, document.toUtf8());
    if (!written) {
        return base::fail(written.error());
    }
    m_share.shareFile(*path, fileName, MIME_TYPE, anchor);
    return *path;
}

base::Expected<QString> TranscriptExport::runSaved(const QString &extension, const SavedTranscripts &store,
                                                   const QString &id, const QString &stampMode, const QRect &anchor)
{
    const amf::Value meta = store.getTranscriptMeta(id);
    // A missing or empty record counts as an unknown id and stops the export before any rows are
    // read.
    if (!meta.isRecord() || meta.keys().isEmpty()) {
        return base::fail(QStringLiteral("export: no saved transcript \"%1\"").arg(id));
    }
    const QDateTime created = meta[u"dateCreated"].toDateTime();
    // The local calendar day is used: a transcript created at 23:30 UTC is dated the next day in a
    // zone one hour ahead. Without a valid creation date, today stands in.
    const QDate date = created.isValid() ? created.toLocalTime().date() : QDate::currentDate();
    return run(extension, meta[u"title"].toString(), store.readTranscript(id), stampMode, anchor, date);
}
