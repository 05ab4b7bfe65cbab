// The endpoint's calls to the server, the keep-alive, and the server calls
// that only write a trace line or answer the bandwidth check.
#include "session/FMSEndpoint.h"

#include "rtmp/Connection.h"
#include "session/SessionText.h"

using namespace session;

namespace {
// The limit is inclusive: callFMServer passes on a list of ten arguments and refuses one of
// eleven.
constexpr int kMaxCallArguments = 10;
// keepAliveStep sends this name and callFMServer compares against it, so both must use the one
// constant or every keep-alive would write a trace line.
const QString kStillHere = QStringLiteral("stillHere");
} // namespace

// Returns nothing to tell a sent call from a dropped one. When the list is too long or there is no
// connection, the answer handler is not called from here, so a caller must not count on an answer.
void FMSEndpoint::callFMServer(const QString &name, const std::optional<AnswerHandler> &answer,
                               const QList<amf::Value> &args)
{
    // Only the first argument is traced. value(0) yields a default value for an empty list, where
    // at(0) would be out of range.
    if (name != kStillHere)
        trace(QStringLiteral("FMSEndpoint public callFMServer: ") + name + QStringLiteral(" args: ")
              + traceText(args.value(0)));
    // Tested before the connection, so an overlong call is reported even while offline.
    if (args.size() > kMaxCallArguments) {
        trace(QStringLiteral("Error: Unsupported number of arguments for nc_Connect.call()"));
        return;
    }
    if (!connected())
        return;
    // A missing handler becomes an empty AnswerHandler, so the connection gets a handler object in
    // both cases.
    m_connection->call(name, answer.value_or(AnswerHandler{}), args);
}

void FMSEndpoint::startKeepAlive()
{
    // A second start while the timer runs changes nothing, and a released endpoint does not start
    // it again.
    if (m_keepAlive.isActive() || m_state == State::Released)
        return;
    m_keepAlive = clk::Clock::instance().repeating(kKeepAliveMs, [this] { keepAliveStep(); }, this);
}

// callFMServer tests the connection at each step, so a tick while disconnected sends nothing and
// the timer needs no stopping for that.
void FMSEndpoint::keepAliveStep()
{
    callFMServer(kStillHere);
}

void FMSEndpoint::onFault(const QString &error)
{
    Q_UNUSED(error);
    trace(QStringLiteral("FMSEndpoint public onFault"));
}

// The zero travels back through the result pointer of invoke; the arguments play no part in it.
amf::Value FMSEndpoint::onBWCheck(const QList<amf::Value> &)
{
    return amf::Value(0);
}

void FMSEndpoint::onBWDone(const QList<amf::Value> &args)
{
    // first() needs a non-empty list, and the server may send this call without a figure.
    if (!args.isEmpty())
        trace(QStringLiteral("bandwidth = ") + args.first().toString() + QStringLiteral(" Kbps."));
}

// The empty body still matters: the name is in the call table, so invoke finds it and returns true
// instead of reporting an unknown call.
void FMSEndpoint::receiveVTL3EarlyWarning(const amf::Value &) {}

// Calls of no use to this client: a trace line naming the call, nothing else.
void FMSEndpoint::acceptUser(const amf::Value &) { trace(QStringLiteral("FMSEndpoint acceptUser")); }
void FMSEndpoint::enterMeetingPassword(const amf::Value &) { trace(QStringLiteral("FMSEndpoint enterMeetingPassword")); }
void FMSEndpoint::close() { trace(QStringLiteral("FMSEndpoint close")); }
void FMSEndpoint::receiveCompShare(const amf::Value &, const amf::Value &) { trace(QStringLiteral("FMSEndpoint receiveCompShare")); }
void FMSEndpoint::receiveAudioVolume(const amf::Value &) { trace(QStringLiteral("FMSEndpoint receiveAudioVolume")); }
void FMSEndpoint::forceVTLStop(const amf::Value &) { trace(QStringLiteral("FMSEndpoint forceVTLStop")); }
void FMSEndpoint::forceVTLPause(const amf::Value &) { trace(QStringLiteral("FMSEndpoint forceVTLPause")); }
void FMSEndpoint::receiveRawSteno(const amf::Value &) { trace(QStringLiteral("FMSEndpoint receiveRawSteno")); }
void FMSEndpoint::receiveB64Steno(const amf::Value &) { trace(QStringLiteral("FMSEndpoint receiveB64Steno")); }
void FMSEndpoint::updateSteno(const amf::Value &) { trace(QStringLiteral("FMSEndpoint updateSteno")); }
void FMSEndpoint::updateStenoChar(const amf::Value &) { trace(QStringLiteral("FMSEndpoint updateStenoChar")); }

