#pragma once
// A connection to one media-server application. connect() opens the transport
// that the address's scheme selects (rtmp, rtmps, rtmpt, rtmpe), shakes hands
// and sends the connect command with the command object and the extra connect
// arguments; the answer arrives as a status notice:
//   "NetConnection.Connect.Success"   the application accepted us
//   "NetConnection.Connect.Failed"    the transport, handshake or connect failed
//   "NetConnection.Connect.Rejected"  the application refused; application() may carry `message`
//   "NetConnection.Connect.Closed"    an open connection ended (server, network, or close())
// After a success, call() sends named calls with answers through a Responder,
// and the server's calls go by name to the client object; a name the client
// does not offer raises asyncError() and the connection stays open.
//
// Everything runs on the event thread; no call blocks.
#include "ClientObject.h"
#include "ConnectionSettings.h"
#include "Responder.h"
#include "RtmpUrl.h"
#include "StatusEvent.h"
#include "amf/AmfValue.h"

#include <QList>
#include <QObject>
#include <memory>

namespace rtmp {

class ConnectionPrivate;
class SharedObject;
class Stream;

class Connection : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,          // never connected
        Opening,       // transport being opened (TCP/TLS connect, tunnel open)
        Handshaking,   // C0..C2 / S0..S2
        Connecting,    // connect command sent, waiting for its answer
        Connected,     // the application accepted us
        Closed,        // ended (failed, rejected, closed); a connection is not reused
    };
    Q_ENUM(State)

    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Settings are copied from ConnectionSettings::defaults() at construction.
    const ConnectionSettings &settings() const;
    void setSettings(const ConnectionSettings &settings);

    // The object that receives the server's calls; not owned. May be null
    // (every server call then raises asyncError).
    void setClient(ClientObject *client);
    ClientObject *client() const;

    // Starts connecting. `args` follow the command object in the connect
    // command (the app's connect record, ConnectInfo). An address that does
    // not parse ends in "NetConnection.Connect.Failed" on a later turn.
    void connect(const QString &url, const QList<amf::Value> &args = {});

    // Sends a call. With a responder the server is asked for an answer; a call
    // made while not connected is not sent, and its responder's onStatus gets
    // a "NetConnection.Call.Failed" info on a later turn.
    void call(const QString &name, const Responder &responder, const QList<amf::Value> &args = {});
    void call(const QString &name, const QList<amf::Value> &args = {}) { call(name, Responder{}, args); }

    // Closes the connection. An open connection raises
    // "NetConnection.Connect.Closed"; streams and shared objects end with it.
    void close();

    State state() const;
    bool isConnected() const { return state() == State::Connected; }
    // The address given to connect(), and what it parsed to.
    QString uri() const;
    const RtmpUrl &url() const;
    // The protocol that carries the connection ("rtmp", "rtmps", ...).
    QString protocol() const;
    // The object encoding agreed in the connect answer (0 or 3).
    int objectEncoding() const;
    // The info record of the connect answer (success or rejection).
    amf::Value connectInfo() const;

signals:
    void status(const rtmp::StatusEvent &event);
    // A server call of a name the client does not offer, or a broken message
    // that the connection survived; the text says which.
    void asyncError(const QString &text);
    void stateChanged(rtmp::Connection::State state);

private:
    friend class ConnectionPrivate;
    friend class SharedObject;
    friend class Stream;
    friend class StreamPrivate;
    std::unique_ptr<ConnectionPrivate> d;
};

QString stateName(Connection::State s);

} // namespace rtmp
