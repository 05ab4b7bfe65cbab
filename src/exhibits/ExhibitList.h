#pragma once
// One of the exhibit browser's three file lists: its records as they came,
// and the rows that pass its search. The text each record is searched in is
// made once, lower-cased, when the records arrive, so that a key press over
// ten thousand files is one substring test per record.
//
//   Shared Files:    file name, invite name and chat-group name joined by ",";
//                    only the user's chat group (all of them for group 0).
//   Submitted Files: the file name; every group.
//   My Files:        the file name, then "," and the tag names joined by ",".
#include "amf/AmfValue.h"

#include <QList>
#include <QString>

class ExhibitList {
public:
    enum class Kind { Shared, Submitted, Mine };

    explicit ExhibitList(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // A value that is no list gives no records; entries that are no
    // records are left out.
    void setSource(const amf::Value &list);
    void clear() { setSource({}); }
    void setChatGroup(quint32 group);
    void setTerm(const QString &term);

    // The records that pass, in their order.
    const QList<int> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    const amf::Value &row(int i) const { return m_records.at(m_rows.at(i)); }
    amf::Value &rowRef(int i) { return m_records[m_rows.at(i)]; }
    int sourceCount() const { return int(m_records.size()); }

    static QString searchText(Kind kind, const amf::Value &record);
    static bool passes(Kind kind, const amf::Value &record, const QString &lowerTerm, quint32 chatGroup);

private:
    void refilter();

    Kind m_kind;
    QList<amf::Value> m_records;
    QList<QString> m_texts;
    QList<int> m_rows;
    QString m_term;
    quint32 m_chatGroup = 0;
};
