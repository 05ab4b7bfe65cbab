#pragma once
// Every peer a deposition needs, on loopback, in one object: the account's
// gateway (plain HTTP: the deposition's key and properties), the dashboard's
// gateway (HTTPS), the account's web server (gateway lookup and skin folder)
// the media server running the scripted deposition at
// "<application>/<meeting id>", and the file storage (HTTPS) holding the
// demo's exhibit (DemoExhibit) whose page pictures the scripted exhibit
// steps point at. The app joins as the deposition's host "Dana Defense"
// with link().
#include "CredentialFixture.h"
#include "DepositionFixtures.h"
#include "FileStorageServer.h"
#include "FileStorageService.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "TestCertificate.h"
#include "TestGateway.h"

#include <memory>

namespace demopeers {

class DepositionMeetingPeers {
public:
    DepositionMeetingPeers();
    ~DepositionMeetingPeers();

    // Starts every peer; `fixture` is the scripted deposition (a record as
    // ScriptedMeeting::loadFixture reads it) and `fixtureDir` where its
    // recorded streams are.
    base::Status start(const testcert::TestCertificate &certificate, const amf::Value &fixture, const QString &fixtureDir);

    // "acme.example=<web server>,https://acme.example=<file storage>,
    // dashboard.tellarion.com=<dashboard>": the account's plain-HTTP web
    // server, and its file storage over HTTPS.
    QString hostMap() const;
    // The launch link with the deposition's key.
    QString link() const;
    QString mediaAddress() const;

    testgateway::DepositionMeeting meeting;
    testgateway::TestGateway gateway;
    testgateway::TestGateway dashboard;
    // The dashboard login "dana@example.com" / "demo": two invitations, the
    // newer one to this deposition.
    std::unique_ptr<testgateway::CredentialFixture> credentials;
    testpeer::FileStorageServer web;
    mediaserver::MediaServer media;
    // The exhibits' file storage on 127.0.0.1 over TLS (the same authority),
    // holding DemoExhibit as file 1.
    testpeer::FileStorageService files;
    std::unique_ptr<mediaserver::ScriptedMeeting> scripted;
};

} // namespace demopeers
