#pragma once
// Endpoints joining one scripted meeting of the test media server on loopback:
// virtual time (which also paces the meeting's recorded streams), the address
// remap that points the first position of the fallback order at the server,
// a stand-in application per endpoint that "shows" each screen asked for,
// and one journal of every session event per endpoint.
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "TraceCapture.h"
#include "clock/Clock.h"
#include "session/EndpointHost.h"
#include "session/FMSEndpoint.h"

#include <QStringList>
#include <memory>
#include <vector>

class MeetingRig {
public:
    // `fixture` is a file name under the meeting fixtures ("standard.json").
    explicit MeetingRig(const QString &fixture);
    ~MeetingRig();

    struct Participant : session::EndpointHost {
        void announceApplicationEvent(const QString &type) override { journal << QStringLiteral("host:") + type; }
        void connectionFailed() override { journal << QStringLiteral("host:connectionFailed"); }
        QString activeScreenName() const override { return screen; }

        std::unique_ptr<session::FMSEndpoint> endpoint;
        QString screen;      // the screen the application shows, from SWITCH_VIEW
        QStringList journal; // "Class:Type:data" per event, in order
        // Journal entries of one type ("SwitchView"), their data in order.
        QStringList seen(const QString &type) const;
        bool waitFor(const QString &entry, int timeoutMs = 10000) const;
    };

    // Builds an endpoint for the meeting, named `userName`; the test sets its
    // fields, then join() connects it and waits for the initial data.
    Participant &add(const QString &userName, const QString &meetingType);
    bool join(Participant &p);

    TraceCapture trace;
    clk::VirtualClock clock;
    mediaserver::MediaServer server;
    mediaserver::ServerApplication *app = nullptr;
    std::unique_ptr<mediaserver::ScriptedMeeting> meeting;
    std::vector<std::unique_ptr<Participant>> participants;
};
