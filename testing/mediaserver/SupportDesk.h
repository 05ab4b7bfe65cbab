#pragma once
// The tech-support chat application on the test media server, with a
// scripted technician. Guests connect with a "userName" (technicians add a
// non-zero "CU_ID"); a guest answers the help request with "sessionAccept"
// and then chats. The desk relays each line as "<b>" name ":</b> " text to
// every participant (the sender included: a client shows its own line only
// when it comes back), reports the course of the request to the technicians
// with receiveStatus ("Accepted.", "Denied.", "Guest has disconnected.") and
// keeps the temporary shared object "ChatStatusLog", where each participant
// may write only the slot of its own name.
//
// The scripted technician is played by the server: a test makes it talk
// (techSays), send status texts, write its typing slot and leave. A real
// technician's client (TechHelp with a back-office id) may connect too; its
// lines reach the guests the same way.
//
// Rights are the desk's: a guest's lines are relayed only after it accepted
// the request; a guest never sends status texts.
#include "ServerApplication.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace mediaserver {

class ServerClient;

class SupportDesk : public QObject {
    Q_OBJECT
public:
    static inline const QString kStatusLog = QStringLiteral("ChatStatusLog");

    // Scripts `app` (not owned; it outlives the desk). `address` is the
    // desk's address as the media server hands it to guests; `techName` the
    // scripted technician's display name.
    SupportDesk(ServerApplication &app, QString address, QString techName = QStringLiteral("Tess Tech"),
                QObject *parent = nullptr);

    ServerApplication &application() const { return m_app; }
    QString address() const { return m_address; }
    QString techName() const { return m_techName; }

    // What the scripted technician says to a guest who accepts (nothing when empty).
    void setGreeting(const QString &text) { m_greeting = text; }
    // Connects are refused (with `message`) while set; accepted by default.
    void setRejectGuests(bool reject, const QString &message = {});

    // Asks the meeting application `meeting` to begin a help session on the
    // guest client `guestId`: "beginTechHelpSession" [address, techName].
    // Gives how many clients were reached.
    int beginHelp(ServerApplication &meeting, const QString &guestId);

    // Whether a help request [address, technician name] is this desk's, from
    // a technician connected to it (what a meeting asks before relaying a
    // carrier's "beginTechHelpSession").
    bool vouches(const amf::Value &request) const;

    // --- the scripted technician ----------------------------------------
    // A line from the technician to every guest ("<b>Tess Tech:</b> text").
    void techSays(const QString &text);
    // A raw line to every guest, exactly as given.
    void sendLine(const QString &line);
    // A status text to every guest.
    void sendStatus(const QString &text);
    // The technician's typing slot ("" clears it).
    void setTechTyping(const QString &value);
    // "Tech has disconnected." to every guest, and the slot cleared.
    void techLeaves();

    // --- what the desk saw -------------------------------------------------
    QList<ServerClient *> guests() const;
    ServerClient *guest(const QString &name) const;
    // "connect guest Walt Witness", "accept Walt Witness true",
    // "message Walt Witness hi", "refused message from Walt Witness",
    // "disconnect guest Walt Witness", ...
    const QStringList &log() const { return m_log; }

signals:
    void noted(const QString &line);

private:
    static QString nameOf(const ServerClient *client);
    static bool isTechnician(const ServerClient *client);
    void note(const QString &line);
    void onConnected(ServerClient *client);
    void onDisconnected(ServerClient *client);
    void toGuests(const QString &name, const QList<amf::Value> &args);
    void toTechnicians(const QString &name, const QList<amf::Value> &args);
    ServerSharedObject *statusLog();

    ServerApplication &m_app;
    QString m_address;
    QString m_techName;
    QString m_greeting;
    bool m_reject = false;
    QString m_rejectMessage;
    QList<QPointer<ServerClient>> m_accepted;
    QStringList m_log;
};

} // namespace mediaserver
