#include "ServerSharedObject.h"

#include "ServerClient.h"

namespace mediaserver {

using rtmp::SoEvent;

ServerSharedObject::ServerSharedObject(const QString &name, bool persistent, QObject *parent)
    : QObject(parent), m_name(name), m_persistent(persistent)
{
}

amf::Value ServerSharedObject::slot(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? amf::Value() : m_slots[*it].second;
}

void ServerSharedObject::setValue(const QString &slot, const amf::Value &value)
{
    if (const auto it = m_index.constFind(slot); it != m_index.constEnd()) {
        m_slots[*it].second = value;
        return;
    }
    m_index.insert(slot, m_slots.size());
    m_slots.append({slot, value});
}

bool ServerSharedObject::dropValue(const QString &slot)
{
    if (!m_index.contains(slot))
        return false;
    m_slots.removeAt(m_index.value(slot));
    m_index.clear();
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_index.insert(m_slots[i].first, i);
    return true;
}

void ServerSharedObject::setSlot(const QString &name, const amf::Value &value)
{
    setValue(name, value);
    ++m_version;
    m_lastChange[name] = {m_version, nullptr};
    broadcast({SoEvent{SoEvent::Change, name, value, {}}});
    emit changed(name);
}

void ServerSharedObject::removeSlot(const QString &name)
{
    if (!dropValue(name))
        return;
    ++m_version;
    m_lastChange[name] = {m_version, nullptr};
    broadcast({SoEvent{SoEvent::Remove, name, {}, {}}});
    emit changed(name);
}

void ServerSharedObject::clear()
{
    m_slots.clear();
    m_index.clear();
    ++m_version;
    m_lastChange.clear();
    broadcast({SoEvent{SoEvent::Clear, {}, {}, {}}});
}

void ServerSharedObject::send(const QString &handler, const QList<amf::Value> &args)
{
    broadcast({SoEvent{SoEvent::SendMessage, handler, {}, args}});
    emit messageSent(handler, args);
}

void ServerSharedObject::handle(ServerClient &client, const rtmp::SoMessage &message)
{
    for (const SoEvent &e : message.events) {
        switch (e.type) {
        case SoEvent::Use:
            use(client);
            break;
        case SoEvent::Release:
            unsubscribe(&client);
            break;
        case SoEvent::RequestChange:
            write(client, e.name, e.value, message.version);
            break;
        case SoEvent::RequestRemove:
            remove(client, e.name, message.version);
            break;
        case SoEvent::SendMessage:
            send(e.name, e.args);
            break;
        default:
            client.record(QStringLiteral("shared object %1: event %2 from a client ignored").arg(m_name).arg(e.type));
            break;
        }
    }
}

void ServerSharedObject::use(ServerClient &client)
{
    if (!m_subscribers.contains(&client))
        m_subscribers.append(&client);
    // The first sync: accepted, everything the client held is dropped, then
    // every slot as a change.
    QList<SoEvent> events{SoEvent{SoEvent::UseSuccess, {}, {}, {}}, SoEvent{SoEvent::Clear, {}, {}, {}}};
    for (const amf::Member &m : m_slots)
        events.append(SoEvent{SoEvent::Change, m.first, m.second, {}});
    sendEvents(&client, events);
    emit subscribersChanged(subscriberCount());
}

bool ServerSharedObject::mayWrite(ServerClient &client, const QString &slot, quint32 seenVersion) const
{
    if (m_writers && !m_writers->contains(client.userId()))
        return false;
    // A change by someone else that the writer had not seen when it wrote.
    const auto last = m_lastChange.constFind(slot);
    return last == m_lastChange.constEnd() || last->version <= seenVersion || last->writer.data() == &client;
}

void ServerSharedObject::refuse(ServerClient &client, const QString &slot)
{
    ++m_rejected;
    client.record(QStringLiteral("shared object %1: write of \"%2\" refused").arg(m_name, slot));
    sendEvents(&client, {SoEvent{SoEvent::Change, slot, this->slot(slot), {}}});
}

void ServerSharedObject::remove(ServerClient &client, const QString &slot, quint32 seenVersion)
{
    if (!mayWrite(client, slot, seenVersion))
        return refuse(client, slot);
    if (!dropValue(slot))
        return;
    ++m_version;
    m_lastChange[slot] = {m_version, &client};
    broadcast({SoEvent{SoEvent::Remove, slot, {}, {}}});
    emit changed(slot);
}

void ServerSharedObject::write(ServerClient &client, const QString &slot, const amf::Value &value, quint32 seenVersion)
{
    if (!mayWrite(client, slot, seenVersion) || (m_filter && !m_filter(client, slot, value)))
        return refuse(client, slot);
    setValue(slot, value);
    ++m_version;
    m_lastChange[slot] = {m_version, &client};
    sendEvents(&client, {SoEvent{SoEvent::Success, slot, {}, {}}});
    broadcast({SoEvent{SoEvent::Change, slot, value, {}}}, &client);
    emit changed(slot);
}

void ServerSharedObject::unsubscribe(ServerClient *client)
{
    if (m_subscribers.removeAll(client) > 0)
        emit subscribersChanged(subscriberCount());
}

void ServerSharedObject::sendEvents(ServerClient *client, const QList<SoEvent> &events)
{
    rtmp::SoMessage m;
    m.name = m_name;
    m.version = m_version;
    m.persistent = m_persistent;
    m.events = events;
    if (m_readFilter)
        for (SoEvent &e : m.events)
            if (e.type == SoEvent::Change)
                e.value = m_readFilter(*client, e.name, e.value);
    client->sendSharedObject(m);
}

void ServerSharedObject::broadcast(const QList<SoEvent> &events, ServerClient *except)
{
    m_subscribers.removeAll(nullptr);
    const auto subscribers = m_subscribers;
    for (const QPointer<ServerClient> &c : subscribers)
        if (c && c.data() != except)
            sendEvents(c.data(), events);
}

} // namespace mediaserver
