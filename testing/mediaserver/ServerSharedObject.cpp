/*
 * Keeps named slots in the order they were first set, with a hash from name to position, and tells
 * subscribers about every change. Client messages enter through handle(), which routes each event
 * to the same methods the server's own code calls, except that a client's write goes through
 * write() and its filter. Slot changes raise m_version before anything is sent, because
 * sendEvents() stamps each outgoing message with the current version.
 */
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
    const auto at = m_index.constFind(name);
    return at == m_index.constEnd() ? amf::Value() : m_slots[*at].second;
}

void ServerSharedObject::setValue(const QString &slot, const amf::Value &value)
{
    // Stores without raising the version or telling anyone; both callers do that themselves. An
    // existing slot keeps its position.
    const auto at = m_index.constFind(slot);
    if (at != m_index.constEnd()) {
        m_slots[*at].second = value;
        return;
    }
    // The size before the append is the position the new slot gets: with two slots stored, the
    // third is indexed as 2.
    m_index.insert(slot, int(m_slots.size()));
    m_slots.append({slot, value});
}

void ServerSharedObject::setSlot(const QString &name, const amf::Value &value)
{
    setValue(name, value);
    ++m_version;
    broadcast({SoEvent{SoEvent::Change, name, value, {}}});
    emit changed(name);
}

void ServerSharedObject::removeSlot(const QString &name)
{
    const auto at = m_index.constFind(name);
    if (at == m_index.constEnd())
        return;
    // The position is copied because the iterator must not be used once m_index has been changed.
    const int pos = *at;
    m_slots.removeAt(pos);
    m_index.remove(name);
    // Slots behind the gap moved down by one. Removing position 1 of a, b, c puts c at 1, so its
    // index entry must change from 2 to 1.
    for (int i = pos; i < m_slots.size(); ++i)
        m_index[m_slots[i].first] = i;
    ++m_version;
    broadcast({SoEvent{SoEvent::Remove, name, {}, {}}});
    emit changed(name);
}

void ServerSharedObject::clear()
{
    m_slots.clear();
    m_index.clear();
    ++m_version;
    broadcast({SoEvent{SoEvent::Clear, {}, {}, {}}});
}

void ServerSharedObject::send(const QString &handler, const QList<amf::Value> &args)
{
    // A message touches no slot, so the version stays as it is.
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
            write(client, e.name, e.value);
            break;
        case SoEvent::RequestRemove:
            removeSlot(e.name);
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
    // A repeated Use adds no second entry but still gets the full sync below.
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

void ServerSharedObject::write(ServerClient &client, const QString &slot, const amf::Value &value)
{
    if (m_filter && !m_filter(client, slot, value)) {
        // A refused write leaves slots and version alone. For a slot that does not exist, slot()
        // gives a default amf::Value.
        sendEvents(&client, {SoEvent{SoEvent::Change, slot, this->slot(slot), {}}});
        return;
    }
    setValue(slot, value);
    ++m_version;
    sendEvents(&client, {SoEvent{SoEvent::Success, slot, {}, {}}});
    // The writer is left out because it already got Success for this slot.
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
    // Each client gets its own copy of the list, so the read filter can replace values for one
    // reader without changing what the next one is sent.
    m.events = events;
    if (m_readFilter)
        for (SoEvent &e : m.events)
            if (e.type == SoEvent::Change)
                e.value = m_readFilter(*client, e.name, e.value);
    client->sendSharedObject(m);
}

void ServerSharedObject::broadcast(const QList<SoEvent> &events, ServerClient *except)
{
    // A QPointer turns null when its client is destroyed; those entries are dropped here.
    m_subscribers.removeAll(nullptr);
    // Iterating over a copy keeps the loop valid if sending makes a client unsubscribe, and the
    // null check covers one destroyed meanwhile.
    const auto subscribers = m_subscribers;
    for (const QPointer<ServerClient> &c : subscribers)
        if (c && c.data() != except)
            sendEvents(c.data(), events);
}

} // namespace mediaserver
