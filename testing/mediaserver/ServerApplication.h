#pragma once
// One application of the test media server, reached by the connect command's
// "app" path. A test scripts it: accept or reject connects (a rejection may
// carry the application record's message), answer the clients' calls by name,
// call into the clients, and look at its shared objects and live streams.
#include "LiveStream.h"
#include "ServerSharedObject.h"
#include "rtmp/Command.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

namespace mediaserver {

class ServerClient;
class OnDemandStreams;

struct ConnectDecision {
    bool accept = true;
    QString message;  // a rejection's application record `message` (none when empty)
    static ConnectDecision accepted() { return {}; }
    static ConnectDecision rejected(const QString &message = {}) { return {false, message}; }
};

// The answer to a client's call: a "_result" with `value`, or an "_error"
// whose info record carries `code` and `description`.
struct CallAnswer {
    bool ok = true;
    amf::Value value = amf::Value::null();
    QString code;
    QString description;
    int delayMs = 0; // sent this long after the call, on the app clock
    static CallAnswer result(amf::Value v = amf::Value::null()) { return {true, std::move(v), {}, {}}; }
    static CallAnswer error(const QString &description, const QString &code = QStringLiteral("NetConnection.Call.Failed"))
    {
        return {false, amf::Value::null(), code, description};
    }
};

class ServerApplication : public QObject {
    Q_OBJECT
public:
    explicit ServerApplication(const QString &path, QObject *parent = nullptr);
    ~ServerApplication() override;

    const QString &path() const { return m_path; }

    using ConnectPolicy = std::function<ConnectDecision(ServerClient &client, const rtmp::Command &connect)>;
    void setConnectPolicy(ConnectPolicy policy) { m_policy = std::move(policy); }
    void rejectConnects(const QString &message) { m_policy = [message](auto &, auto &) { return ConnectDecision::rejected(message); }; }
    ConnectDecision decide(ServerClient &client, const rtmp::Command &connect) const;

    using CallHandler = std::function<CallAnswer(ServerClient &client, const QList<amf::Value> &args)>;
    void onCall(const QString &name, CallHandler handler) { m_handlers.insert(name, std::move(handler)); }
    // The answers to `name` go out `ms` after the call (0: at once), as a
    // slow server's would.
    void delayAnswers(const QString &name, int ms) { m_delays.insert(name, ms); }
    // Every call whose name starts with `prefix` and has no handler of its own
    // goes to `handler` with its full name.
    using PrefixHandler = std::function<CallAnswer(ServerClient &client, const QString &name, const QList<amf::Value> &args)>;
    void onCallPrefix(const QString &prefix, PrefixHandler handler) { m_prefixHandlers.append({prefix, std::move(handler)}); }
    // A fixed answer to every call of `name`.
    void answer(const QString &name, const amf::Value &value);
    bool handles(const QString &name) const { return m_handlers.contains(name); }
    CallAnswer invoke(ServerClient &client, const QString &name, const QList<amf::Value> &args);

    // Clients that are connected to this application, in connect order.
    QList<ServerClient *> clients() const;
    ServerClient *clientByUserId(const QString &userId) const;
    // Calls `name` on every connected client (no answer asked).
    void callAll(const QString &name, const QList<amf::Value> &args);
    // "remoteFunction": calls `method` with `argument` as its single argument
    // on each client whose user id is listed; returns how many were reached.
    int relay(const QList<amf::Value> &targets, const QString &method, const amf::Value &argument);
    // Decides whether a client's "remoteFunction" is relayed (every one is
    // when no filter is set); a refused one reaches nobody.
    using RelayFilter = std::function<bool(ServerClient &from, const QString &method, const amf::Value &argument)>;
    void setRelayFilter(RelayFilter filter) { m_relayFilter = std::move(filter); }
    bool mayRelay(ServerClient &from, const QString &method, const amf::Value &argument) const
    {
        return !m_relayFilter || m_relayFilter(from, method, argument);
    }

    // Recorded streams played on demand (plays of names it does not hold
    // go to the live streams); not owned.
    void setOnDemand(OnDemandStreams *od) { m_onDemand = od; }
    OnDemandStreams *onDemand() const { return m_onDemand; }

    ServerSharedObject *sharedObject(const QString &name) const;
    ServerSharedObject *useSharedObject(const QString &name, bool persistent);
    LiveStream *stream(const QString &name) const;
    LiveStream &liveStream(const QString &name);

    // Called by ServerClient.
    // Tells the players of `stream` that it was (un)published.
    void announce(const QString &stream, bool published);
    void attach(ServerClient *client);
    void detach(ServerClient *client);

signals:
    void clientConnected(mediaserver::ServerClient *client);
    void clientDisconnected(mediaserver::ServerClient *client);
    void callReceived(mediaserver::ServerClient *client, const QString &name, const QList<amf::Value> &args);
    void published(const QString &stream);
    void unpublished(const QString &stream);

private:
    void dropIfUnused(ServerSharedObject *so);

    QString m_path;
    OnDemandStreams *m_onDemand = nullptr;
    ConnectPolicy m_policy;
    RelayFilter m_relayFilter;
    QHash<QString, CallHandler> m_handlers;
    QHash<QString, int> m_delays;
    QList<std::pair<QString, PrefixHandler>> m_prefixHandlers;
    QList<QPointer<ServerClient>> m_clients;
    QHash<QString, ServerSharedObject *> m_objects;
    std::map<QString, std::unique_ptr<LiveStream>> m_streams;
};

} // namespace mediaserver
