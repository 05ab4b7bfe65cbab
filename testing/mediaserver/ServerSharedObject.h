#pragma once
// A shared object as the server keeps it: slots, a version that each change
// raises, and the subscribers. A write is acknowledged to the writer
// ("success") and sent as a change to every other subscriber; a removal goes
// to every subscriber; a message sent on the object goes to every subscriber,
// the sender included. Persistent objects stay for the server's life; a
// temporary one is dropped by its application when its last subscriber leaves.
#include "amf/AmfValue.h"
#include "rtmp/SoMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace mediaserver {

class ServerClient;

class ServerSharedObject : public QObject {
    Q_OBJECT
public:
    ServerSharedObject(const QString &name, bool persistent, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    bool isPersistent() const { return m_persistent; }
    quint32 version() const { return m_version; }
    const amf::Members &slotList() const { return m_slots; }
    amf::Value slot(const QString &name) const;
    int subscriberCount() const { return int(m_subscribers.size()); }

    // Server-side writes: a change (or removal) sent to every subscriber.
    void setSlot(const QString &name, const amf::Value &value);
    void removeSlot(const QString &name);
    void clear();
    // Calls `handler` on every subscriber.
    void send(const QString &handler, const QList<amf::Value> &args);

    // A write filter: returns false to refuse a client's write; the writer
    // then gets the slot's current value back as a change.
    using WriteFilter = std::function<bool(ServerClient &writer, const QString &slot, const amf::Value &value)>;
    void setWriteFilter(WriteFilter filter) { m_filter = std::move(filter); }
    // A read filter: what each subscriber is sent of a slot's value (the
    // server keeps the whole value).
    using ReadFilter = std::function<amf::Value(const ServerClient &reader, const QString &slot, const amf::Value &value)>;
    void setReadFilter(ReadFilter filter) { m_readFilter = std::move(filter); }

    // The events of one shared-object message from a client.
    void handle(ServerClient &client, const rtmp::SoMessage &message);
    void unsubscribe(ServerClient *client);

signals:
    void changed(const QString &slot);
    void messageSent(const QString &handler, const QList<amf::Value> &args);
    void subscribersChanged(int count);

private:
    void use(ServerClient &client);
    void write(ServerClient &client, const QString &slot, const amf::Value &value);
    void sendEvents(ServerClient *client, const QList<rtmp::SoEvent> &events);
    void broadcast(const QList<rtmp::SoEvent> &events, ServerClient *except = nullptr);
    void setValue(const QString &slot, const amf::Value &value);

    QString m_name;
    bool m_persistent;
    quint32 m_version = 0;
    amf::Members m_slots;
    QHash<QString, int> m_index; // slot name -> position in m_slots
    QList<QPointer<ServerClient>> m_subscribers;
    WriteFilter m_filter;
    ReadFilter m_readFilter;
};

} // namespace mediaserver
