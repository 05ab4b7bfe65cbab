#include "TranscriptReaderModel.h"

#include "SavedTranscripts.h"

TranscriptReaderModel::TranscriptReaderModel(SavedTranscripts &store, const amf::Value &viewData)
    : m_store(store), m_id(viewData[u"s_ID"].toString()), m_storedTitle(viewData[u"s_Title"].toString()),
      m_rows(rowsOf(viewData[u"ac_Content"])), m_flow(TranscriptSaveFlow::Screen::Reader, store)
{
    m_flow.openStored(m_id, m_storedTitle);
}

QList<MobileLineObject> TranscriptReaderModel::rowsOf(const amf::Value &records)
{
    QList<MobileLineObject> out;
    for (const amf::Value &record : records.unwrapped().items()) {
        MobileLineObject row(record);
        if (record.contains(u"marked")) {
            row.setMarked(record[u"marked"].toBool());
        }
        out.append(row);
    }
    return out;
}

bool TranscriptReaderModel::toggleMark(int row)
{
    if (row < 0 || row >= m_rows.size()) {
        return false;
    }
    m_rows[row].setMarked(!m_rows[row].marked());
    return true;
}

void TranscriptReaderModel::clearAllHighlights()
{
    for (MobileLineObject &row : m_rows) {
        row.setMarked(false);
    }
}

bool TranscriptReaderModel::setSearchResult(int row, bool on)
{
    return row >= 0 && row < m_rows.size() && m_rows[row].setSearchResult(on);
}

QList<MarkupRecord> TranscriptReaderModel::markupDetails(int linesBefore, int linesAfter, const QString &mode) const
{
    return MarkupReport::getStenoMarkupDetails(m_rows, linesBefore, linesAfter, mode);
}

TranscriptSaveFlow::Outcome TranscriptReaderModel::writeBack()
{
    return m_flow.writeBack(m_rows);
}

amf::Value TranscriptReaderModel::viewData() const
{
    QList<amf::Value> records;
    records.reserve(m_rows.size());
    for (const MobileLineObject &row : m_rows) {
        records.append(SavedTranscripts::breakMLO(row));
    }
    return amf::Value::record({{QStringLiteral("ac_Content"), amf::Value::list(records)},
                               {QStringLiteral("s_ID"), m_id},
                               {QStringLiteral("s_Title"), m_flow.currentTitle()}});
}
