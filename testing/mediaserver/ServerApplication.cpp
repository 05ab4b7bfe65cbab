/*
 * Connects clients to the behaviour a test has scripted, and owns the shared objects and live
 * streams they use. A ServerClient asks decide() during its connect and calls attach() once
 * accepted; from then on it counts in clients() and can be reached by callAll() and relay(). Calls
 * from the client go through invoke() to the registered handlers. When the connection ends,
 * detach() takes the client out of objects, streams and the client list.
 */
#include "ServerApplication.h"

#include "ServerClient.h"

namespace mediaserver {

ServerApplication::ServerApplication(const QString &path, QObject *parent) : QObject(parent), m_path(path) {}

ServerApplication::~ServerApplication() = default;

ConnectDecision ServerApplication::decide(ServerClient &client, const rtmp::Command &connect) const
{
    return m_policy ? m_policy(client, connect) : ConnectDecision::accepted();
}

void ServerApplication::answer(const QString &name, const amf::Value &value)
{
    onCall(name, [value](ServerClient &, const QList<amf::Value> &) { return CallAnswer::result(value); });
}

CallAnswer ServerApplication::invoke(ServerClient &client, const QString &name, const QList<amf::Value> &args)
{
    // Emitted before the lookup, so listeners also see calls that no handler takes.
    emit callReceived(&client, name, args);
    auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd()) {
        // An exact name wins over a prefix, and prefixes are tried in the order they were added.
        // With "get" added before "getUser", a call of "getUserList" goes to the "get" handler.
        for (const auto &[prefix, handler] : std::as_const(m_prefixHandlers)) {
            if (name.startsWith(prefix))
                return handler(client, name, args);
        }
        return CallAnswer::error(QStringLiteral("Method not found (%1).").arg(name));
    }
    return (*it)(client, args);
}

QList<ServerClient *> ServerApplication::clients() const
{
    // A new list, so a loop over it is not disturbed when a call made in the loop changes
    // m_clients. Entries whose client was destroyed read as null and are skipped.
    QList<ServerClient *> out;
    for (const QPointer<ServerClient> &c : m_clients)
        if (c && c->isConnected())
            out.append(c.data());
    return out;
}

ServerClient *ServerApplication::clientByUserId(const QString &userId) const
{
    for (ServerClient *c : clients())
        if (c->userId() == userId)
            return c;
    return nullptr;
}

void ServerApplication::callAll(const QString &name, const QList<amf::Value> &args)
{
    for (ServerClient *c : clients())
        c->call(name, args);
}

int ServerApplication::relay(const QList<amf::Value> &targets, const QString &method, const amf::Value &argument)
{
    // Counts calls, not distinct clients: targets "g-1", "g-1" and an unknown id give 2.
    int reached = 0;
    for (const amf::Value &t : targets) {
        if (ServerClient *c = clientByUserId(t.toString())) {
            c->call(method, {argument});
            ++reached;
        }
    }
    return reached;
}

ServerSharedObject *ServerApplication::sharedObject(const QString &name) const
{
    return m_objects.value(name);
}

ServerSharedObject *ServerApplication::useSharedObject(const QString &name, bool persistent)
{
    ServerSharedObject *so = m_objects.value(name);
    // The persistent flag counts at creation; for an existing object the argument is ignored.
    if (!so) {
        so = new ServerSharedObject(name, persistent, this);
        m_objects.insert(name, so);
        // Queued, so m_objects does not change while detach() loops over it and the object is not
        // dropped in the middle of its own signal.
        connect(so, &ServerSharedObject::subscribersChanged, this, [this, so](int) { dropIfUnused(so); },
                Qt::QueuedConnection);
    }
    return so;
}

void ServerApplication::dropIfUnused(ServerSharedObject *so)
{
    // The state is tested again because someone may have subscribed since the signal. The last
    // test stops a second queued call from dropping an object already removed, or a newer one
    // under the same name.
    if (so->isPersistent() || so->subscriberCount() > 0 || m_objects.value(so->name()) != so)
        return;
    m_objects.remove(so->name());
    so->deleteLater();
}

LiveStream *ServerApplication::stream(const QString &name) const
{
    auto it = m_streams.find(name);
    return it == m_streams.end() ? nullptr : it->second.get();
}

LiveStream &ServerApplication::liveStream(const QString &name)
{
    // The lookup creates an empty slot for a new name, which is filled at once. The stream lives
    // on the heap, so the reference stays good as more names are added.
    auto &slot = m_streams[name];
    if (!slot)
        slot = std::make_unique<LiveStream>(name);
    return *slot;
}

void ServerApplication::announce(const QString &stream, bool isPublished)
{
    // Without a stream of that name no player is told, but the signal is still emitted.
    if (LiveStream *live = this->stream(stream)) {
        live->notifyPlayers(isPublished ? QStringLiteral("NetStream.Play.PublishNotify")
                                        : QStringLiteral("NetStream.Play.UnpublishNotify"),
                            stream);
    }
    if (isPublished)
        emit published(stream);
    else
        emit unpublished(stream);
}

void ServerApplication::attach(ServerClient *client)
{
    m_clients.append(client);
    emit clientConnected(client);
}

void ServerApplication::detach(ServerClient *client)
{
    for (ServerSharedObject *so : std::as_const(m_objects))
        so->unsubscribe(client);
    for (auto &[name, s] : m_streams)
        s->removeClient(client);
    // Emitted after the subscriptions and streams are released, and just for a client that was
    // still listed, so a repeated detach stays silent.
    if (m_clients.removeAll(client) > 0)
        emit clientDisconnected(client);
}

} // namespace mediaserver
