#pragma once
// The on-demand player's world on loopback, on virtual time: the test media
// server with its "vod" application serving the fixtures' vod folder, the
// address remap that points rtmp at it, a file peer over HTTPS with the test
// authority (trusted by the app's HTTP stack), and a recording output.
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "OnDemandStreams.h"
#include "ServerApplication.h"
#include "TestCertificate.h"
#include "clock/Clock.h"
#include "media/RecordingOutput.h"
#include "remoting/HttpGet.h"
#include "rtmp/ConnectionSettings.h"

#include <QtTest>
#include <memory>

struct VodRig {
    static QString folder() { return QStringLiteral(TELL_MEETING_FIXTURES "/vod"); }

    clk::VirtualClock clock;
    mediaserver::MediaServer server;
    mediaserver::ServerApplication *vodApp = nullptr;
    std::unique_ptr<mediaserver::OnDemandStreams> vod;
    testpeer::FileStorageServer files;
    media::RecordingOutput output;

    VodRig()
    {
        clk::Clock::install(&clock);
        if (!server.listen())
            qFatal("test media server: %s", qPrintable(server.errorString()));
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 0, QStringLiteral("127.0.0.1"), server.rtmpPort());
        vodApp = &server.addApplication(QStringLiteral("vod"));
        vod = std::make_unique<mediaserver::OnDemandStreams>(*vodApp, folder());
        auto cert = testcert::TestCertificate::make();
        if (!cert)
            qFatal("%s", qPrintable(cert.error()));
        files.setRoot(folder());
        files.useTls(cert->server, cert->serverKey);
        if (!files.listen())
            qFatal("file peer: cannot listen");
        remoting::HttpGet::setDefaultExtraCaCertificates({cert->authority});
    }
    ~VodRig()
    {
        remoting::HttpGet::setDefaultExtraCaCertificates({});
        rtmp::ConnectionSettings::defaults().remap.clear();
        vod.reset();
        clk::Clock::install(nullptr);
    }
    QString rtmpUrl(const QString &name) const { return QStringLiteral("rtmp://ms.example.net/vod/") + name; }
    QString httpsUrl(const QString &path) const { return files.url(path); }

    // Advances virtual time in steps, letting sockets run, until `done`.
    bool run(const std::function<bool()> &done, int maxMs = 20000, int stepMs = 10)
    {
        for (int t = 0; t <= maxMs; t += stepMs) {
            if (done())
                return true;
            QTest::qWait(1);
            clock.advance(stepMs);
        }
        return done();
    }
    // Real time for sockets with virtual time standing still.
    bool settle(const std::function<bool()> &done, int timeoutMs = 5000) { return QTest::qWaitFor(done, timeoutMs); }
};
