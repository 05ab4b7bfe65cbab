/*
 * Keeps a local copy of a named record in step with a server. A local write changes m_data at once
 * and puts the slot's name in m_pendingWrites, where it stays until the server answers. connect()
 * registers with the connection, subscribeNow() sends the subscription once the connection is up,
 * and handleServerEvents() applies what comes back and reports it in one sync signal. m_index
 * mirrors the positions in m_data, so slots must change through putSlot() and dropSlot(), or be
 * followed by reindex().
 */
#include "SharedObject.h"

#include "Connection.h"
#include "ConnectionPrivate.h"

namespace rtmp {

SharedObject::SharedObject(const QString &name, bool persistent, QObject *parent)
    : QObject(parent), m_name(name), m_persistent(persistent)
{
}

SharedObject::~SharedObject()
{
    close();
    if (m_connection)
        m_connection->d->removeSharedObject(this);
}

bool SharedObject::connect(Connection *connection)
{
    if (!connection || connection->state() == Connection::State::Closed)
        return false;
    // Leaving the old connection first sends it a release and takes this object off its list;
    // m_connection is set again only after the new one has accepted the object.
    if (m_connection && m_connection != connection)
        close();
    if (!connection->d->addSharedObject(this))
        return false;
    m_connection = connection;
    if (connection->isConnected())
        subscribeNow();
    return true;
}

void SharedObject::subscribeNow()
{
    // Repeated calls do nothing, and neither does a call before the connection is up: the writes
    // then stay pending for a later call.
    if (m_subscribed || !m_connection || !m_connection->isConnected())
        return;
    m_subscribed = true;
    m_synced = false;
    SoMessage so{m_name, m_version, m_persistent, {}};
    SoEvent use;
    use.type = SoEvent::Use;
    so.events.append(use);
    // Slots written before the subscription go with it.
    for (const QString &slot : std::as_const(m_pendingWrites)) {
        // Only names are queued; the value is read now. A slot written three times before the
        // subscription goes out once with its last value, and one since removed goes out as a
        // removal.
        SoEvent e;
        e.name = slot;
        e.value = m_data.get(slot);
        e.type = e.value.isUndefined() ? SoEvent::RequestRemove : SoEvent::RequestChange;
        so.events.append(e);
    }
    m_connection->d->send(so.toMessage(m_connection->d->amf3(), ConnectionPrivate::kCommandCsid));
}

void SharedObject::close()
{
    if (!m_connection)
        return;
    // A release is sent only for a live subscription. m_data, m_version and the pending writes are
    // left as they are.
    if (m_subscribed && m_connection->isConnected()) {
        SoEvent release;
        release.type = SoEvent::Release;
        SoMessage so{m_name, m_version, m_persistent, {release}};
        m_connection->d->send(so.toMessage(m_connection->d->amf3(), ConnectionPrivate::kCommandCsid));
    }
    m_subscribed = false;
    m_synced = false;
    m_connection->d->removeSharedObject(this);
    m_connection = nullptr;
}

void SharedObject::setProperty(const QString &slot, const amf::Value &value)
{
    if (value.isUndefined())
        dropSlot(slot);
    else
        putSlot(slot, value);
    // The name is recorded even while offline, so that subscribeNow() can send the write later;
    // each name is listed once.
    if (!m_pendingWrites.contains(slot))
        m_pendingWrites.append(slot);
    if (!m_subscribed || !m_connection || !m_connection->isConnected())
        return;
    SoEvent e;
    e.type = value.isUndefined() ? SoEvent::RequestRemove : SoEvent::RequestChange;
    e.name = slot;
    e.value = value;
    SoMessage so{m_name, m_version, m_persistent, {e}};
    m_connection->d->send(so.toMessage(m_connection->d->amf3(), ConnectionPrivate::kCommandCsid));
}

const amf::Value &SharedObject::slotRef(const QString &slot) const
{
    // A static value gives a missing slot something to refer to after the return.
    static const amf::Value none;
    const auto at = m_index.constFind(slot);
    return at == m_index.constEnd() ? none : m_data.members().at(*at).second;
}

void SharedObject::putSlot(const QString &slot, const amf::Value &value)
{
    const auto at = m_index.constFind(slot);
    if (at != m_index.constEnd()) {
        // Overwriting in place keeps the slot's position, so m_index stays right.
        m_data.memberRef(*at) = value;
        return;
    }
    // The size before the append is the new member's position: with three members present, the
    // fourth gets 3.
    m_index.insert(slot, m_data.members().size());
    m_data.appendMember(slot, value);
}

void SharedObject::dropSlot(const QString &slot)
{
    const auto at = m_index.constFind(slot);
    if (at == m_index.constEnd())
        return;
    // The position is copied out because removing the index entry invalidates the iterator.
    const qsizetype pos = *at;
    m_data.removeMemberAt(pos);
    m_index.remove(slot);
    const amf::MemberList members = m_data.members();
    // Members behind the gap moved down by one. With a, b, c, d at 0 to 3, dropping b leaves c at
    // 1 and d at 2.
    for (qsizetype i = pos; i < members.size(); ++i)
        m_index[members[i].first] = i;
}

void SharedObject::reindex()
{
    m_index.clear();
    const amf::MemberList members = m_data.members();
    for (qsizetype i = 0; i < members.size(); ++i)
        m_index.insert(members[i].first, i);
}

void SharedObject::clear()
{
    // Each slot takes the normal write path, so it becomes a pending removal and, when subscribed,
    // a message of its own.
    for (const QString &slot : m_data.keys())
        setProperty(slot, amf::Value());
}

void SharedObject::send(const QString &handler, const QList<amf::Value> &args)
{
    // Unlike slot writes, calls made while unsubscribed are dropped, not queued.
    if (!m_subscribed || !m_connection || !m_connection->isConnected())
        return;
    SoEvent e;
    e.type = SoEvent::SendMessage;
    e.name = handler;
    e.args = args;
    SoMessage so{m_name, m_version, m_persistent, {e}};
    m_connection->d->send(so.toMessage(m_connection->d->amf3(), ConnectionPrivate::kCommandCsid));
}

void SharedObject::handleServerEvents(const QList<SoEvent> &events, quint32 version)
{
    // Receivers of the signals below, or the client's handler, may delete this object; self tells
    // whether members may still be touched.
    QPointer<SharedObject> self(this);
    QList<SyncChange> changes;
    bool initialSync = false;
    m_version = version;
    for (const SoEvent &e : events) {
        switch (e.type) {
        case SoEvent::UseSuccess:
            m_synced = true;
            break;
        case SoEvent::Clear: {
            // Slots we wrote and the server has not answered yet keep their local value.
            amf::Value kept = amf::Value::record();
            for (const QString &slot : std::as_const(m_pendingWrites))
                if (m_index.contains(slot))
                    kept.set(slot, slotRef(slot));
            // A slot removed locally is no longer in m_index, so it is not kept and stays absent.
            // The old positions no longer hold, hence the rebuild.
            m_data = kept;
            reindex();
            initialSync = true;
            changes.append({SyncChange::Code::Clear, {}, {}});
            break;
        }
        case SoEvent::Change: {
            // Read before the name leaves the list, as it decides between Reject and Change. If x
            // was set to 5 before subscribing and the server holds 3, a 3 that follows Clear in
            // this batch is skipped; a 3 in a later batch replaces the 5 as a Reject.
            const bool mine = m_pendingWrites.contains(e.name);
            // The first sync comes before the answers to the writes sent with
            // the subscription: it does not overwrite them.
            if (mine && initialSync)
                break;
            // Only new names count against the limit: at 100 of 100 slots a known slot still
            // changes, while a new one is dropped. A limit of zero or less turns the check off.
            if (m_maxSlots > 0 && !e.value.isUndefined() && m_index.size() >= m_maxSlots
                && !m_index.contains(e.name)) {
                if (!std::exchange(m_overflowTold, true))
                    emit asyncError(QStringLiteral("shared object \"%1\" holds more than %2 slots: the rest are dropped")
                                        .arg(m_name)
                                        .arg(m_maxSlots));
                if (!self)
                    return;
                break;
            }
            // A copy, since the put or drop below changes the slot it came from.
            const amf::Value old = slotRef(e.name);
            // Otherwise the server's value for a slot we wrote and it did not
            // confirm is a refusal.
            m_pendingWrites.removeAll(e.name);
            if (e.value.isUndefined())
                dropSlot(e.name);
            else
                putSlot(e.name, e.value);
            changes.append({mine ? SyncChange::Code::Reject : SyncChange::Code::Change, e.name, old});
            break;
        }
        case SoEvent::Success:
            // The local value was set when the write was made, so only the pending mark goes.
            m_pendingWrites.removeAll(e.name);
            changes.append({SyncChange::Code::Success, e.name, {}});
            break;
        case SoEvent::Remove: {
            const amf::Value old = slotRef(e.name);
            m_pendingWrites.removeAll(e.name);
            dropSlot(e.name);
            changes.append({SyncChange::Code::Delete, e.name, old});
            break;
        }
        case SoEvent::SendMessage: {
            amf::Value ignored;
            const bool offered = m_client && m_client->invoke(e.name, e.args, &ignored);
            if (!self)
                return;
            if (!offered)
                emit asyncError(QStringLiteral("shared object \"%1\" was sent \"%2\", which this client does not offer")
                                    .arg(m_name, e.name));
            if (!self)
                return;
            break;
        }
        case SoEvent::Status:
            emit status(StatusEvent::make(e.name, e.value.toString().isEmpty() ? QStringLiteral("status") : e.value.toString()));
            if (!self)
                return;
            break;
        default:
            break;
        }
    }
    // Sent once, after the whole batch, so receivers see the final record.
    if (!changes.isEmpty())
        emit sync(changes);
}

void SharedObject::handleDisconnect()
{
    // With this flag left set, subscribeNow() would return at once after a reconnect. Pending
    // writes are kept and go out with the next subscription.
    m_subscribed = false;
    m_synced = false;
}

} // namespace rtmp
