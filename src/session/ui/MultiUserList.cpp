/*
 * Draws the rows of a MultiUserRows model as list items and turns clicks into mark changes. The
 * model holds the marks; each change to it is followed by redraw(), which keeps item i equal to
 * model row i. Scrolling and tapping rely on that match.
 */
#include "MultiUserList.h"

namespace brevaxis::components {

MultiUserList::MultiUserList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("li_UserList"));
    resize(400, 300);
    setSelectionMode(QAbstractItemView::NoSelection);
    setStyleSheet(QStringLiteral("QListWidget::item { color: #000000; }"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { tapRow(row(item)); });
}

void MultiUserList::buildDataSet(const QList<amf::Value> &entries, const QStringList &preselected,
                                 const MultiUserRows::Lookup &lookup)
{
    m_rows.buildDataSet(entries, preselected, lookup);
    redraw();
}

void MultiUserList::markEditors(const QString &editorsList)
{
    m_rows.markEditors(editorsList);
    redraw();
}

void MultiUserList::scrollToSelected()
{
    if (const int r = m_rows.lastMarkedRow(); r >= 0)
        scrollToItem(item(r));
}

void MultiUserList::tapRow(int r)
{
    // A row the model does not toggle causes neither a redraw nor a signal. Otherwise the redraw
    // comes first, so listeners of updateExhibit find the list already up to date.
    if (!m_rows.toggle(r))
        return;
    redraw();
    emit updateExhibit(m_rows.rows());
}

void MultiUserList::redraw()
{
    const auto &rows = m_rows.rows();
    // Surplus items are removed from the end and the rest are reused. Going from 5 rows to 3
    // deletes items 4 and 3, then rewrites 0 to 2. takeItem() hands over ownership, hence the
    // delete.
    while (count() > rows.size())
        delete takeItem(count() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        QListWidgetItem *it = i < count() ? item(i) : nullptr;
        if (!it) {
            it = new QListWidgetItem;
            addItem(it);
        }
        // Names are remote text: set as item text, never as markup.
        it->setText(rows[i].label);
        it->setBackground(QColor::fromRgb(rows[i].marked ? kMarkedColor : kPlainColor));
    }
}

} // namespace brevaxis::components
