#include "KeywordWordTable.h"

#include "ui/ScrollBar.h"

#include <QEvent>

KeywordWordTable::KeywordWordTable(QWidget *parent) : QTableView(parent)
{
    setVerticalScrollBar(new ui::ScrollBar(Qt::Vertical));
}

void KeywordWordTable::setModel(QAbstractItemModel *model)
{
    if (model == this->model()) {
        return;
    }
    QTableView::setModel(model);
    for (const QMetaObject::Connection &c : std::as_const(m_watching)) {
        disconnect(c);
    }
    m_watching.clear();
    m_pending = Pending::Everything;
    if (!model) {
        return;
    }
    m_watching << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                          [this](const QModelIndex &parent, int first) {
                              if (!parent.isValid()) {
                                  rowsComing(first);
                              }
                          });
    const auto everything = [this] { m_pending = Pending::Everything; };
    m_watching << connect(model, &QAbstractItemModel::rowsRemoved, this, everything)
               << connect(model, &QAbstractItemModel::rowsMoved, this, everything)
               << connect(model, &QAbstractItemModel::modelReset, this, everything)
               << connect(model, &QAbstractItemModel::layoutChanged, this, everything)
               << connect(model, &QAbstractItemModel::columnsInserted, this, everything)
               << connect(model, &QAbstractItemModel::columnsRemoved, this, everything);
}

void KeywordWordTable::rowsComing(int first)
{
    // The last row on screen before the insert; none when the rows end above
    // the bottom of the view (a row added there is seen).
    const int lastShown = rowAt(viewport()->height() - 1);
    if (lastShown < 0 || first <= lastShown) {
        m_pending = Pending::Everything;
    } else if (m_pending == Pending::Nothing) {
        m_pending = Pending::ScrollRange;
    }
}

void KeywordWordTable::doItemsLayout()
{
    const Pending pending = m_pending;
    m_pending = Pending::Nothing;
    if (pending == Pending::ScrollRange) {
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

void KeywordWordTable::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange) {
        m_pending = Pending::Everything;
    }
    QTableView::changeEvent(e);
}
