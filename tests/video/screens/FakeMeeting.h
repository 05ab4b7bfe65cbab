#pragma once
// A meeting endpoint with no server: the application (offscreen, not
// started) holds an FMSEndpoint that took the first meeting data by hand as
// user "me", and participants are added as the server's single updates add
// them (each raises "WebcamNew" with its stream). Nothing is sent anywhere.
#include "../../shell/ShellFixture.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"

struct FakeMeeting {
    ShellFixture shell;
    meetingApp_Tellarion_Android *app = shell.app.get();
    FMSEndpoint *ep = nullptr;

    explicit FakeMeeting(const QString &meetingType = QStringLiteral("Standard"), bool canReceiveVideo = true)
    {
        ep = new FMSEndpoint(app, amf::Value::record({}), app);
        ep->meetingType = meetingType;
        ep->userName = QStringLiteral("Me Myself");
        ep->canReceiveVideo = canReceiveVideo;
        ep->hasVideo = true;
        ep->hasMic = true;
        app->o_MediaServer = ep;
        ep->receiveInitMeetVars(amf::Value::list(), amf::Value::record(), amf::Value::record(), amf::Value::record(),
                                QStringLiteral("me"), amf::Value::list(), true, true, false, QStringLiteral(""));
    }
    ~FakeMeeting()
    {
        app->navigator()->popAll();
        app->o_MediaServer = nullptr;
        delete ep;
    }
    // A participant with a webcam stream under its id (or none: ""), in
    // connection order `order`.
    void addParticipant(const QString &id, const QString &name, bool host, bool hasVideoStream, double order,
                        const QString &stream = QStringLiteral("="))
    {
        ep->updateSingleUser(amf::Value::record({{"id", id},
                                                 {"UserName", name},
                                                 {"IsHost", host},
                                                 {"hasVideoStream", hasVideoStream},
                                                 {"ConnOrder", order},
                                                 {"stream1", stream == u"=" ? id : stream}}));
    }
    // The own camera as sending (no device: the preview stays black).
    void ownCameraOn(bool paused = false)
    {
        ep->camMuted = false;
        ep->camPaused = paused;
    }
    void raise(const QString &type, const QString &data = {}) { ep->raise(session::MeetingEvent(type, data)); }
};
