#pragma once
// The save flow that the three transcript screens share, without widgets:
// which choices the save dialog offers, the current title, what a committed
// dialog does (retitle, store or export), when the delete dialog must come
// first, and the store id kept for later saves.
//
// A save is reported as done ("Transcript saved.") only once the store's write
// has landed; a failed write gives the store's error and keeps everything as
// it was. The notice row shown while a live feed is off is not a transcript
// line: it is never stored or exported.
#include "transcript/MobileLineObject.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

class SavedTranscripts;
class TranscriptExport;

class TranscriptSaveFlow {
public:
    enum class Screen { RemotePane, LocalRealtime, Reader };

    static inline const QString SAVE = QStringLiteral("save");
    static inline const QString EXPORT_HTML = QStringLiteral("exportHTML");
    static inline const QString EXPORT_PTF = QStringLiteral("exportPTF");
    static inline const QString EXPORT_RTF = QStringLiteral("exportRTF");
    static inline const QString SAVED_NOTICE = QStringLiteral("Transcript saved.");
    static inline const QString FEED_DISABLED_TEXT = QStringLiteral("The Live Transcript feed is currently disabled.");

    struct Outcome {
        enum class Kind {
            Nothing,   // no choice, or a choice this screen does not offer
            Saved,     // stored; show SAVED_NOTICE
            NeedsRoom, // the store is full: open the delete dialog, then storeNow
            Exported,  // `path` went to the share sheet
            Failed,    // `message` says why; nothing changed
        };
        Kind kind = Kind::Nothing;
        QString message;
        QString path;
    };

    TranscriptSaveFlow(Screen screen, SavedTranscripts &store);

    // The reader: the transcript it shows.
    void openStored(const QString &id, const QString &storedTitle);

    Screen screen() const { return m_screen; }
    bool allowSave() const { return m_screen != Screen::Reader; }
    bool allowExport() const { return m_screen != Screen::LocalRealtime; }

    QString currentTitle(const QDate &today = QDate::currentDate()) const;
    QString cleanedTitle() const { return m_cleanTitle; }
    QString storeId() const { return m_storeId; }

    // The save dialog closed with commit, its title field holding `fieldText`
    // and `choice` selected ("" for none). The reader writes a changed title
    // back at once, before any export.
    Outcome commit(const QString &fieldText, const QString &choice, const QList<MobileLineObject> &rows,
                   const QString &stampMode, TranscriptExport &exporter, const QRect &anchor);

    // The save step: NeedsRoom when the store is full and this screen has not
    // stored its transcript yet; otherwise stores.
    Outcome save(const QList<MobileLineObject> &rows);
    // Stores without the room check (after the delete dialog made room).
    Outcome storeNow(const QList<MobileLineObject> &rows);
    // The reader's writing back: its rows and current title over its id.
    Outcome writeBack(const QList<MobileLineObject> &rows);

    // The store is full and this screen holds no id that is still listed.
    bool needsRoom() const;

    static MobileLineObject feedDisabledRow();
    static bool isFeedNotice(const LineObject &row);
    // `rows` without the feed notice rows.
    static QList<MobileLineObject> transcriptRows(const QList<MobileLineObject> &rows);
    // "exportHTML" -> "html" and so on; "" for anything else.
    static QString extensionOf(const QString &choice);

private:
    bool applyTitle(const QString &fieldText);
    bool holdsListedId() const;
    QDate exportDate() const;

    Screen m_screen;
    SavedTranscripts &m_store;
    QString m_storeId;
    QString m_openedTitle;
    QString m_cleanTitle;
};
