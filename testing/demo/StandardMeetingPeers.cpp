/*
 * Starts the servers of one standard meeting and scripts them from the public account and meeting
 * members, so changes to those belong before start(). Once the servers listen, start() completes
 * the meeting with its domain and media port, scripts the search and the gateway, adds
 * registration if the meeting asks for it, and creates the scripted meeting last. The addresses
 * from hostMap() and mediaAddress() depend on the listening servers.
 */
#include "StandardMeetingPeers.h"

#include "PeerStart.h"
#include "ServerApplication.h"

namespace demopeers {

StandardMeetingPeers::StandardMeetingPeers()
{
    meeting.name = QStringLiteral("Quarterly review");
    // As the scripted meeting's information says: guests hidden, the microphone for hosts.
    meeting.filterGuestList = true;
    meeting.restrictAudioToHost = true;
}

StandardMeetingPeers::~StandardMeetingPeers() = default;

base::Status StandardMeetingPeers::start(const testcert::TestCertificate &certificate, const amf::Value &fixture,
                                         const QString &fixtureDir)
{
    if (const base::Status s = startPeers(gateway, dataServer, QStringLiteral("data server"), certificate, web, media,
                                          QStringLiteral("/") + account.skinRelativeUrl);
        !s)
        return s;
    // Both values must be set before the meeting is passed to the scripts that follow.
    meeting.accountDomain = account.domain;
    meeting.msPort = media.rtmpPort();
    testgateway::StandardFixtures::scriptSearch(dataServer, {meeting});
    // The callback is installed before the scripted meeting exists, hence the null check: a
    // session reported before then is not passed on.
    testgateway::StandardFixtures::scriptGateway(gateway, account, {meeting}, [this](const QString &session) {
        if (scripted)
            scripted->trustHostSession(session);
    });
    if (meeting.security == u"reg") {
        testgateway::RegistrationMeeting r;
        r.meetingId = meeting.meetingId;
        r.accountDomain = meeting.accountDomain;
        r.name = meeting.name;
        r.scheduled = meeting.scheduled;
        r.logo.clear();
        r.checkPassword = meeting.requireRegPass;
        // The meeting's registrants are the service's own from the start.
        for (const testgateway::Registrant &g : meeting.registrants)
            r.registered.append({g.email, registrations->nextId++, g.answer.startsWith(u"Success"), g.password});
        // Replaces whatever meetings the book held. The registrants took consecutive ids from it:
        // if nextId stood at 5, two of them get 5 and 6 and the next newcomer 7.
        registrations->meetings = {r};
        testgateway::RegistrationFixtures::scriptGateway(gateway, registrations);
    }

    // The same application and id pair appears in mediaAddress(); change both together.
    const QString path = QStringLiteral("%1/%2").arg(meeting.msApplication).arg(meeting.meetingId);
    scripted = std::make_unique<mediaserver::ScriptedMeeting>(media.addApplication(path), fixture, fixtureDir);
    return {};
}

QString StandardMeetingPeers::hostMap() const
{
    // The account's domain comes from the account member, so the map and link() follow a changed
    // domain.
    return QStringLiteral("%1=%2,data.tellarion.com=%3").arg(account.domain, web.baseUrl().authority(), dataServer.domain());
}

QString StandardMeetingPeers::link() const
{
    // For the domain "acme.example" and meeting id 7 this gives
    // "tellarion:acme.example/Join/id=7".
    return QStringLiteral("tellarion:%1/Join/id=%2").arg(account.domain).arg(meeting.meetingId);
}

QString StandardMeetingPeers::mediaAddress() const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/%2/%3").arg(media.rtmpPort()).arg(meeting.msApplication).arg(meeting.meetingId);
}

} // namespace demopeers
