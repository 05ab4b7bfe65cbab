#pragma once
// A meeting endpoint wired to the test media server on loopback: virtual time,
// the address remap that points each position of the fallback order at the
// server's port for that transport (or at a closed port, to refuse it), a
// recording stand-in for the application object, and the trace lines and
// session events the endpoint produced.
#include "MediaServer.h"
#include "TraceCapture.h"
#include "clock/Clock.h"
#include "session/EndpointHost.h"
#include "session/FMSEndpoint.h"

#include <QSet>
#include <QTcpServer>
#include <QStringList>
#include <functional>
#include <memory>

class RecordingHost : public session::EndpointHost {
public:
    void announceApplicationEvent(const QString &type) override;
    void connectionFailed() override;

    // What reached the application, in order ("ExitApp", "connectionFailed").
    QStringList heard;
    // What the application does when it leaves the meeting (as on "ExitApp").
    std::function<void()> onLeave;
    // Endpoint events interleaved with the host's notices ("event:<type>:<data>").
    QStringList *journal = nullptr;
};

class EndpointRig {
public:
    EndpointRig();
    ~EndpointRig();

    // Positions of the fallback order that the server takes, as "rtmp 1935",
    // "rtmpt 80" ...; every other position leads to a closed port, or with
    // `silentOthers` to a port that takes the connection and never answers.
    void accept(const QSet<QString> &positions, bool silentOthers = false);

    static amf::Value properties(const QString &protocol, const QString &port, bool edge = false);
    // Builds the endpoint (replacing an earlier one) with fixed runtime facts
    // and its events recorded in `journal`.
    session::FMSEndpoint &make(const amf::Value &properties, const QString &meetingType = QStringLiteral("Standard"));
    // Makes the endpoints of make() and connectFirst(); a test may give a
    // subclass that watches its own operations.
    std::function<std::unique_ptr<session::FMSEndpoint>(session::EndpointHost *, const amf::Value &)> factory;

    // Lets the retry wait pass and waits (real time) until the attempt has
    // its answer. False when nothing answered in time.
    bool runAttempt();
    // Connects at the first position and waits until the server has the client.
    bool connectFirst(const QString &meetingType = QStringLiteral("Standard"));

    // The server sends the initial meeting data (user id "u-1") and the
    // endpoint has taken them. False when no answer came in time.
    bool deliverInitialData(const amf::Value &userList = amf::Value::list());

    // Attempted positions ("rtmp 1935"), from the endpoint's trace lines.
    QStringList attempts() const;
    // Status codes the endpoint handled, from its trace lines.
    QStringList statusCodes() const;
    // Whether any trace or log line contains `text`.
    bool logged(const QString &text) const;

    // The server side of the endpoint's (single) connection.
    mediaserver::ServerClient *serverClient() const;
    // Calls that reached the application by name, in order, with arguments.
    QList<std::pair<QString, QList<amf::Value>>> calls;
    QStringList callNames() const;

    TraceCapture trace;
    clk::VirtualClock clock;
    mediaserver::MediaServer server;
    mediaserver::ServerApplication *app = nullptr;
    mediaserver::ServerApplication *edgeApp = nullptr;
    RecordingHost host;
    QStringList journal;
    std::unique_ptr<session::FMSEndpoint> endpoint;
    int connects = 0; // connects the server accepted

private:
    quint16 m_closedPort = 0;
    QTcpServer m_silent;
};
