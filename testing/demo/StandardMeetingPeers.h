#pragma once
// Every peer a standard meeting needs, on loopback, in one object: the data
// server's gateway (HTTPS, the meeting search), the account's gateway (plain
// HTTP: account, registration, web session, host login, properties), the
// account's web server (gateway lookup and skin folder) and the media server
// running the scripted meeting at "<application>/<meeting id>". A host login
// at the account's gateway makes its web session one that the scripted
// meeting trusts, as the real servers share their sessions.
//
// A meeting whose security is "reg" admits registered addresses only, and
// the account's gateway then takes registrations too (RegistrationFixtures).
//
// The app reaches the peers through the host map of its settings
// (hostMap()) and joins with link().
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "RegistrationFixtures.h"
#include "ScriptedMeeting.h"
#include "StandardFixtures.h"
#include "TestCertificate.h"
#include "TestGateway.h"

#include <memory>

namespace demopeers {

class StandardMeetingPeers {
public:
    StandardMeetingPeers();
    ~StandardMeetingPeers();

    // Starts every peer; `fixture` is the scripted meeting (a record as
    // ScriptedMeeting::loadFixture reads it) and `fixtureDir` where its
    // recorded streams are.
    base::Status start(const testcert::TestCertificate &certificate, const amf::Value &fixture, const QString &fixtureDir);

    // "acme.example=<web server>,data.tellarion.com=<data server>".
    QString hostMap() const;
    // The launch link with the meeting id.
    QString link() const;
    QString mediaAddress() const;

    testgateway::StandardAccount account;
    testgateway::StandardMeeting meeting;
    // A meeting whose security is "reg" takes registrations: the gateway's
    // registration service answers from this book (the meeting added at start).
    std::shared_ptr<testgateway::RegistrationBook> registrations = std::make_shared<testgateway::RegistrationBook>();
    testgateway::TestGateway gateway;
    testgateway::TestGateway dataServer;
    testpeer::FileStorageServer web;
    mediaserver::MediaServer media;
    std::unique_ptr<mediaserver::ScriptedMeeting> scripted;
};

} // namespace demopeers
