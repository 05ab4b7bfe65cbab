#pragma once
// The rows of the multi-select participant list, without widgets: one row
// per participant {label, user id, marked}, the marked ids joined by ",",
// the marks of a comma-joined editors list, a tap that flips one mark.
#include "amf/AmfValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace brevaxis::components {

class MultiUserRows {
public:
    // The clients that the server side runs; they never get a row.
    static inline const QString SERVER_CLIENT = QStringLiteral("Fluorine FX client");

    struct Row {
        QString label;
        QString data;
        bool marked = false;
        bool operator==(const Row &) const = default;
    };
    using Lookup = std::function<std::optional<amf::Value>(const QString &userID)>;

    // Appends one row per UserListEntry (rows already there stay), leaving out
    // the participants whose record says they are a server-side client.
    void buildDataSet(const QList<amf::Value> &entries, const QStringList &preselected, const Lookup &lookup);
    // Marks the rows whose id is one of the comma-separated ids (whole ids only).
    void markEditors(const QString &editorsList);
    // Flips the mark of `row`; false (and nothing changes) for no such row.
    bool toggle(int row);

    const QList<Row> &rows() const { return m_rows; }
    QString selectedList() const;
    // The last marked row, the one scrolled into view; -1 for none.
    int lastMarkedRow() const;

private:
    QList<Row> m_rows;
};

} // namespace brevaxis::components
