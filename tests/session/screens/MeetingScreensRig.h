#pragma once
// The started application (a throw-away data folder, its window offscreen)
// joined, as one participant, to the scripted standard meeting ("meeting") of
// a test media server on loopback that the rtmp remap points at, the way a
// joiner joins: the endpoint on the application, "FMSEndpointCreated"
// announced, connect. A test may change the fixture before the server starts.
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "rtmp/ConnectionSettings.h"
#include "session/FMSEndpoint.h"
#include "shell/ApplicationEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

struct MeetingScreensRig {
    QTemporaryDir dir;
    mediaserver::MediaServer server;
    std::unique_ptr<mediaserver::ScriptedMeeting> meeting;
    std::unique_ptr<meetingApp_Tellarion_Android> app;
    QList<std::pair<QString, QList<amf::Value>>> calls; // the server's received calls, in order

    // Starts the server with the standard fixture as `change` leaves it, and the application.
    bool start(const std::function<void(amf::Value &)> &change = {})
    {
        const QString fixtures = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = mediaserver::ScriptedMeeting::loadFixture(fixtures + QStringLiteral("/standard.json"));
        if (!fixture || !server.listen())
            return false;
        if (change)
            change(*fixture);
        mediaserver::ServerApplication &application = server.addApplication(QStringLiteral("meeting"));
        meeting = std::make_unique<mediaserver::ScriptedMeeting>(application, *fixture, fixtures);
        QObject::connect(&application, &mediaserver::ServerApplication::callReceived, &application,
                         [this](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &args) {
                             calls.append({name, args});
                         });
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());
        if (!ui::ViewRegistry::instance().contains(QStringLiteral("Welcome")))
            ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<meetingApp_Tellarion_Android>(o);
        app->start();
        app->window()->resize(1280, 800);
        app->window()->show();
        return QTest::qWaitForWindowExposed(app->window());
    }

    // The meeting properties that lead an endpoint to the server.
    static amf::Value endpointProperties()
    {
        return amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                   {"Meet_MSDefaultPort", "1935"},
                                   {"Meet_MSDomain", "ms.example.net"},
                                   {"Meet_MSApplication", "meeting"}});
    }

    // Joins as `userName` and waits for the initial meeting data.
    FMSEndpoint *join(const QString &userName)
    {
        auto *ep = new FMSEndpoint(app.get(), endpointProperties(), app.get());
        ep->meetingType = QStringLiteral("Standard");
        ep->userName = userName;
        ep->meetingName = QStringLiteral("Quarterly review");
        ep->canReceiveVideo = true;
        ep->canReceiveAudio = true;
        app->o_MediaServer = ep;
        ep->connect();
        app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        QElapsedTimer wait;
        wait.start();
        while (ep->state() != FMSEndpoint::State::Live && wait.elapsed() < 10000)
            QTest::qWait(10);
        return ep->state() == FMSEndpoint::State::Live ? ep : nullptr;
    }

    QString active() const { return app->navigator()->activeViewName(); }
    int callsOf(const QString &name) const
    {
        int n = 0;
        for (const auto &c : calls)
            n += c.first == name;
        return n;
    }

    ~MeetingScreensRig()
    {
        if (app) {
            app->navigator()->popAll();
            if (FMSEndpoint *ep = std::exchange(app->o_MediaServer, nullptr)) {
                ep->disconnect();
                delete ep;
            }
            app.reset();
        }
        rtmp::ConnectionSettings::defaults().remap.clear();
    }
};
