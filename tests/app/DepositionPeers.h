#pragma once
// The peers of a deposition on loopback for the app's end-to-end runs: the
// test gateway (the account's and the dashboard's), the account's web server
// (gateway lookup and skin folder) and the test media server with the
// scripted deposition at "depo/101" and "depo/202", each participant's
// connects and departures recorded.
#include "DepositionFixtures.h"
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "SkinFolder.h"
#include "TestGateway.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QtTest>

namespace apptest {

using testgateway::DepositionMeeting;

struct DepositionPeers {
    QStringList mediaEvents; // "connect depo/101", "disconnect depo/101"
    QStringList screenCalls; // "depo/101": the deposition screen's transcript pane asked for the transcript so far
    testgateway::TestGateway gateway;
    testgateway::TestGateway dashboard;
    testpeer::FileStorageServer web;
    mediaserver::MediaServer media;
    QList<DepositionMeeting> meetings;
    QHash<int, mediaserver::ScriptedMeeting *> scripted; // by meeting id
    // The home's host map: the account's web server and the dashboard.
    QString hostMap() const
    {
        return QStringLiteral("acme.example=%1,dashboard.tellarion.com=%2").arg(web.baseUrl().authority(), dashboard.domain());
    }

    bool start(const testcert::TestCertificate &certificate)
    {
        if (!gateway.listenLoopback().ok() || !dashboard.listenTls(certificate).ok() || !web.listen() || !media.listen())
            return false;
        DepositionMeeting a;
        a.key = QStringLiteral("k-alpha-7731");
        a.meetingId = 101;
        a.meetingName = QStringLiteral("Smith v. Jones");
        a.inviteName = QStringLiteral("Walt Witness"); // a participant of the scripted deposition
        a.msPort = media.rtmpPort();
        DepositionMeeting b = a;
        b.key = QStringLiteral("k-beta-9902");
        b.meetingId = 202;
        b.meetingName = QStringLiteral("Doe v. Roe");
        meetings = {a, b};
        testgateway::DepositionFixtures::scriptGateway(gateway, meetings);
        testgateway::DepositionFixtures::scriptDashboard(dashboard, meetings, QStringLiteral("acme.example"));
        testpeer::SkinFolder::add(web, QStringLiteral("/skins/acme/"));
        const QByteArray gatewayAddress = gateway.address().toUtf8();
        web.addHandler(QStringLiteral("/getamf.php"), [gatewayAddress](const QHttpServerRequest &) {
            return QHttpServerResponse("text/plain", gatewayAddress);
        });
        const auto fixture = mediaserver::ScriptedMeeting::loadFixture(QStringLiteral(TELL_SOURCE_DIR "/testing/mediaserver/fixtures/deposition.json"));
        if (!fixture.ok())
            return false;
        for (const int id : {101, 202}) {
            const QString path = QStringLiteral("depo/%1").arg(id);
            mediaserver::ServerApplication &app = media.addApplication(path);
            // The scripted deposition admits the client and sends it the initial meeting data.
            scripted[id] = new mediaserver::ScriptedMeeting(app, *fixture, QStringLiteral(TELL_SOURCE_DIR "/testing/mediaserver/fixtures"), &media);
            QObject::connect(&app, &mediaserver::ServerApplication::clientConnected, &app,
                             [this, path](mediaserver::ServerClient *) { mediaEvents << QStringLiteral("connect ") + path; });
            QObject::connect(&app, &mediaserver::ServerApplication::callReceived, &app,
                             [this, path](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &) {
                                 if (name == u"getDocData")
                                     screenCalls << path;
                             });
            QObject::connect(&app, &mediaserver::ServerApplication::clientDisconnected, &app,
                             [this, path](mediaserver::ServerClient *) { mediaEvents << QStringLiteral("disconnect ") + path; });
        }
        return true;
    }
    QString link(int index, const QString &extra = {}) const
    {
        return QStringLiteral("tellarion:acme.example/depo/key=%1&mpass=s3cret-mpass-55%2").arg(meetings[index].key, extra);
    }
};


} // namespace apptest
