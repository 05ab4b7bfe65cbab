#pragma once
// The application object joined, as "Gus Guest" (u-2, no host), to the
// scripted standard meeting of the test media server on loopback, on
// virtual time. The application is started, so its own events run: "ExitApp"
// leaves for the first screen and the session's "SwitchView" pushes screens.
// `setUp` sets the endpoint's fields as a joiner would before it connects.
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "clock/Clock.h"
#include "rtmp/ConnectionSettings.h"
#include "session/FMSEndpoint.h"
#include "session/meeting/MeetingView.h"
#include "session/meeting/NavigateMessage.h"
#include "shell/ApplicationEvent.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

struct StandardMeeting {
    using App = meetingApp_Tellarion_Android;
    using Call = std::pair<QString, QList<amf::Value>>;

    clk::VirtualClock clock;
    QTemporaryDir scratch;
    QString dataRoot;
    mediaserver::MediaServer server;
    mediaserver::ServerApplication *msApp = nullptr;
    std::unique_ptr<mediaserver::ScriptedMeeting> meeting;
    std::unique_ptr<App> app;
    FMSEndpoint *ep = nullptr;
    QList<Call> calls; // what the server received, in order
    QStringList appEvents;

    // `fixtureFile`: another scripted meeting (its media files still from the fixtures folder).
    explicit StandardMeeting(const std::function<void(FMSEndpoint &)> &setUp = {}, const QString &dataFolder = {},
                             const QString &fixtureFile = {})
        : dataRoot(dataFolder.isEmpty() ? scratch.path() : dataFolder)
    {
        clk::Clock::install(&clock);
        if (!server.listen())
            qFatal("test media server: %s", qPrintable(server.errorString()));
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("127.0.0.1"), server.rtmpPort());
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = mediaserver::ScriptedMeeting::loadFixture(fixtureFile.isEmpty() ? dir + QStringLiteral("/standard.json") : fixtureFile);
        if (!fixture)
            qFatal("%s", qPrintable(fixture.error()));
        msApp = &server.addApplication(QStringLiteral("meeting"));
        meeting = std::make_unique<mediaserver::ScriptedMeeting>(*msApp, *fixture, dir);
        QObject::connect(msApp, &mediaserver::ServerApplication::callReceived, msApp,
                         [this](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &args) {
                             calls.append({name, args});
                         });
        // The first screen belongs to the entry subsystem; a plain one stands here.
        if (!ui::ViewRegistry::instance().contains(QStringLiteral("Welcome")))
            ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        App::Options o;
        o.dataRoot = dataRoot;
        o.showWindow = false;
        app = std::make_unique<App>(o);
        app->window()->resize(1280, 800);
        app->window()->show();
        app->start();
        app->addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), app.get(),
                              [this](const ApplicationEvent &e) { appEvents << e.type(); });
        const bool hintSeen = app->o_userSettings.contains(u"hideNavCallout"); // saved by an earlier run
        join(setUp);
        // The fixture's meeting opens on its web video, whose screen wears
        // the base screen and shows the menu hint: each test starts from the
        // first screen with the hint as the device had it before.
        app->navigator()->popAll();
        app->navigator()->pushFirstView();
        qDeleteAll(app->window()->findChildren<kv3::overlays::NavigateMessage *>());
        if (!hintSeen)
            app->o_userSettings.remove(u"hideNavCallout");
    }
    ~StandardMeeting()
    {
        app->navigator()->popAll();
        if (FMSEndpoint *e = app->o_MediaServer) {
            app->o_MediaServer = nullptr;
            e->disconnect();
            delete e;
        }
        app.reset();
        meeting.reset();
        rtmp::ConnectionSettings::defaults().remap.clear();
        clk::Clock::install(nullptr);
    }

    void join(const std::function<void(FMSEndpoint &)> &setUp)
    {
        ep = new FMSEndpoint(app.get(),
                             amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                                 {"Meet_MSDefaultPort", "1935"},
                                                 {"Meet_MSDomain", "ms.example.net"},
                                                 {"Meet_MSApplication", "meeting"}}),
                             app.get());
        ep->setRuntimeFacts({"Tellarion", "4.1", "Debian GNU/Linux 12", "Qt", "6.4.2", false});
        ep->meetingID = 42;
        ep->meetingName = QStringLiteral("Quarterly review");
        ep->userName = QStringLiteral("Gus Guest");
        ep->canReceiveVideo = true;
        ep->canReceiveAudio = true;
        ep->hasMic = true;
        ep->hasVideo = true;
        if (setUp)
            setUp(*ep);
        app->o_MediaServer = ep;
        ep->connect();
        app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
        clock.advance(FMSEndpoint::kFirstRetryWaitMs);
        if (!QTest::qWaitFor([this] { return ep->state() == FMSEndpoint::State::Live && !ep->processingInitialData(); }, 10000))
            qFatal("the endpoint did not join the scripted meeting");
    }

    // The stack cleared, then `className` pushed (a standard-meeting screen).
    kv3::views::MeetingView *show(const QString &className = QStringLiteral("Webcams"))
    {
        app->navigator()->popAll();
        return qobject_cast<kv3::views::MeetingView *>(app->navigator()->pushView(className));
    }
    kv3::views::MeetingView *active() const { return qobject_cast<kv3::views::MeetingView *>(app->navigator()->activeView()); }

    // A server call to the participant, arrived and handled.
    bool serverCalls(const QString &name, const QList<amf::Value> &args, const std::function<bool()> &arrived)
    {
        mediaserver::ServerClient *c = msApp->clientByUserId(ep->userID());
        if (!c)
            return false;
        c->call(name, args);
        return QTest::qWaitFor(arrived, 5000);
    }
    int callCount(const QString &name) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [&](const Call &c) { return c.first == name; }));
    }
    QList<MessagePopup *> openPopups() const
    {
        QList<MessagePopup *> out;
        for (MessagePopup *p : app->window()->findChildren<MessagePopup *>())
            if (p->isOpen())
                out << p;
        return out;
    }
};
