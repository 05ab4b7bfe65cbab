#pragma once
// The multi-select participant list with which a deposition picks the users
// who may mark up an exhibit: one plain-text row per participant, green while
// marked, white otherwise; a tap flips the mark and reports the rows
// (updateExhibit). The list's own selection highlight never shows.
#include "session/depo/MultiUserRows.h"

#include <QListWidget>

namespace brevaxis::components {

class MultiUserList : public QListWidget {
    Q_OBJECT
public:
    static constexpr QRgb kMarkedColor = 0x339933;
    static constexpr QRgb kPlainColor = 0xFFFFFF;

    explicit MultiUserList(QWidget *parent = nullptr);

    void buildDataSet(const QList<amf::Value> &entries, const QStringList &preselected, const MultiUserRows::Lookup &lookup);
    void markEditors(const QString &editorsList);
    QString selectedList() const { return m_rows.selectedList(); }
    const MultiUserRows &rowsModel() const { return m_rows; }
    void scrollToSelected();
    // A tap on row `row` (what a click does).
    void tapRow(int row);

signals:
    void updateExhibit(const QList<brevaxis::components::MultiUserRows::Row> &rows);

private:
    void redraw();
    MultiUserRows m_rows;
};

} // namespace brevaxis::components
