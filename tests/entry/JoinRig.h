/*
 * Builds a complete joining environment in one object: the constructor installs the virtual clock,
 * starts the four peers, scripts one deposition meeting into them, points the host map at their
 * loopback addresses and only then creates and starts the application. Tests type into the first
 * screen through the helpers and wait with runUntil, which moves the virtual time forward while
 * real sockets are served. The clock, the gateway address, the host map and the store maker are
 * shared by the whole process, so the destructor resets them and two rigs must not be alive
 * together.
 */
#pragma once
// The application with the real first screen, splash and joiner over a
// throw-away data folder, on virtual time, against the test gateway (the
// account's, over HTTP, and the dashboard's, over HTTPS with a test
// authority), the account's web server and the test media server.
#include "DepositionFixtures.h"
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "SkinFolder.h"
#include "TestGateway.h"
#include "clock/Clock.h"
#include "entry/EntryScreens.h"
#include "entry/Welcome.h"
#include "transcript/depo/DepoScreens.h"
#include "remoting/RemotingClient.h"
#include "session/FMSEndpoint.h"
#include "storage/Storage.h"
#include "transcript/SavedTranscripts.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct JoinRig {
    using App = meetingApp_Tellarion_Android;
    QStringList mediaEvents;
    // Read at the moment a client connects, not at construction, so a test may clear it on a
    // finished rig and later call sendInitialData itself.
    bool autoInit = true; // the server sends the initial meeting data on connect
    clk::VirtualClock clock;
    QTemporaryDir dir;
    testgateway::TestGateway gateway;
    testgateway::TestGateway dashboard;
    testpeer::FileStorageServer web;
    mediaserver::MediaServer media;
    QList<testgateway::DepositionMeeting> meetings;
    std::shared_ptr<SavedTranscripts> store;
    std::unique_ptr<App> app;

    // `adjust` changes the meeting before the gateway and the dashboard are scripted from it, so
    // both peers answer with the same changed values.
    explicit JoinRig(const std::function<void(testgateway::DepositionMeeting &)> &adjust = {})
    {
        clk::Clock::install(&clock);
        // The application starts without a gateway address and has to learn it from the web
        // server's /getamf.php answer below.
        AMFRemote::setAMFEndpoint({});
        entry::registerScreens();
        transcript::registerDepositionScreens();
        const testcert::TestCertificate &certificate = tlsCertificate();
        remoting::RemotingClient::shared().setExtraCaCertificates({certificate.authority});
        [[maybe_unused]] const bool up = gateway.listenLoopback().ok() && dashboard.listenTls(certificate).ok() && web.listen()
                                         && media.listen();
        testgateway::DepositionMeeting m;
        m.key = QStringLiteral("k-alpha");
        m.meetingId = 101;
        m.meetingName = QStringLiteral("Smith v. Jones");
        // Read after media.listen() above, because the server picks its port when it starts
        // listening.
        m.msPort = media.rtmpPort();
        if (adjust)
            adjust(m);
        meetings = {m};
        testgateway::DepositionFixtures::scriptGateway(gateway, meetings);
        testgateway::DepositionFixtures::scriptDashboard(dashboard, meetings, QStringLiteral("acme.example"));
        testpeer::SkinFolder::add(web, QStringLiteral("/skins/acme/"));
        const QByteArray address = gateway.address().toUtf8();
        // The address is captured as a copy, since the local variable is gone when the first
        // request arrives.
        web.addHandler(QStringLiteral("/getamf.php"), [address](const QHttpServerRequest &) {
            return QHttpServerResponse("text/plain", address);
        });
        mediaserver::ServerApplication &ms = media.addApplication(QStringLiteral("depo/101"));
        QObject::connect(&ms, &mediaserver::ServerApplication::clientConnected, &ms, [this](mediaserver::ServerClient *c) {
            // Logged before the initial data goes out, so a test that sees "connect" knows the
            // server side of the connection exists.
            mediaEvents << QStringLiteral("connect");
            if (autoInit)
                sendInitialData(c);
        });
        QObject::connect(&ms, &mediaserver::ServerApplication::clientDisconnected, &ms,
                         [this](mediaserver::ServerClient *) { mediaEvents << QStringLiteral("disconnect"); });
        HostMap::shared().clear();
        HostMap::shared().add(QStringLiteral("acme.example"), web.baseUrl().authority());
        HostMap::shared().add(QStringLiteral("dashboard.tellarion.com"), dashboard.domain());
        store = std::make_shared<SavedTranscripts>(storage::Storage(dir.path() + QStringLiteral("/store")));
        // The lambda holds its own share of the store, so the application and the test work on the
        // same saved transcripts.
        App::setTranscriptStoreMaker([s = store] { return s; });
        App::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        app->window()->resize(1024, 800);
        app->window()->show();
        app->start(); // the application's own events; nothing saved yet to restore
    }
    ~JoinRig()
    {
        // The application goes first, while its clock, peers and host map still stand; resetting
        // the clock earlier would leave it running on a clock that is no longer installed.
        app.reset();
        App::setTranscriptStoreMaker(nullptr);
        HostMap::shared().clear();
        AMFRemote::setAMFEndpoint({});
        clk::Clock::install(nullptr);
    }
    // The authority and server certificate of the rig's TLS peers (made once).
    static const testcert::TestCertificate &tlsCertificate()
    {
        // Made on first use and kept until the program ends, so every rig of one test program
        // trusts the same authority.
        static const auto certificate = testcert::TestCertificate::make();
        return *certificate;
    }
    static void sendInitialData(mediaserver::ServerClient *c)
    {
        // The arguments count by position; the fifth, "u-1", becomes the endpoint's user id and
        // with it the name of the published stream.
        c->call(QStringLiteral("receiveInitMeetVars"), {amf::Value::list(), amf::Value::record(), amf::Value::record(),
                                                        amf::Value::record(), "u-1", amf::Value::list(), true, true, false, ""});
    }
    // Null whenever another screen is on top, so callers waiting across a screen change must test
    // it on each poll.
    entry::Welcome *welcome() const { return qobject_cast<entry::Welcome *>(app->navigator()->activeView()); }
    QString popupText() const
    {
        const auto popups = app->window()->findChildren<MessagePopup *>();
        return popups.isEmpty() ? QString() : popups.last()->lbl_Message->text();
    }
    // Lets virtual time pass while waiting (real time) for `done`.
    bool runUntil(const std::function<bool()> &done, int ms = 15000)
    {
        // `ms` limits real time; each poll adds 10 ms of virtual time. A condition that stays
        // false turns the call into a plain wait of `ms`.
        return QTest::qWaitFor([&] {
            clock.advance(10);
            return done();
        }, ms);
    }
    // The key and name steps of the first screen, typed in.
    void typeKeyAndName(const QString &key)
    {
        // Needs the first screen to be active. The key is only submitted here; the answer arrives
        // later, so callers wait for the name step before going on.
        entry::Welcome *w = welcome();
        w->openRemote();
        w->yourToken_ti->setText(key);
        w->submitKey();
    }
};
