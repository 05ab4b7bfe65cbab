#pragma once
// Keeps one board in step with the media server's board application on the
// meeting's connection. It opens the persistent objects "wb.<B>.pages" (slots
// "c" current page, "l" page count, "s<N>" settings) and "wb.<B>.p<N>" (the
// current page's shapes: sID = tool id, sID.k = property k), applies their
// syncs to the shape model, and asks the server for every change by a named
// call "wb.<B>.<suffix>". The client never writes a slot: only the server
// does. Each call is dropped while the connection is not connected.
//
// Echo suppression: a change applied here first is registered; its echo is
// ignored once if it arrives within 600 ms (a text shape's text: whenever it
// arrives). Every registration is its own entry with its own expiry and is
// removed when matched or when it lapses.
#include "BoardEvent.h"
#include "BoardValue.h"
#include "IBoardConnection.h"
#include "clock/Clock.h"
#include "rtmp/ClientObject.h"
#include "rtmp/SyncChange.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

namespace rtmp {
class Connection;
class SharedObject;
struct StatusEvent;
} // namespace rtmp

namespace meetingboard {

class BoardEventDispatcher;
class IBoard;

class ConnectionManager : public QObject, public IBoardConnection {
    Q_OBJECT
public:
    static constexpr int kEchoMs = 600;

    // `pageEvents` receives the page events (the page controller).
    ConnectionManager(IBoard *board, BoardEventDispatcher *pageEvents, QObject *parent = nullptr);
    ~ConnectionManager() override;

    void setPageEvents(BoardEventDispatcher *pageEvents) { m_pageEvents = pageEvents; }
    void connect(rtmp::Connection *connection, const QString &boardId);
    void disconnect();
    bool isConnected() const override;
    QString prefix() const { return m_prefix; }

    // --- the calls ------------------------------------------------------
    // Returns false when nothing was sent (not connected, unknown tool).
    bool createShape(const QString &toolId, const PropertyBag &bag) override;
    void updateShape(const QString &sID, const QList<Value> &records) override;
    void deleteShape(const ShapePtr &shape) override;
    void deleteShapes(const QList<ShapePtr> &shapes) override;
    void batchDrag(const QStringList &sIDs, double dx, double dy) override;
    void bringToFront(const ShapePtr &shape) override;
    // False (nothing sent) when an element is null: "bringManyToFront array
    // contained a non ShapeRef object".
    bool bringManyToFront(const QList<ShapePtr> &shapes) override;
    // Items: {"i": tool id, "d": {property id: value}}. False when not connected.
    bool paste(const QList<Value> &items) override;
    void globalUndo();
    void globalRedo();
    void createPage(const Value &settings = Value());
    void setSelectedPage(double index);
    void clear();
    void clearPageAt(double index);
    void clearPages();
    void setPageSetting(double index, const QString &name, const Value &value);

    void registerIgnorableSync(const QString &slot, const Value &value, ShapeRef *shape) override;

    int getSelectedPage() const { return m_page; }
    int getPagesLength() const { return m_pageCount < 0 ? 0 : m_pageCount; }
    // Null while disconnected or when the pages object holds none.
    Value getPageSettings(int index) const;
    int echoEntryCount() const { return int(m_echoes.size()); }
    rtmp::SharedObject *pageObject() const { return m_pageObject.get(); }

    // The text form of a value in the echo list.
    static QString echoText(const Value &v);

signals:
    // A call went out (its suffix); for traces and tests.
    void callSent(const QString &suffix);
    // The connection closed under the board.
    void connectionClosed();

private:
    class PageClient;
    struct Echo {
        quint64 id;
        QString slot;
        QString text;
        clk::Timer expiry;
    };

    bool send(const QString &suffix, const QList<amf::Value> &args, std::function<void(const amf::Value &)> answer = {});
    void onStatus(const rtmp::StatusEvent &event);
    void onPagesSync(const QList<rtmp::SyncChange> &changes);
    void joinPage(int index);
    void onPageSync(const QList<rtmp::SyncChange> &changes);
    void onPageCleared();
    bool takeEcho(const QString &slot, const Value &value);
    void dispatchPage(const QString &type);
    void closeObjects();

    IBoard *m_board;
    BoardEventDispatcher *m_pageEvents;
    QPointer<rtmp::Connection> m_connection;
    QMetaObject::Connection m_statusLink;
    QString m_prefix;
    std::unique_ptr<rtmp::SharedObject> m_pages;
    std::unique_ptr<rtmp::SharedObject> m_pageObject;
    std::unique_ptr<PageClient> m_pageClient;
    int m_page = -1;
    int m_pageCount = -1;
    bool m_firstSynced = false;
    std::vector<Echo> m_echoes;
    quint64 m_nextEcho = 1;
};

} // namespace meetingboard
