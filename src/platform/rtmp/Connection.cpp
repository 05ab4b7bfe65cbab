/*
 * Forwards the public calls to a ConnectionPrivate, which holds the state, settings, address and
 * connect answer that the getters read. That object is made in the constructor and lives as long
 * as the connection. call() does more than forward: it packs name and arguments into a Command and
 * folds the callbacks of a Responder into a single answer function.
 */
#include "Connection.h"

#include "ConnectionPrivate.h"

namespace rtmp {

QString stateName(Connection::State s)
{
    switch (s) {
    case Connection::State::Idle: return QStringLiteral("idle");
    case Connection::State::Opening: return QStringLiteral("opening");
    case Connection::State::Handshaking: return QStringLiteral("handshaking");
    case Connection::State::Connecting: return QStringLiteral("connecting");
    case Connection::State::Connected: return QStringLiteral("connected");
    case Connection::State::Closed: return QStringLiteral("closed");
    }
    // Reached only by a value outside the enum; it gives a null string.
    return {};
}

Connection::Connection(QObject *parent) : QObject(parent), d(std::make_unique<ConnectionPrivate>(this))
{
}

// Defined here because unique_ptr needs the complete ConnectionPrivate to delete it. shutdown()
// runs while `d` and the QObject base are still intact.
Connection::~Connection()
{
    d->shutdown();
}

// The reference points into `d`: a later setSettings() changes what it shows.
const ConnectionSettings &Connection::settings() const
{
    return d->settings;
}

void Connection::setSettings(const ConnectionSettings &settings)
{
    d->settings = settings;
}

void Connection::setClient(ClientObject *client)
{
    d->client = client;
}

ClientObject *Connection::client() const
{
    return d->client;
}

void Connection::connect(const QString &url, const QList<amf::Value> &args)
{
    d->start(url, args);
}

void Connection::call(const QString &name, const Responder &responder, const QList<amf::Value> &args)
{
    Command c;
    c.name = name;
    c.args = args;
    ConnectionPrivate::Answer answer;
    // With an empty responder `answer` stays empty too.
    if (!responder.isEmpty()) {
        // The responder is captured by copy, as the answer can arrive long after the caller's own
        // has gone.
        answer = [responder](const Command &a, bool isError) {
            if (isError) {
                // The error info is normally the first argument; an answer without arguments
                // passes its object instead. Either callback may be unset, and that outcome is
                // then dropped silently.
                if (responder.onStatus)
                    responder.onStatus(a.args.isEmpty() ? a.object : a.args.first());
            } else if (responder.onResult) {
                // value(0) gives a default value when the answer has no arguments, where first()
                // would be out of range.
                responder.onResult(a.args.value(0));
            }
        };
    }
    d->sendCommand(c, 0, ConnectionPrivate::kCommandCsid, answer);
}

void Connection::close()
{
    d->close(true);
}

Connection::State Connection::state() const
{
    return d->state;
}

QString Connection::uri() const
{
    return d->uri;
}

const RtmpUrl &Connection::url() const
{
    return d->url;
}

QString Connection::protocol() const
{
    return d->url.scheme;
}

int Connection::objectEncoding() const
{
    return d->objectEncoding;
}

amf::Value Connection::connectInfo() const
{
    return d->connectInfo;
}

} // namespace rtmp
