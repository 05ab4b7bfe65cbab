#pragma once
// The client of the tech-support chat application: a second RTMP connection,
// apart from the meeting's, to the support address the media server hands
// over. A back-office user id of 0 makes it a guest (the user being helped);
// any other id makes it a support technician, who on connecting asks the
// guest's meeting application, through a one-shot carrier (Ninja), to call
// "beginTechHelpSession" on the guest's client.
//
// Wire: the connect object holds "CU_ID" (technicians only) and "userName";
// this side calls "sendMessage" (the text escaped as a chat line's) and
// "sessionAccept" (a flag); the support application calls receiveMessage and
// receiveStatus (six status texts); typing status goes in the temporary
// shared object "ChatStatusLog", one slot per display name.
//
// Events of every TechHelp go through one class-wide dispatcher and carry
// only their type; a listener reads the news through chatLog() and
// currentChatStatus(). Received text is plain text; nothing here reads it as
// markup.
#include "rtmp/ClientObject.h"
#include "session/EventDispatcher.h"
#include "session/techhelp/SupportAddressRule.h"
#include "clock/Clock.h"

#include <QObject>
#include <QPointer>

namespace rtmp {
class Connection;
class SharedObject;
struct StatusEvent;
struct SyncChange;
} // namespace rtmp

namespace session {

class Ninja;

class TechHelp : public QObject, public rtmp::ClientObject {
    Q_OBJECT
public:
    static inline const QString CHAT_STATUS_CHANGE = QStringLiteral("chatStatusChange");
    static inline const QString CONNECTION_ACCEPTED = QStringLiteral("connectionAccepted");
    static inline const QString CONNECTION_CLOSED = QStringLiteral("connectionClosed");
    static inline const QString CONNECTION_FAILED = QStringLiteral("connectionFailed");
    static inline const QString CONNECTION_REJECTED = QStringLiteral("connectionRejected");
    static inline const QString GUEST_DISCONNECTED = QStringLiteral("guestDisconnected");
    static inline const QString HELP_REQUEST_ACCEPTED = QStringLiteral("helpRequestAccepted");
    static inline const QString HELP_REQUEST_DENIED = QStringLiteral("helpRequestDenied");
    static inline const QString HELP_REQUEST_MISSED = QStringLiteral("helpRequestMissed");
    static inline const QString HELP_REQUEST_NO_USER = QStringLiteral("helpRequestNoUser");
    static inline const QString MESSAGE_RECEIVED = QStringLiteral("messageReceived");
    static inline const QString TECH_DISCONNECTED = QStringLiteral("techDisconnected");

    static constexpr int kTypingIntervalMs = 3000;
    // The log keeps its newest lines up to this many characters (older
    // whole lines are dropped), so a flood of huge messages stays bounded.
    static constexpr qsizetype kMaxLogChars = 4 << 20;

    enum class State {
        Idle,       // not connected yet, or the address was refused
        Connecting, // the connect is on its way
        Connected,  // the support application accepted us
        Closed,     // failed, rejected or closed; connect() may try again
    };
    Q_ENUM(State)

    // Stores the fields and connects at once. `rule` says which addresses
    // the support connection may use (the meeting's rules; none: any
    // media-server address).
    TechHelp(const QString &fmsPath, const QString &userName, const QString &guestUserID, qint32 corvaneUserID = 0,
             const QString &guestFMSPath = {}, SupportAddressRule rule = {}, QObject *parent = nullptr);
    ~TechHelp() override;

    QString fmsPath() const { return s_FMSPath; }
    void setFmsPath(const QString &v) { s_FMSPath = v; }
    QString userName() const { return s_UserName; }
    void setUserName(const QString &v) { s_UserName = v; }
    QString guestUserID() const { return s_GuestID; }
    void setGuestUserID(const QString &v) { s_GuestID = v; }
    qint32 corvaneUserID() const { return n_CorvaneID; }
    void setCorvaneUserID(qint32 v) { n_CorvaneID = v; }
    QString guestFMSPath() const { return s_GuestFMSPath; }
    void setGuestFMSPath(const QString &v) { s_GuestFMSPath = v; }
    QString timeMask() const { return s_TimeMask; }
    void setTimeMask(const QString &v) { s_TimeMask = v; }
    bool isTech() const { return n_CorvaneID != 0; }

    State state() const { return m_state; }
    bool isConnected() const;
    QString chatLog() const { return s_ChatLog; }
    // The newest line of the log (the text after its last line end).
    QString newestLine() const;
    QString currentChatStatus() const { return s_CurrChatStatus; }
    bool isTyping() const { return b_IsTyping; }
    void setIsTyping(bool typing);
    // The own slot's value as it stands ("" before anything was typed).
    QString ownStatus() const;

    void connect();
    void disconnect();
    void sendMessage(const QString &text);
    void sendHelpRequestResponse(bool accept);
    // Stops listening to the connection and closes the status object; the
    // connection itself stays open.
    void close();

    // The class-wide dispatcher: listeners added on the class or on any
    // instance hear the events of every instance.
    static EventDispatcher &eventDispatcher();
    // The instance whose event is being dispatched (null between events), so
    // that a listener on the class can tell its own connection's news.
    static const TechHelp *announcing();
    void addEventListener(const QString &type, const QObject *context, EventDispatcher::Listener listener)
    {
        eventDispatcher().addEventListener(type, context, std::move(listener));
    }
    void removeEventListener(const QString &type, const QObject *context) { eventDispatcher().removeEventListener(type, context); }
    void dispatchEvent(const SessionEvent &e) { eventDispatcher().dispatchEvent(e); }
    bool hasEventListener(const QString &type) const { return eventDispatcher().hasEventListener(type); }
    bool willTrigger(const QString &type) const { return hasEventListener(type); }

    // The support application's calls (the connection's client object).
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override;
    void receiveMessage(const QString &text);
    void receiveStatus(const QString &text);

    // The status texts of receiveStatus and the events they announce.
    static QString eventForStatus(const QString &text);

private:
    void setState(State s);
    void announce(const QString &type);
    void onStatus(const rtmp::StatusEvent &e);
    void onSync(const QList<rtmp::SyncChange> &changes);
    void writeOwnSlot();
    void sendHelpRequest();
    void dropConnection();

    rtmp::Connection *nc_ClientConn = nullptr;
    rtmp::SharedObject *so_UserStatusLog = nullptr;
    QString s_FMSPath;
    QString s_GuestFMSPath;
    qint32 n_CorvaneID = 0;
    QString s_GuestID;
    QString s_UserName;
    QString s_ChatLog;
    QString s_TimeMask = QStringLiteral("L:NN A");
    QString s_CurrChatStatus;
    bool b_IsTyping = false;
    bool b_HasEnteredText = false;
    clk::Timer _ChatStatusInterval;
    SupportAddressRule m_rule;
    State m_state = State::Idle;
    QPointer<Ninja> m_carrier;
};

} // namespace session
