#pragma once
// The meeting board's server side, on one application: the calls named
// "wb.<B>.<suffix>" of every board B, and its persistent objects
// "wb.<B>.pages" ("c" current page, "l" page count, "s<N>" settings) and
// "wb.<B>.p<N>" (slot sID = tool id, sID.k = property k). Shape ids are
// allocated here (texts without "."), depths are distinct per page (a new
// shape goes on top), and only the server writes the slotNames: a client's slot
// write is refused. Every change of a page keeps its slotNames before the change
// for a minimal undo and redo ("ud", "rd").
#include "ServerApplication.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace mediaserver {

class BoardService : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoDepth = 50;
    static constexpr int kMaxItems = 10000; // shapes of one "ps" or "bd"

    explicit BoardService(ServerApplication &app, QObject *parent = nullptr);

    // The board B's objects (created when a client connects to it or a test seeds it).
    ServerSharedObject *pages(const QString &board);
    ServerSharedObject *page(const QString &board, int index);
    int currentPage(const QString &board);
    // Adds a shape as "p" does; returns its sID.
    QString addShape(const QString &board, int tool, const QList<std::pair<int, amf::Value>> &props);
    // Seeds shapes from a fixture's "whiteboard": {"board": B, "shapes":
    // [{"tool": id, "props": {"0": x, "1": y, ...}}]}.
    void seed(const amf::Value &whiteboard);
    // Sends the page object's "c" once more (for storms), without changing slotNames.
    void sendPageClear(const QString &board);
    // What was asked, one line per call ("p 2", "u s3", "bm 2 5 0", ...).
    const QStringList &log() const { return m_log; }

signals:
    void handled(const QString &board, const QString &suffix);

private:
    struct Board {
        int nextId = 1;
        QHash<int, QList<amf::Members>> undo; // page -> earlier slot lists
        QHash<int, QList<amf::Members>> redo;
    };

    CallAnswer handle(const QString &board, const QString &suffix, const QList<amf::Value> &args);
    ServerSharedObject *object(const QString &name);
    ServerSharedObject *currentObject(const QString &board);
    void remember(const QString &board);
    void restore(ServerSharedObject *so, const amf::Members &slotNames);
    QString newId(const QString &board);
    int topDepth(ServerSharedObject *so) const;
    void writeProps(ServerSharedObject *so, const QString &sID, const QList<amf::Value> &records);
    void deleteShape(ServerSharedObject *so, const QString &sID);
    void clearPage(ServerSharedObject *so);
    void raise(ServerSharedObject *so, const QStringList &ids);

    ServerApplication &m_app;
    QHash<QString, Board> m_boards;
    QStringList m_log;
};

} // namespace mediaserver
