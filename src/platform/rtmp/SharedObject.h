#pragma once
// A remote shared object: a named record of slots kept by the media server for
// every client of the application. connect() subscribes; the server's first
// sync clears and fills the local copy ("clear" then "change" per slot). A
// slot write is local at once and confirmed later ("success") or refused
// ("reject", the slot gets the server's value back); other clients' writes
// arrive as "change" and removals as "delete". send() calls a handler on every
// subscriber (the sender included), which reaches each client object by name.
#include "ClientObject.h"
#include "StatusEvent.h"
#include "SyncChange.h"
#include "amf/AmfValue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace rtmp {

class Connection;
class ConnectionPrivate;
struct SoEvent;

class SharedObject : public QObject {
    Q_OBJECT
public:
    SharedObject(const QString &name, bool persistent, QObject *parent = nullptr);
    ~SharedObject() override;

    QString name() const { return m_name; }
    bool isPersistent() const { return m_persistent; }

    // Subscribes on the connection (now, or as soon as it is connected).
    // Returns false when the connection is closed or already has a subscribed
    // object of this name and persistence.
    bool connect(Connection *connection);
    bool isConnected() const { return m_subscribed; }
    // Unsubscribes; the local copy is kept but no longer synchronised.
    void close();

    // Writes a slot; an undefined value removes the slot.
    void setProperty(const QString &slot, const amf::Value &value);
    void removeProperty(const QString &slot) { setProperty(slot, amf::Value()); }
    // Removes every slot.
    void clear();
    amf::Value property(const QString &slot) const { return slotRef(slot); }
    // The local copy: a keyed record, slots in arrival order.
    const amf::Value &data() const { return m_data; }
    quint32 version() const { return m_version; }

    // Calls `handler` with `args` on every subscriber's client object.
    void send(const QString &handler, const QList<amf::Value> &args = {});
    // The object that receives send() messages; not owned.
    void setClient(ClientObject *client) { m_client = client; }
    ClientObject *client() const { return m_client; }

signals:
    void sync(const QList<rtmp::SyncChange> &changes);
    void status(const rtmp::StatusEvent &event);
    void asyncError(const QString &text);

private:
    friend class ConnectionPrivate;
    // Called by the connection with decoded server messages.
    void handleServerEvents(const QList<SoEvent> &events, quint32 version);
    void handleDisconnect();
    void subscribeNow();

    QString m_name;
    bool m_persistent;
    QPointer<Connection> m_connection;
    bool m_subscribed = false;   // subscribe sent
    bool m_synced = false;       // first sync arrived
    amf::Value m_data = amf::Value::record();
    // Slot name -> position in m_data's members, so that a sync of many
    // slots costs one lookup each.
    QHash<QString, qsizetype> m_index;
    const amf::Value &slotRef(const QString &slot) const;
    void putSlot(const QString &slot, const amf::Value &value);
    void dropSlot(const QString &slot);
    void reindex();
    quint32 m_version = 0;
    ClientObject *m_client = nullptr;
    QList<QString> m_pendingWrites; // slots written locally, not yet confirmed
};

} // namespace rtmp
