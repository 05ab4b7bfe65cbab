/*
 * Runs one tech-support chat: it checks the address, connects, keeps the log and shares a typing
 * status. Connection results arrive in onStatus(), server calls in invoke() and the other side's
 * typing status in onSync(); each is turned into an event through announce(). On success a
 * technician's side also sends a Ninja to the guest's meeting application, asking it to begin the
 * session. Listeners may delete this object during an event, so code that goes on after announce()
 * checks a QPointer first.
 */
#include "TechHelp.h"

#include "Ninja.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"
#include "session/ChatLineFormat.h"
#include "session/SessionText.h"
#include "shell/services/DateUtils.h"

#include <QMetaEnum>

namespace session {

namespace {
const QString kStatusLog = QStringLiteral("ChatStatusLog");

struct StatusText {
    const char *text;
    // A reference, so the table points at the event name constants instead of copying them.
    const QString &event;
};
} // namespace

TechHelp::TechHelp(const QString &fmsPath, const QString &userName, const QString &guestUserID, qint32 corvaneUserID,
                   const QString &guestFMSPath, SupportAddressRule rule, QObject *parent)
    : QObject(parent),
      s_FMSPath(fmsPath),
      s_GuestFMSPath(guestFMSPath),
      n_CorvaneID(corvaneUserID),
      s_GuestID(guestUserID),
      s_UserName(userName),
      m_rule(std::move(rule))
{
    // Connecting starts during construction, so every member the address check and the connect
    // call read must be initialised above.
    connect();
}

TechHelp::~TechHelp()
{
    _ChatStatusInterval.stop();
    dropConnection();
}

EventDispatcher &TechHelp::eventDispatcher()
{
    // Shared by all instances and never deleted, so it stays usable during static destruction at
    // exit.
    static EventDispatcher *dispatcher = new EventDispatcher;
    return *dispatcher;
}

bool TechHelp::isConnected() const
{
    return nc_ClientConn && nc_ClientConn->isConnected();
}

QString TechHelp::newestLine() const
{
    // With no line break lastIndexOf() gives -1, so the whole log is returned.
    return s_ChatLog.mid(s_ChatLog.lastIndexOf(u'\n') + 1);
}

void TechHelp::setState(State s)
{
    if (m_state == s)
        return;
    trace(QStringLiteral("TechHelp state %1 -> %2")
              .arg(QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(m_state))),
                   QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(s)))));
    m_state = s;
}

namespace {
const TechHelp *s_announcing = nullptr;
} // namespace

const TechHelp *TechHelp::announcing()
{
    return s_announcing;
}

void TechHelp::announce(const QString &type)
{
    // Saved and put back because a listener may trigger another announcement. The last step writes
    // only a static, so it still works when a listener has deleted this object.
    const TechHelp *outer = s_announcing;
    s_announcing = this;
    dispatchEvent(SessionEvent(type));
    s_announcing = outer;
}

void TechHelp::connect()
{
    // A closed or failed chat may be connected again; one that is open or still connecting is left
    // alone.
    if (isConnected() || m_state == State::Connecting)
        return;
    if (const QString refused = m_rule.check(s_FMSPath); !refused.isEmpty()) {
        // Announced on a later turn, as a connection that fails to open is.
        trace(QStringLiteral("TechHelp support address refused: ") + refused);
        setState(State::Closed);
        // The object may be gone by the time the deferred call runs.
        QPointer<TechHelp> self(this);
        clk::Clock::instance().defer([self] {
            if (self)
                self->announce(CONNECTION_FAILED);
        }, this);
        return;
    }
    amf::Value info = amf::Value::record();
    // Only the technician's side identifies itself with CU_ID; both sides send userName.
    if (isTech())
        info.set(QStringLiteral("CU_ID"), amf::Value(int(n_CorvaneID)));
    info.set(QStringLiteral("userName"), s_UserName);
    // Clears what an earlier attempt left, so there is at most one connection and one status log.
    dropConnection();
    nc_ClientConn = new rtmp::Connection(this);
    QObject::connect(nc_ClientConn, &rtmp::Connection::status, this, &TechHelp::onStatus);
    QObject::connect(nc_ClientConn, &rtmp::Connection::asyncError, this,
                     [](const QString &text) { trace(QStringLiteral("--connectionFaultHandler-- ") + text); });
    nc_ClientConn->setClient(this);
    // Set before connect(), so a result arriving during that call is not overwritten.
    setState(State::Connecting);
    nc_ClientConn->connect(s_FMSPath, {info});
}

void TechHelp::dropConnection()
{
    // The shared object goes before the connection it is attached to. Signals are cut before each
    // close(), so tearing down announces nothing.
    if (so_UserStatusLog) {
        QObject::disconnect(so_UserStatusLog, nullptr, this, nullptr);
        so_UserStatusLog->close();
        delete so_UserStatusLog;
        so_UserStatusLog = nullptr;
    }
    if (nc_ClientConn) {
        QObject::disconnect(nc_ClientConn, nullptr, this, nullptr);
        nc_ClientConn->setClient(nullptr);
        nc_ClientConn->close();
        nc_ClientConn->deleteLater();
        nc_ClientConn = nullptr;
    }
}

void TechHelp::onStatus(const rtmp::StatusEvent &e)
{
    const QString code = e.code();
    if (code == QLatin1String(rtmp::code::ConnectSuccess)) {
        setState(State::Connected);
        // The request is sent before the event, so a listener that ends the chat can't prevent it.
        if (isTech())
            sendHelpRequest();
        QPointer<TechHelp> self(this);
        announce(CONNECTION_ACCEPTED);
        // A listener may have deleted this object or disconnected; the status log needs a live
        // connection.
        if (!self || !isConnected())
            return;
        so_UserStatusLog = new rtmp::SharedObject(kStatusLog, false, this);
        QObject::connect(so_UserStatusLog, &rtmp::SharedObject::sync, this, &TechHelp::onSync);
        so_UserStatusLog->connect(nc_ClientConn);
    } else if (code == QLatin1String(rtmp::code::ConnectFailed)) {
        setState(State::Closed);
        announce(CONNECTION_FAILED);
    } else if (code == QLatin1String(rtmp::code::ConnectRejected)) {
        setState(State::Closed);
        announce(CONNECTION_REJECTED);
    } else if (code == QLatin1String(rtmp::code::ConnectClosed)) {
        setState(State::Closed);
        // Nothing is left to write the typing status into.
        _ChatStatusInterval.stop();
        announce(CONNECTION_CLOSED);
    }
}

void TechHelp::disconnect()
{
    // Signals stay attached here, so the resulting close status still reaches onStatus() and is
    // announced.
    if (isConnected())
        nc_ClientConn->close();
}

void TechHelp::close()
{
    // Unlike disconnect(), this silences the chat: later connection results and status changes are
    // no longer heard. The connection object itself is released in dropConnection().
    if (nc_ClientConn)
        QObject::disconnect(nc_ClientConn, nullptr, this, nullptr);
    if (so_UserStatusLog) {
        QObject::disconnect(so_UserStatusLog, nullptr, this, nullptr);
        so_UserStatusLog->close();
    }
    _ChatStatusInterval.stop();
}

void TechHelp::sendMessage(const QString &text)
{
    if (!isConnected() || text.isEmpty())
        return;
    // Empties the own typing status and stops its timer, so the other side doesn't go on seeing
    // "is typing..." once the message is out.
    setIsTyping(false);
    nc_ClientConn->call(QStringLiteral("sendMessage"), {escapeChatText(text)});
}

void TechHelp::sendHelpRequestResponse(bool accept)
{
    if (isConnected())
        nc_ClientConn->call(QStringLiteral("sessionAccept"), {amf::Value(accept)});
}

void TechHelp::sendHelpRequest()
{
    // A carrier works once, so each request gets a new one, and an earlier one that is still open
    // is closed first.
    if (m_carrier)
        m_carrier->sayonara();
    m_carrier = new Ninja(s_GuestFMSPath, this);
    // The carrier connects to the guest's meeting application, while the address of this chat
    // travels as an argument together with the technician's name.
    m_carrier->execute(QStringLiteral("remoteFunction"),
                       {amf::Value::list({s_GuestID}), QStringLiteral("beginTechHelpSession"),
                        amf::Value::list({s_FMSPath, s_UserName})});
}

bool TechHelp::invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result)
{
    Q_UNUSED(result);
    if (name == u"receiveMessage") {
        // A missing or non-string argument becomes empty text, which still adds a time-stamped
        // line to the log.
        receiveMessage(args.value(0).isString() ? args.value(0).toString() : QString());
        return true;
    }
    if (name == u"receiveStatus") {
        receiveStatus(args.value(0).isString() ? args.value(0).toString() : QString());
        return true;
    }
    return false;
}

void TechHelp::receiveMessage(const QString &text)
{
    if (!s_ChatLog.isEmpty())
        s_ChatLog += u'\n';
    s_ChatLog += u'(' + shell::DateUtils::format(shell::DateUtils::now(), s_TimeMask) + QStringLiteral(") ") + text;
    // With a limit of 10 and a log of 15 characters, the search starts at index 5; a break at 7
    // removes 8 characters and leaves 7. If no break follows index 5, everything up to the last
    // break goes. A single overlong line has no break, so -1 + 1 removes nothing.
    if (s_ChatLog.size() > kMaxLogChars) {
        // Whole lines go, oldest first; the newest line always stays.
        const qsizetype cut = s_ChatLog.indexOf(u'\n', s_ChatLog.size() - kMaxLogChars);
        const qsizetype newest = s_ChatLog.lastIndexOf(u'\n');
        s_ChatLog.remove(0, (cut < 0 ? newest : cut) + 1);
    }
    announce(MESSAGE_RECEIVED);
}

QString TechHelp::eventForStatus(const QString &text)
{
    static const StatusText table[] = {
        {"Guest has disconnected.", GUEST_DISCONNECTED}, {"Accepted.", HELP_REQUEST_ACCEPTED},
        {"Denied.", HELP_REQUEST_DENIED},                {"Timed out.", HELP_REQUEST_MISSED},
        {"Client not found.", HELP_REQUEST_NO_USER},     {"Tech has disconnected.", TECH_DISCONNECTED},
    };
    for (const StatusText &s : table) {
        // The whole text must match, including case and full stop: "Accepted." is found,
        // "accepted" is not.
        if (text == QLatin1String(s.text))
            return s.event;
    }
    return {};
}

void TechHelp::receiveStatus(const QString &text)
{
    // Unknown texts produce no event.
    if (const QString type = eventForStatus(text); !type.isEmpty())
        announce(type);
}

QString TechHelp::ownStatus() const
{
    // Tested first because both flags are set while typing.
    if (b_IsTyping)
        return s_UserName + QStringLiteral(" is typing...");
    if (b_HasEnteredText)
        return s_UserName + QStringLiteral(" has entered text...");
    return {};
}

void TechHelp::setIsTyping(bool typing)
{
    // Three states exist: both flags set (typing), only b_HasEnteredText (paused) and none.
    // Calling with true while typing writes nothing and just restarts the interval; from the
    // paused state either argument causes a write.
    if (typing != b_IsTyping || typing != b_HasEnteredText) {
        b_IsTyping = b_HasEnteredText = typing;
        writeOwnSlot();
    }
    _ChatStatusInterval.stop();
    if (b_IsTyping) {
        _ChatStatusInterval = clk::Clock::instance().repeating(kTypingIntervalMs, [this] {
            // Only this flag drops, so after a pause "Ann is typing..." becomes "Ann has entered
            // text...".
            b_IsTyping = false;
            writeOwnSlot();
        }, this);
    }
}

void TechHelp::writeOwnSlot()
{
    // The slot is keyed by user name, and onSync() uses the same name to skip the own entry. Until
    // the log is connected, a change stays in the flags and is not sent.
    if (so_UserStatusLog && so_UserStatusLog->isConnected())
        so_UserStatusLog->setProperty(s_UserName, ownStatus());
}

void TechHelp::onSync(const QList<rtmp::SyncChange> &changes)
{
    for (const rtmp::SyncChange &c : changes) {
        // The log is tested on each pass because a listener may have dropped it during the
        // previous event.
        if (c.code != rtmp::SyncChange::Code::Change || c.name == s_UserName || !so_UserStatusLog)
            continue;
        const amf::Value v = so_UserStatusLog->property(c.name);
        // A value that is not a string clears the displayed status.
        s_CurrChatStatus = v.isString() ? v.toString() : QString();
        QPointer<TechHelp> self(this);
        announce(CHAT_STATUS_CHANGE);
        // After deletion no member may be touched, so the rest of the changes is abandoned.
        if (!self)
            return;
    }
}

} // namespace session
