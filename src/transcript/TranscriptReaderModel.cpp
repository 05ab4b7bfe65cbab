/*
 * Converts a saved transcript between view data and rows, and passes changes on to its save flow.
 * The constructor takes id, title and rows from the view data; viewData() builds the same three
 * keys again, so a new reader can be opened from the result.
 */
#include "TranscriptReaderModel.h"

#include "SavedTranscripts.h"

TranscriptReaderModel::TranscriptReaderModel(SavedTranscripts &store, const amf::Value &viewData)
    : m_id(viewData[u"s_ID"].toString()), m_storedTitle(viewData[u"s_Title"].toString()),
      m_rows(rowsOf(viewData[u"ac_Content"])), m_flow(TranscriptSaveFlow::Screen::Reader, store)
{
    // The flow needs the id before writeBack(), which updates the store under it.
    m_flow.openStored(m_id, m_storedTitle);
}

QList<MobileLineObject> TranscriptReaderModel::rowsOf(const amf::Value &records)
{
    QList<MobileLineObject> out;
    for (const amf::Value &record : records.unwrapped().items()) {
        MobileLineObject row(record);
        // An explicit "marked" key overrides the mark the row was constructed with; without the
        // key that mark stays.
        if (record.contains(u"marked")) {
            row.setMarked(record[u"marked"].toBool());
        }
        out.append(row);
    }
    return out;
}

TranscriptSaveFlow::Outcome TranscriptReaderModel::writeBack(const QList<MobileLineObject> &rows)
{
    return m_flow.writeBack(rows);
}

amf::Value TranscriptReaderModel::viewData(const QList<MobileLineObject> &rows) const
{
    QList<amf::Value> records;
    records.reserve(rows.size());
    for (const MobileLineObject &row : rows) {
        records.append(SavedTranscripts::breakMLO(row));
    }
    // The title comes from the flow and not from m_storedTitle, which keeps the title from
    // opening.
    return amf::Value::record({{QStringLiteral("ac_Content"), amf::Value::list(records)},
                               {QStringLiteral("s_ID"), m_id},
                               {QStringLiteral("s_Title"), m_flow.currentTitle()}});
}
