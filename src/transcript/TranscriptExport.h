#pragma once
// The export procedure the transcript screens share: the transcript's rows
// as a document, written whole into the application's storage under the
// cleaned title, then handed to the share sheet as "text/*".
#include "transcript/MobileLineObject.h"
#include "base/Expected.h"
#include "storage/Storage.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

class SavedTranscripts;
class ShareSheet;

class TranscriptExport {
public:
    static inline const QString MIME_TYPE = QStringLiteral("text/*");

    TranscriptExport(const storage::Storage &storage, ShareSheet &share);

    // `extension` is one of StenoConverter's; `stampMode` is the list's mode
    // ("timestamp", "pagenum" or "" for none); `date` dates a PTF (the saved
    // transcript's creation date, or today). Returns the file's full path, or
    // why nothing was shared.
    base::Expected<QString> run(const QString &extension, const QString &title, const QList<MobileLineObject> &rows,
                                const QString &stampMode, const QRect &anchor,
                                const QDate &date = QDate::currentDate());

    // Exports the saved transcript `id` of `store` as it is stored: its
    // title, its rows and, for a PTF, its own creation date.
    base::Expected<QString> runSaved(const QString &extension, const SavedTranscripts &store, const QString &id,
                                     const QString &stampMode, const QRect &anchor);

    // The list's stamp mode as a stamp type.
    static QString stampTypeOf(const QString &stampMode);

private:
    storage::Storage m_storage;
    ShareSheet &m_share;
};
