#pragma once
// A one-shot carrier connection to a meeting application: it connects as an
// invisible host carrier, makes one call, and closes itself 2000 ms after the
// call. A support technician's client uses it to ask the guest's meeting
// application to begin a help session on the guest's client.
//
// Connect object: "MeetID" (the text after the address's last "/"),
// "CarrierOnly", "IsHost" and "invisible", all true. As the connection's
// client object it takes the calls the media server makes to a meeting
// participant and does nothing with them.
#include "amf/AmfValue.h"
#include "clock/Clock.h"
#include "rtmp/ClientObject.h"
#include "rtmp/Responder.h"

#include <QObject>
#include <optional>

namespace rtmp {
class Connection;
struct StatusEvent;
} // namespace rtmp

namespace session {

class Ninja : public QObject, public rtmp::ClientObject {
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 2000;

    enum class State { Idle, Connecting, Ready, Done };
    Q_ENUM(State)

    explicit Ninja(const QString &address, QObject *parent = nullptr);
    ~Ninja() override;

    // Connects, then calls `command` with `args`; an empty command does nothing.
    void execute(const QString &command, const QList<amf::Value> &args = {});
    // Gives the call a responder; without it the call asks for no answer.
    void setHandlers(std::function<void(const amf::Value &)> onResult,
                     std::function<void(const amf::Value &)> onStatus = {});
    QString remotecmd() const { return m_command; }
    void setRemotecmd(const QString &command) { m_command = command; }
    bool isReady() const { return m_ready; }
    State state() const { return m_state; }
    QString address() const { return m_address; }
    // The connect object this carrier sends.
    amf::Value connectObject() const;

    void sendChat(const QString &text);
    void hostMessage(const QString &text, int number);
    // Stops the delay, stops listening and closes the connection.
    void sayonara();
    // Writes "- onStatus() -" and every key and value of `info` to the trace.
    void onStatus(const amf::Value &info);

    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override;
    bool offers(const QString &name) const override;

private:
    void connectionStatus(const rtmp::StatusEvent &e);

    QString m_address;
    QString m_command;
    QList<amf::Value> m_args;
    std::optional<rtmp::Responder> m_responder;
    rtmp::Connection *m_connection = nullptr;
    clk::Timer m_closeDelay;
    bool m_ready = false;
    State m_state = State::Idle;
};

} // namespace session
