/*
 * Drives an endpoint from its first connect to its release. connect starts tryConnection, which
 * picks an address and sets a timer; connectToFMS then opens the connection, and connectHandler
 * acts on its status. A failed attempt leads back to tryConnection until the order runs out, while
 * a rejection or close ends in shutdownAllListeners. Host callbacks and listeners run
 * synchronously and may delete the endpoint, so code that goes on after a host call first checks
 * that it still exists.
 */
#include "session/FMSEndpoint.h"

#include "device/KeepAwake.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"
#include "session/ConnectInfo.h"
#include "session/EndpointHost.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"

#include <QMetaEnum>

using namespace session;

QString stateName(FMSEndpoint::State s)
{
    return QString::fromLatin1(QMetaEnum::fromType<FMSEndpoint::State>().valueToKey(int(s)));
}

FMSEndpoint::FMSEndpoint(EndpointHost *host, amf::Value meetingProperties, QObject *parent)
    : EventDispatcher(parent), m_host(host), m_properties(std::move(meetingProperties)), m_facts(RuntimeFacts::current())
{
}

FMSEndpoint::~FMSEndpoint()
{
    // A dropped endpoint never connects, publishes or announces anything.
    cancelAttempts();
    dropConnection();
}

void FMSEndpoint::setState(State s)
{
    if (m_state == s)
        return;
    trace(QStringLiteral("FMSEndpoint state %1 -> %2").arg(stateName(m_state), stateName(s)));
    m_state = s;
}

bool FMSEndpoint::connected() const
{
    return m_connection && m_connection->isConnected();
}

void FMSEndpoint::setKeepAwake(bool on)
{
    dev::KeepAwake::instance().setKeepAwake(on);
}

bool FMSEndpoint::announce(const QString &type)
{
    if (!m_host)
        return true;
    // The weak pointer turns null if the host deletes the endpoint during the call. Callers must
    // return at once on false, without touching a member.
    QPointer<FMSEndpoint> self(this);
    m_host->announceApplicationEvent(type);
    return !self.isNull();
}

void FMSEndpoint::connect()
{
    trace(QStringLiteral("FMSEndpoint public connect"));
    if (m_state != State::Built) {
        trace(QStringLiteral("FMSEndpoint connect ignored in state %1").arg(stateName(m_state)));
        return;
    }
    setKeepAwake(true);
    m_closedByUser = false;
    b_IntentionalDisconnect = false;
    m_incomingStreams = {};
    setState(State::Trying);
    tryConnection();
}

void FMSEndpoint::tryConnection()
{
    PathContext ctx{m_properties, m_requireEncryption, m_facts.isIOS, canHost, meetingID};
    m_path = buildConnectionPath(ctx, m_attemptCounter);
    if (m_path.failed) {
        connectionExhausted();
        return;
    }
    // buildConnectionPath has already advanced the counter, so 1 means position 0 is in use and
    // gets the 500 ms wait. If position 0 was skipped, the counter is at least 2 and even the
    // first attempt waits just 1 ms.
    const int wait = m_attemptCounter == 1 ? kFirstRetryWaitMs : kRetryWaitMs;
    m_retryWait = clk::Clock::instance().singleShot(wait, [this] { connectToFMS(); }, this);
    m_attemptTimers.push_back(clk::Clock::instance().singleShot(kAttemptTimeoutMs, [this] { timeoutConnection(); }, this));
}

void FMSEndpoint::connectionExhausted()
{
    // Every address failed: the user is told and the meeting is left instead
    // of the join splash staying up in silence. Nothing of this endpoint runs
    // on: no timer, no connection, and the device may idle again.
    trace(QStringLiteral("FMSEndpoint every media-server address failed"));
    setState(State::Exhausted);
    cancelAttempts();
    dropConnection();
    setKeepAwake(false);
    QPointer<FMSEndpoint> self(this);
    if (m_host)
        m_host->connectionFailed();
    if (self)
        raise(MeetingEvent(MeetingEvent::ERROR_CONNECTION_FAILED));
}

void FMSEndpoint::connectToFMS()
{
    m_retryWait.stop();
    // Built when the attempt starts, so a field changed during the wait is still sent.
    amf::Value info = ConnectInfo::build(*this, m_path, m_facts);
    m_transcript = isDeposition();
    dropConnection();

    auto *nc = new rtmp::Connection(this);
    QObject::connect(nc, &rtmp::Connection::status, this, [this, nc](const rtmp::StatusEvent &e) {
        // Ignores a status from a connection that has since been replaced or dropped.
        if (nc == m_connection)
            connectHandler(e);
    });
    QObject::connect(nc, &rtmp::Connection::asyncError, this, [this, nc](const QString &text) {
        if (nc == m_connection)
            onFault(text);
    });
    nc->setClient(this);
    // Set before nc->connect, since a status raised during that call would otherwise fail the test
    // in the handlers above.
    m_connection = nc;
    trace(QStringLiteral("FMSEndpoint initiating outbound connection to: ") + m_path.address);
    nc->connect(m_path.address, {info});
}

void FMSEndpoint::connectHandler(const rtmp::StatusEvent &status)
{
    const QString code = status.code();
    trace(QStringLiteral("FMSEndpoint public connectHandler event.info.code: ") + code);
    if (m_state == State::Released)
        return;
    if (code == QLatin1String(rtmp::code::ConnectSuccess)) {
        b_UserHasConnected = true;
        setState(State::Connected);
    } else if (code == QLatin1String(rtmp::code::ConnectFailed)) {
        if (!status.description().isEmpty())
            trace(QStringLiteral("FMSEndpoint attempt at %1 failed: %2").arg(m_path.address, status.description()));
        // A failure moves on to the next address only while attempts are running, not after a
        // successful connect or once the user has left. tryConnection just sets timers, so the
        // failed connection is replaced later and not inside its own signal.
        if (m_state == State::Trying && !m_closedByUser)
            tryConnection();
    } else if (code == QLatin1String(rtmp::code::ConnectRejected)) {
        const QString text = rejectionText(b_IntentionalDisconnect, s_DisconnectMsg, status.application());
        if (!announce(QStringLiteral("ExitApp")))
            return;
        raise(MeetingEvent(MeetingEvent::ERROR_CONNECTION_REJECTED, text));
        shutdownAllListeners();
    } else if (code == QLatin1String(rtmp::code::ConnectClosed)) {
        // When the user left on purpose, neither ExitApp nor an error is raised; only the clean-up
        // runs.
        if (!m_closedByUser) {
            if (!announce(QStringLiteral("ExitApp")))
                return;
            const QString text = terminationText(b_IntentionalDisconnect, s_DisconnectMsg);
            raise(MeetingEvent(MeetingEvent::ERROR_CONNECTION_TERMINATED, text));
        }
        shutdownAllListeners();
    }
}

void FMSEndpoint::timeoutConnection()
{
    if (!m_attemptTimers.empty()) {
        m_attemptTimers.back().stop();
        m_attemptTimers.pop_back();
    }
    // Lets the device idle again if no connect has succeeded. It does not move to the next
    // address; that follows from a ConnectFailed status.
    if (!b_UserHasConnected)
        setKeepAwake(false);
}

bool FMSEndpoint::disconnect()
{
    trace(QStringLiteral("FMSEndpoint public disconnect"));
    setKeepAwake(false);
    // Whatever happens below, no attempt of this endpoint goes on.
    m_closedByUser = true;
    cancelAttempts();
    // Returns true only when an open connection was closed. An endpoint still in Built keeps that
    // state, so a later connect is accepted.
    if (!connected()) {
        if (m_connection) {
            trace(QStringLiteral("FMSEndpoint aborting the attempt still opening"));
            dropConnection();
        }
        if (m_state != State::Built)
            setState(State::Released);
        return false;
    }
    // The user's own streams are stopped while the connection is still open, before their devices
    // are let go.
    if (hasMic) {
        stopAudioStream();
        userMicrophone = nullptr;
        hasMic = false;
    }
    if (hasVideo) {
        stopVideoStream();
        userCamera = nullptr;
        hasVideo = false;
    }
    if (m_connection)
        m_connection->close();
    shutdownAllListeners();
    return true;
}

void FMSEndpoint::shutdownAllListeners()
{
    m_keepAlive.stop();
    if (m_flvPos)
        m_flvPos->close();
    closeBridgeStream();
    if (!m_attemptTimers.empty()) {
        m_attemptTimers.back().stop();
        m_attemptTimers.pop_back();
    }
    dropConnection();
    setState(State::Released);
}

void FMSEndpoint::cancelAttempts()
{
    m_retryWait.stop();
    m_attemptTimers.clear();
}

void FMSEndpoint::dropConnection()
{
    if (!m_connection)
        return;
    rtmp::Connection *nc = m_connection;
    // Cleared first, so a nested call returns at once and the handlers no longer recognise this
    // connection.
    m_connection = nullptr;
    dropStreams();
    // Disconnected before close, so that closing it here does not reach connectHandler and get
    // reported as a lost meeting.
    QObject::disconnect(nc, nullptr, this, nullptr);
    nc->setClient(nullptr);
    nc->close();
    // Deletion is deferred because this can run inside a signal of that same connection, as when
    // connectHandler shuts down.
    nc->deleteLater();
}

