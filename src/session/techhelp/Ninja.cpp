/*
 * Opens a connection, makes one remote call and closes again after a delay. execute() stores the
 * command and starts connecting; connectionStatus() sends the call on success and starts the timer
 * that ends in sayonara(). The state moves from Idle through Connecting and Ready to Done and is
 * not set back to Idle, so an object serves one execute(). The connection also uses it as client
 * object, where offers() and invoke() answer from one set of names.
 */
#include "Ninja.h"

#include "rtmp/Connection.h"
#include "session/SessionText.h"

#include <QSet>

namespace session {

namespace {
// The calls a meeting application makes to a participant; a carrier takes
// them and does nothing.
const QSet<QString> &ignoredCalls()
{
    // Read by both offers() and invoke(), so a name added here is at once offered and accepted.
    static const QSet<QString> names{
        "updateMessages",  "deleteUser",          "receiveInitMeetVars",    "receiveServerMessage", "receiveUpdateMeetingState",
        "receiveUpdateUser", "singleUpdate",      "bulkSingleUpdate",       "changeDuplicateUserName", "clearChatHistory",
        "clearAlertHistory", "receiveUserList",   "receiveMeetingInfo",     "fileReadyToDownload",  "fileDeleted",
        "receiveRecentGuestLog", "receiveGuestMessageID", "setKickBool",    "receiveLegStatus",     "playFMGStream",
        "updateSteno",     "clearAllSteno",       "close",                  "onBWDone",
    };
    return names;
}
} // namespace

Ninja::Ninja(const QString &address, QObject *parent) : QObject(parent), m_address(address) {}

Ninja::~Ninja()
{
    sayonara();
}

amf::Value Ninja::connectObject() const
{
    return amf::Value::record({{"MeetID", m_address.mid(m_address.lastIndexOf(u'/') + 1)},
                               {"CarrierOnly", true},
                               {"IsHost", true},
                               {"invisible", true}});
}

void Ninja::setHandlers(std::function<void(const amf::Value &)> onResult, std::function<void(const amf::Value &)> onStatus)
{
    m_responder = rtmp::Responder{std::move(onResult), std::move(onStatus)};
}

void Ninja::execute(const QString &command, const QList<amf::Value> &args)
{
    // A second call is ignored, also after the carrier is done; a new request needs a new object.
    if (command.isEmpty() || m_state != State::Idle)
        return;
    m_command = command;
    m_args = args;
    m_connection = new rtmp::Connection(this);
    connect(m_connection, &rtmp::Connection::status, this, &Ninja::connectionStatus);
    m_connection->setClient(this);
    // Set before connect() so that a status arriving during that call is not overwritten by
    // Connecting.
    m_state = State::Connecting;
    m_connection->connect(m_address, {connectObject()});
}

void Ninja::connectionStatus(const rtmp::StatusEvent &e)
{
    // Any other code, such as a close, changes nothing here.
    if (e.code() != QLatin1String(rtmp::code::ConnectSuccess)) {
        // A failed or refused carrier makes no call and stays idle.
        if (e.code() == QLatin1String(rtmp::code::ConnectFailed) || e.code() == QLatin1String(rtmp::code::ConnectRejected))
            m_state = State::Done;
        return;
    }
    m_ready = true;
    m_state = State::Ready;
    if (!m_args.isEmpty()) {
        QStringList parts;
        for (const amf::Value &a : std::as_const(m_args))
            parts << traceText(a);
        trace(QStringLiteral("calling ") + m_command + u',' + parts.join(u','));
    }
    // Handlers must be set before the connection succeeds, because the responder is read at this
    // moment.
    m_connection->call(m_command, m_responder.value_or(rtmp::Responder{}), m_args);
    m_closeDelay = clk::Clock::instance().singleShot(kCloseDelayMs, [this] { sayonara(); }, this);
}

void Ninja::sendChat(const QString &text)
{
    if (m_connection && m_connection->isConnected())
        m_connection->call(QStringLiteral("sendChat"), {amf::Value::list({"_ALL_"}), text});
}

void Ninja::hostMessage(const QString &text, int number)
{
    if (m_connection && m_connection->isConnected())
        m_connection->call(QStringLiteral("alertHost"), {text, amf::Value(number)});
}

void Ninja::sayonara()
{
    // Stopped first so that the timer can't fire after an early close. A repeated call ends at the
    // null check below, which lets the timer, the owner and the destructor all call this.
    m_closeDelay.stop();
    if (!m_connection)
        return;
    // Signals are cut before close() so that the closing status doesn't come back into
    // connectionStatus().
    disconnect(m_connection, nullptr, this, nullptr);
    m_connection->setClient(nullptr);
    m_connection->close();
    // Deferred deletion keeps the connection alive if this runs inside one of its own signals.
    m_connection->deleteLater();
    m_connection = nullptr;
    m_ready = false;
    m_state = State::Done;
}

void Ninja::onStatus(const amf::Value &info)
{
    trace(QStringLiteral("- onStatus() -"));
    for (const auto &m : info.members())
        trace(m.first + QStringLiteral(": ") + traceText(m.second));
}

bool Ninja::offers(const QString &name) const
{
    return ignoredCalls().contains(name);
}

bool Ninja::invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result)
{
    Q_UNUSED(args);
    Q_UNUSED(result);
    // True means the call was taken; arguments are ignored and the result is left untouched.
    return ignoredCalls().contains(name);
}

} // namespace session
