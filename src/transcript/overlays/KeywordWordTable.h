#pragma once
// The keyword panel's word list on screen: a one-column table (a table lays
// no row out on an insert) that paints only what changes as words come.
//
// A stock item view lays itself out and repaints all it shows after any
// insert. Here a word listed below the rows on screen moves nothing that is
// shown: only the scroll range grows, and the scroll bar (whose handle is at
// its smallest in a long list) is not painted either. Any other change (an
// insert among or above the rows shown, a removal, a reset, a new font or
// style) is laid out and painted as usual.
#include <QList>
#include <QTableView>

class KeywordWordTable : public QTableView {
    Q_OBJECT
public:
    explicit KeywordWordTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;

protected:
    void changeEvent(QEvent *e) override;

private:
    // What the next layout has to do.
    enum class Pending { Nothing, ScrollRange, Everything };
    void rowsComing(int first);

    Pending m_pending = Pending::Nothing;
    QList<QMetaObject::Connection> m_watching; // to the model shown
};
