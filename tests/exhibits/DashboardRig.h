#pragma once
// The application with the real first screen over a throw-away data folder,
// on virtual time, against the dashboard's test gateway (HTTPS, with the
// credential fixture) and the file-storage peer, whose addresses stand for
// the dashboard host's "/nstorage/" scripts.
#include "CredentialFixture.h"
#include "ExhibitPeer.h"
#include "TestGateway.h"
#include "clock/Clock.h"
#include "entry/Dashboard.h"
#include "entry/EntryScreens.h"
#include "entry/Welcome.h"
#include "exhibits/ExhibitBrowser.h"
#include "remoting/RemotingClient.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <memory>

struct DashboardRig {
    using App = meetingApp_Tellarion_Android;
    clk::VirtualClock clock;
    ExhibitPeer peer;
    testgateway::TestGateway dashboard;
    std::unique_ptr<testgateway::CredentialFixture> credentials;
    QTemporaryDir data;
    std::unique_ptr<App> app;
    bool up = false;

    DashboardRig()
    {
        clk::Clock::install(&clock);
        AMFRemote::setAMFEndpoint({});
        entry::registerScreens();
        up = peer.start() && dashboard.listenTls(peer.cert).ok();
        remoting::RemotingClient::shared().setExtraCaCertificates({peer.cert.authority});
        credentials = std::make_unique<testgateway::CredentialFixture>(dashboard);
        HostMap::shared().clear();
        HostMap::shared().add(QStringLiteral("dashboard.tellarion.com"), dashboard.domain());
        const QString files = peer.service.baseUrl();
        ExhibitBrowser::setStorageRoute([files](const QString &address) {
            const QString host = QStringLiteral("https://dashboard.tellarion.com");
            return address.startsWith(host) ? files + address.mid(host.size()) : address;
        });
        startApp();
    }
    ~DashboardRig()
    {
        app.reset();
        ExhibitBrowser::setStorageRoute(nullptr);
        HostMap::shared().clear();
        AMFRemote::setAMFEndpoint({});
        clk::Clock::install(nullptr);
    }
    void startApp()
    {
        App::Options o;
        o.dataRoot = data.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        app->window()->resize(1200, 800);
        app->window()->show();
        app->start();
    }
    // Quits the app (its state saved) and starts it again on the same data.
    void restart()
    {
        app.reset();
        startApp();
    }
    entry::Welcome *welcome() const { return qobject_cast<entry::Welcome *>(app->navigator()->activeView()); }
    bool runUntil(const std::function<bool()> &done, int ms = 20000)
    {
        return QTest::qWaitFor([&] {
            clock.advance(10);
            return done();
        }, ms);
    }
};
