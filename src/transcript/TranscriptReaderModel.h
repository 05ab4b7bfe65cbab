#pragma once
// The reader of a saved transcript, without widgets: the stored rows with
// their marks (marks live in the rows, never in "TempHighlights.dat"), its
// save flow (exports only; a new title is written back at once), the markup
// report over its rows, and the writing back on exit. The stored transcript
// changes only by that writing back.
#include "transcript/MarkupReport.h"
#include "transcript/TranscriptSaveFlow.h"

#include <QList>

class TranscriptReaderModel {
public:
    // `viewData`: "ac_Content" (the rows as keyed records, "marked" or
    // "isMarked" for the mark), "s_ID" (the store id), "s_Title".
    TranscriptReaderModel(SavedTranscripts &store, const amf::Value &viewData);

    const QList<MobileLineObject> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    QString id() const { return m_id; }
    QString storedTitle() const { return m_storedTitle; }
    TranscriptSaveFlow &flow() { return m_flow; }

    // Toggles the mark of row `row`; false for a row that does not exist.
    bool toggleMark(int row);
    void clearAllHighlights();
    // True when the row's search-result flag changed.
    bool setSearchResult(int row, bool on);

    QList<MarkupRecord> markupDetails(int linesBefore, int linesAfter, const QString &mode) const;

    // "Yes" to the exit question: the rows and current title over the id.
    TranscriptSaveFlow::Outcome writeBack();

    // The view data as it stands now (rows with their marks, the current
    // title, already written back), for a screen made again from its data.
    amf::Value viewData() const;

    static QList<MobileLineObject> rowsOf(const amf::Value &records);

private:
    SavedTranscripts &m_store;
    QString m_id;
    QString m_storedTitle;
    QList<MobileLineObject> m_rows;
    TranscriptSaveFlow m_flow;
};
