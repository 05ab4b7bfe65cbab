#pragma once
// Turns the join form's entries into a connecting media-server endpoint for
// a standard meeting: with an e-mail, "registrantAttend" and then
// "getSessionID"; then "getMeetingProperties", the two refusal checks,
// "AutojoinStarted", the endpoint with its fields set, connect,
// "FMSEndpointCreated". A refusal clears the screens, shows the first screen
// and the text in a popup, and announces no "ExitApp".
//
// Sounder than the plain rules: a registration answer outside the known
// texts, or a fault of any of its calls, ends the attempt with stopped(text)
// so the form can be given back (it would otherwise wait for ever); joining
// as host always fetches the web session id, which the media server checks
// the host right against. One joiner serves one attempt and deletes itself
// when done.
#include "amf/AmfValue.h"
#include "shell/webservice/AMFCallToken.h"

#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>

class meetingApp_Tellarion_Android;

namespace entry {

class MeetingJoiner : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kMeetingClosed = "The meeting is no longer active. Can not join.";
    static constexpr const char *kMissingEmail = "Missing email parameter in link (MeetingJoiner).";

    MeetingJoiner(meetingApp_Tellarion_Android &app, const QString &domain, const QString &userName, int meetingId = 0,
                  const QString &password = {}, const QString &email = {});
    ~MeetingJoiner() override;

    void setHost(bool host) { m_host = host; }
    void join();

    // The 21 property names the request asks for, in order.
    static const QStringList &propList();
    amf::Value propertiesRequest() const;
    // Sets the new endpoint's fields from the properties; exposed for tests.
    void setUpEndpoint(const amf::Value &properties);

    double cameraBandwidth() const { return m_camBandwidth; }

    // The standard meeting's error popup over the active screen.
    static void showError(meetingApp_Tellarion_Android &app, const QString &text);

signals:
    // The attempt went no further and nothing was refused: `text` says why
    // (the service's answer or the fault's text).
    void stopped(const QString &text);

private:
    void registrationAnswered(const amf::Value &answer);
    void fetchProperties();
    void sendPropertiesRequest();
    void propertiesAnswered(const amf::Value &properties);
    void refuse(const QString &text);
    void stop(const QString &text);

    meetingApp_Tellarion_Android &m_app;
    QString m_domain;
    QString m_userName;
    int m_meetingId = 0;
    QString m_password;
    QString m_email;
    bool m_host = false;
    QString m_sessionId;
    double m_camBandwidth = 0;
    bool m_working = false;
    QList<AMFCallTokenPtr> m_calls; // the join's own web-service calls
};

} // namespace entry
