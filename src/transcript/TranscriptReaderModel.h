#pragma once
// The reader of a saved transcript, without widgets: the rows it opens with
// (marks included; marks live in the rows, never in "TempHighlights.dat"),
// its save flow (exports only; a new title is written back at once), the
// writing back on exit, and its view data. The stored transcript changes
// only by that writing back.
#include "transcript/TranscriptSaveFlow.h"

#include <QList>

class TranscriptReaderModel {
public:
    // `viewData`: "ac_Content" (the rows as keyed records, "marked" or
    // "isMarked" for the mark), "s_ID" (the store id), "s_Title".
    TranscriptReaderModel(SavedTranscripts &store, const amf::Value &viewData);

    // The rows as the reader was opened with them.
    const QList<MobileLineObject> &openedRows() const { return m_rows; }
    QString id() const { return m_id; }
    QString storedTitle() const { return m_storedTitle; }
    TranscriptSaveFlow &flow() { return m_flow; }

    // "Yes" to the exit question: `rows` and the current title over the id.
    TranscriptSaveFlow::Outcome writeBack(const QList<MobileLineObject> &rows);

    // The view data for `rows` as they stand now (with their marks, the
    // current title, already written back), for a screen made again from it.
    amf::Value viewData(const QList<MobileLineObject> &rows) const;

    static QList<MobileLineObject> rowsOf(const amf::Value &records);

private:
    QString m_id;
    QString m_storedTitle;
    QList<MobileLineObject> m_rows;
    TranscriptSaveFlow m_flow;
};
