#pragma once
// The transcripts kept on the device, at most ten, and the highlight marks of
// live transcripts by highlight id. Two files in the application's storage,
// each one AMF3 object: "Transcripts.dat" (the index: "list", "data", "meta",
// "nextID") and "TempHighlights.dat" (highlight id to {row index: true}).
//
// The objects in memory follow the files: every change rewrites the whole
// file through the storage layer's atomic replace, and a change whose write
// fails is undone and reported, so what the store says it holds is what the
// device holds. A file that exists but cannot be decoded, or does not hold the
// expected object, is moved aside and reported; one that cannot be read at
// all leaves the store refusing changes rather than replacing it.
#include "transcript/MobileLineObject.h"
#include "amf/AmfValue.h"
#include "storage/Storage.h"

#include <QDate>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

class SavedTranscripts : public QObject {
    Q_OBJECT
public:
    static inline const QString TRANSCRIPTS_FILE = QStringLiteral("Transcripts.dat");
    static inline const QString HIGHLIGHTS_FILE = QStringLiteral("TempHighlights.dat");
    static inline const QString ERROR_ID = QStringLiteral("Error");
    static constexpr int i_maxTranscripts = 10;

    // The application's one store, in the default storage root, made on
    // first use (the application object hands it out as its saved-transcript
    // store).
    static SavedTranscripts &shared();

    // Loads both files from `storage`. A missing file reads as an empty one
    // and is first written by the first change.
    explicit SavedTranscripts(const storage::Storage &storage = storage::Storage(), QObject *parent = nullptr);

    // The new id ("Depo_" + n), or ERROR_ID when the store is full (storeFull
    // is announced) or the file could not be written (writeFailed).
    QString createTranscript(const QString &title, const QList<MobileLineObject> &rows);
    // One row per stored row; empty for an id that is not listed.
    QList<MobileLineObject> readTranscript(const QString &id) const;
    // An empty title keeps the old one. False when the id is not listed or the
    // write failed.
    bool updateTranscript(const QString &id, const QString &title, const QList<MobileLineObject> &rows);
    bool deleteTranscript(const QString &id);
    // {"label": title, "data": id} per listed id, in creation order.
    QList<amf::Value> transcriptList() const;
    int maxTranscripts() const { return i_maxTranscripts; }
    // The meta record {"dateCreated", "dateUpdated", "title"}; an empty record
    // for an id that is not listed.
    amf::Value getTranscriptMeta(const QString &id) const;
    // Empties the index and starts the ids at Depo_1 again; the highlights stay.
    bool wipeAllData();

    // Every write of the marks also drops the mark maps of past days (the
    // date is the key's last part, HighlightId), except the one written.
    bool saveHighlight(const QString &highlightId, int row, bool marked);
    // Drops the mark maps whose key names a day before `today`; keys without
    // a readable date stay. True when nothing needed writing or the write
    // landed.
    bool pruneHighlights(const QDate &today = QDate::currentDate());
    bool hasHighlights(const QString &highlightId) const;
    amf::Value getAllHighlights(const QString &highlightId) const;

    // What loading found wrong (files moved aside, files that could not be
    // read), one text each; empty when both files loaded or were new.
    QStringList loadProblems() const { return m_loadProblems; }

    // The conversions between list rows and stored row records.
    static amf::Value breakMLO(const LineObject &row);
    static MobileLineObject buildMLO(const amf::Value &record);

signals:
    // The store is full; the text is the one the screens show.
    void storeFull(const QString &message);
    void writeFailed(const QString &file, const QString &error);

private:
    struct File {
        QString name;
        amf::Value root;
        bool writable = true;
        QString readError;
    };
    void load(File &file, const amf::Value &fresh, bool (*valid)(const amf::Value &));
    // Writes `next` as the file's object; on success it becomes the state.
    bool commit(File &file, const amf::Value &next);
    bool isListed(const QString &id) const;
    static amf::Value rowsValue(const QList<MobileLineObject> &rows);
    static amf::Value emptyIndex();
    static amf::Value withoutPastDays(const amf::Value &highlights, const QDate &today, const QString &keep);

    storage::Storage m_storage;
    File m_index;
    File m_highlights;
    QStringList m_loadProblems;
};
