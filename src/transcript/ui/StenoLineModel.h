#pragma once
// The rows of a transcript list: MobileLineObject values in transcript order,
// each with an identity that stays with the line while rows above it come
// and go (so marks and keyword positions can follow a line, not a position).
// A real list model: the view asks for the rows it paints, and a change
// announces only the rows it touched.
#include "transcript/MobileLineObject.h"

#include <QAbstractListModel>
#include <QList>

class StenoLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole is the row's stamp and text; TextRole the text alone,
    // TimeStampRole the record's own time stamp whatever the stamp mode.
    enum Role { MarkedRole = Qt::UserRole + 1, SearchResultRole, IdentityRole, TextRole, TimeStampRole };

    explicit StenoLineModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int length() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const MobileLineObject &at(int i) const { return m_rows.at(i).line; }
    const MobileLineObject &last() const { return m_rows.constLast().line; }
    quint64 identityAt(int i) const { return m_rows.at(i).id; }
    // Position of the row with that identity, -1 when it is gone.
    int indexOfIdentity(quint64 id) const;

    void append(const MobileLineObject &row);
    void insertAt(int i, const MobileLineObject &row);
    // Inserts `rows` at i in one step.
    void insertRows(int i, const QList<MobileLineObject> &rows);
    // The row at i becomes `row`; it keeps its identity.
    void replaceAt(int i, const MobileLineObject &row);
    void removeAt(int i);
    void removeAll();
    // Every row replaced by `rows` in one step.
    void setRows(QList<MobileLineObject> rows);
    // Every row, in order.
    QList<MobileLineObject> toArray() const;
    // Gives back the room kept for rows to come (when no more will come).
    void squeeze() { m_rows.squeeze(); }

    // Changes a row in place and announces it.
    template <typename F>
    void update(int i, F &&change)
    {
        change(m_rows[i].line);
        announce(i);
    }
    // The row at i changed (announces it to the view).
    void announce(int i);
    // Every row changed (stamp mode).
    void announceAll();

private:
    struct Row {
        MobileLineObject line;
        quint64 id;
    };
    QList<Row> m_rows;
    quint64 m_nextId = 1;
};
