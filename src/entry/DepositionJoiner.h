#pragma once
// Turns a deposition key (join) or a meeting already validated by a launch
// link (rapidJoin) into a connecting media-server endpoint on the
// application object: "validateDepoToken", then "AutojoinStarted",
// "getMeetingProperties", the endpoint with its fields set from the
// properties, connect, "FMSEndpointCreated". A refusal announces "ExitApp"
// and shows its text over the first screen. A fault of the properties call
// also returns to the first screen, with the fault's text (the splash has no
// way out of its own). One joiner serves one attempt; it deletes itself when
// done.
#include "amf/AmfValue.h"
#include "shell/webservice/AMFCallToken.h"

#include <QObject>
#include <QString>

class meetingApp_Tellarion_Android;

namespace entry {

class DepositionJoiner : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kKeyNotActive = "The key specified is not active. Can not join.";
    static constexpr const char *kMeetingClosed = "The meeting is no longer active. Can not join.";
    // The chat group id for "the validation named no group".
    static constexpr int kNoChatGroup = -1;

    DepositionJoiner(meetingApp_Tellarion_Android &app, const QString &userName, const QString &depositionKey = {});
    ~DepositionJoiner() override;

    void join();
    void rapidJoin(int meetingId, int chatGroupId);

    // The properties request record for the joiner's current state.
    amf::Value propertiesRequest() const;
    // Sets the new endpoint's fields from the properties (steps of the
    // deposition road); exposed for tests.
    void setUpEndpoint(const amf::Value &properties);

    int meetingId() const { return m_meetingId; }
    int chatGroupId() const { return m_chatGroupId; }
    bool recordingRight() const { return m_canRecord; }
    double cameraBandwidth() const { return m_camBandwidth; }

private:
    void keyAnswered(const amf::Value &answer);
    void fetchProperties();
    void propertiesAnswered(const amf::Value &properties);
    void refuse(const QString &text);
    void finish();

    meetingApp_Tellarion_Android &m_app;
    int m_meetingId = 0;
    QString m_userName;
    QString m_key;
    int m_chatGroupId = 0;
    double m_camBandwidth = 0;
    AMFCallTokenPtr m_propertiesCall;
    bool m_canRecord = false;
    bool m_awaitingProperties = false;
};

} // namespace entry
